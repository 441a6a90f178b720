#include "codegen/code_generator.h"
#include "codegen/embedded_forms.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <set>

#include "model/shell_state.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/c_form.h"
#include "model/catalogue/block_type.h"
#include "blocks/data_file.h"
#include "blocks/linear_system.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "engine/implicit_solver.h"
#include "engine/sim_settings.h"
#include "engine/walktree/order.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "model/vectors.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr std::size_t kIdentifierLimit = 63;
constexpr int kMethodEulerCode = 170;
constexpr int kMethodRK2Code = 172;
constexpr int kMethodRK4Code = 173;

std::string format(const char* fmt, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, v);
    return buffer;
}
// The shortest "%.Ng" text (6 digits at least) that reads back to the same
// double: generated programs compute with the values the simulator uses.
std::string g(double v) {
    for (int digits = 6; digits < 17; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        if (std::strtod(buffer, nullptr) == v) return buffer;
    }
    return format("%.17g", v);
}
// A value that reads back to the same double, as a C double constant; a
// negative one bracketed, since it follows an operator ("T-(-1.)", never
// the decrement "T--1.").
std::string exact(double v) {
    const std::string text = cNumber(v);
    return text[0] == '-' ? "(" + text + ")" : text;
}

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

bool isIntegratorKind(int kind) {
    return kind == kKindIntegrator || kind == kKindLimitedIntegrator || kind == kKindResetIntegrator;
}

double setParam(Node* block, int i) {
    const double* set = setParams(block);
    return set && i < blockParamCount(block) ? set[i] : 0.0;
}

// The inside of a C string literal that reads back as `text`: backslashes
// and quotes escaped, control characters written as escapes (a line break
// would end the literal), and a "?" after a "?" escaped so that no trigraph
// ("??/" is a backslash) can form.
std::string cString(const std::string& text) {
    std::string out;
    char previous = 0;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"' || (c == '?' && previous == '?')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7f) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", u);
            out += octal;
        } else {
            out += c;
        }
        previous = c;
    }
    return out;
}

// Text to stand inside a C comment: a "*" and "/" that meet are kept apart,
// so the text can neither end the comment nor open another.
std::string commentText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (i + 1 < text.size() && ((text[i] == '*' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '*')))
            out += ' ';
    }
    return out;
}


// Whether a piece of generated text can stand as an operand as it is: a
// name, an unsigned number, a call or a bracketed expression. Anything else
// is bracketed where it is inlined, so that the operators around it cannot
// regroup it ("1/" of "1/x" is not "1/1/x", "-" of "-x" is not "--x").
bool standsAlone(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return true;
    const std::string t = text.substr(first, last - first + 1);
    auto closesAtEnd = [&](std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < t.size(); ++i) {
            if (t[i] == '(') ++depth;
            else if (t[i] == ')' && --depth == 0) return i == t.size() - 1;
        }
        return false;
    };
    if (t[0] == '(') return closesAtEnd(0);
    std::size_t i = 0;
    while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_' || t[i] == '.')) ++i;
    if (i == 0) return false;
    if (i == t.size()) return true;
    if (t[i] == '(') return closesAtEnd(i);
    if (t[i] == '[') return t.back() == ']' && t.find_first_of("+-*/?:<>=!&|^ ", i) == std::string::npos;
    // An exponent: "1e+20", "2.5e-07".
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && t[0] != '-' && t[0] != '+';
}

std::string modelPath(const Node* b);

class Generator {
public:
    explicit Generator(const std::string& outputName) : stepName_(stepFunctionName(outputName)) {}
    struct Embed {};
    Generator(const std::string& name, Embed) : stepName_(name), embed_(true) {}
    std::string run();
    EmbeddedModel embedded(const std::string& name);

private:
    // ---- names ----
    std::string varName(Node* b) {
        if (isIntegratorKind(b->kind)) return "integOut[" + g(setParam(b, 1)) + "]";
        if (b->kind == kKindSampleHold) return "SHBuf[" + std::to_string(index(b)) + "]";
        // The caption as a double constant ("2" would make 1/2 an integer
        // division).
        if (b->kind == kKindConst) return param(b, 0);
        if (b->kind == kKindVariable) {
            const std::string text = caption(b);
            std::string name = cIdentifier(text);
            if (!text.empty() && text[0] == ':') name += "_" + std::to_string(b->parent ? b->parent->id : 0);
            return name;
        }
        return "t" + std::to_string(b->id);
    }
    int index(const Node* b) const {
        auto it = indices_.find(b);
        return it == indices_.end() ? 0 : it->second;
    }
    // Inputs fed by connector w, compound tabs followed inside.
    static int useCountOf(const Wart* w) {
        int count = 0;
        for (int i = 0; i < w->targets.curSize; ++i) {
            const auto* t = static_cast<const Wart*>(w->targets.items[i]);
            const Node* owner = t->owner;
            if (owner && (owner->kind == kKindCompound || owner->kind == kKindWirePositioner) &&
                (t->flags & kWartPassThrough))
                count += useCountOf(t);
            else if (owner && (owner->kind == kKindUnitDelay || owner->kind == kKindSampleHold))
                count += 2;
            else
                ++count;
        }
        return count;
    }
    static int useCount(const Node* b) {
        if (b->outputs.curSize == 0) return 0;
        return useCountOf(static_cast<const Wart*>(b->outputs.items[0]));
    }
    bool needsVariable(const Node* b) const {
        // An embedded model reads an import or map block's table at every
        // use (the expression rule writes them whole each time): a variable
        // would only be set.
        if (embed_ && (b->kind == kKindImport || b->kind == kKindMap)) return false;
        if (b->kind == kKindUnitDelay || b->kind == kKindVariable) return true;
        // The table's state-space form has no port: with several outputs
        // the block is evaluated once into its variable (output 1) and the
        // other outputs are read by port.
        if (b->kind == kKindStateSpace && b->outputs.curSize > 1) return true;
        if (isIntegratorKind(b->kind) || b->kind == kKindSampleHold) return false;
        return useCount(b) > 1;
    }
    static const char* typeName(const Node* b) { return b->sigType == kSigInteger ? "INT" : "DOUBLE"; }

    // ---- expressions ----
    void input(Node* b, int port) {
        Wart* source = getIndirectInputWart(b, port);
        if (!source || !source->owner) {
            out_ += "Zed";
            return;
        }
        const std::size_t start = out_.size();
        expression(source->owner, source->port);
        if (!standsAlone(out_.substr(start))) {
            out_.insert(start, "(");
            out_ += ")";
        }
    }
    // The inputs that are wired (the blocks that skip an unconnected input
    // rather than read it as 0: product, min, max, and, or).
    void connected(Node* b, const char* separator) {
        bool first = true;
        for (int i = 1; i <= b->inputs.curSize; ++i) {
            if (!getIndirectInputWart(b, i)) continue;
            if (!first) out_ += separator;
            first = false;
            input(b, i);
        }
    }
    void inputs(Node* b, const char* separator, int first = 1) {
        for (int i = first; i <= b->inputs.curSize; ++i) {
            if (i > first) out_ += separator;
            input(b, i);
        }
    }
    void parameters(Node* b) {
        for (int i = 0; i < blockParamCount(b); ++i) out_ += ", " + param(b, i);
    }
    // Parameter k of a block as the C text that reads it: its value written
    // exactly, or, in an embedded model, its slot in the model's parameter
    // array (so it can be set between runs without generating again).
    std::string param(Node* b, int k) {
        if (!embed_) return exact(setParam(b, k));
        const auto key = std::make_pair(static_cast<const Node*>(b), k);
        auto it = paramIndex_.find(key);
        if (it == paramIndex_.end()) {
            it = paramIndex_.emplace(key, static_cast<int>(params_.size())).first;
            params_.push_back({b, k});
        }
        return "P(" + std::to_string(it->second) + ")";
    }
    // Whether a parameter may take the short form of its default value
    // (never in an embedded model, whose parameters can change).
    bool fixedAt(Node* b, int k, double value) const { return !embed_ && setParam(b, k) == value; }
    static bool viewExists(const Node* b) { return b->window != 0; }
    static int connectedInputs(Node* b) {
        int n = 0;
        for (int i = 1; i <= b->inputs.curSize; ++i)
            if (getIndirectInputWart(b, i)) ++n;
        return n;
    }
    static bool parenthesized(const Node* b) {
        if (b->kind == kKindGain) return true;
        if (b->kind == kKindLimitedIntegrator || b->kind == kKindResetIntegrator || b->kind == kKindPlain)
            return false;
        return b->outputs.curSize > 0 && b->inputs.curSize > 1;
    }
    void expression(Node* b, int port);
    void body(Node* b, int port);
    // The kinds' rules for the blocks whose type has no C form of its own.
    void plotBody(Node* b);
    void exportBody(Node* b);
    void integratorBody(Node* b);
    void limitedIntegratorBody(Node* b);
    void unknownBody(Node* b);
    void parameterUnknownBody(Node* b);
    void unitDelayBody(Node* b);
    void timeDelayBody(Node* b);
    void sampleHoldBody(Node* b);
    void rtDataInBody(Node* b);
    void mapBody(Node* b, int port);
    void linearBody(Node* b, const char* fn);
    void namedCallBody(Node* b, const std::string& fn);
    void functionBody(Node* b);
    static std::string typeOf(const Node* b) {
        return b->blockType && b->blockType->name ? b->blockType->name : caption(b);
    }
    class FormWriter;
    // A block's slot in the run-time library's table of checked blocks (its
    // held output, its error mark and its name for the report), as the
    // call's last arguments.
    std::string checkSlot(Node* b) {
        auto it = checkSlots_.find(b);
        if (it == checkSlots_.end()) {
            it = checkSlots_.emplace(b, static_cast<int>(checkNames_.size())).first;
            checkNames_.push_back(nameWithId(b));
        }
        return std::to_string(it->second);
    }
    static bool mapIsTwoDimensional(const Node* b) {
        const DataFileRecord* r = dataFileRecord(const_cast<Node*>(b));
        return r && (r->flags & kDataTwoDimensional);
    }

    // ---- sections ----
    void header();
    void data();
    void stepFunction();
    void limitFunction();
    // An embedded model's reset integrator: its reset input's logic value
    // and its reset value as the pass leaves them, for the state passes.
    void embeddedResetCapture(Node* b) {
        const std::string i = g(setParam(b, 1));
        out_ += "  m->resetOn[" + i + "] = LOGIC(";
        input(b, 2);
        out_ += ") != 0;\n  m->resetValue[" + i + "] = ";
        input(b, 3);
        out_ += ";\n";
    }
    void mainFunction();
    void initialValues(const char* name, const List& list);
    void matrix(const char* name, int i, const Matrix* m);
    static std::string exactElement(double v) { return g(v); }

    std::string stepName_;
    std::string out_;
    std::set<const Node*> marks_;
    std::set<const SignalRecord*> declared_, assigned_;
    std::map<const Node*, int> indices_;
    std::map<const Node*, int> checkSlots_;
    bool embed_ = false;
    std::vector<Node*> exportOrder_;
    std::map<std::pair<const Node*, int>, int> paramIndex_;
    std::vector<std::pair<Node*, int>> params_;
    std::vector<std::string> checkNames_;
    std::vector<Node*> dataFiles_;
    int method_ = 0;
};

// The generator's side of the types' C forms: an input is the source's
// expression (or variable), a parameter its value or, in an embedded
// model, its parameter slot; the time is "T".
class Generator::FormWriter final : public CFormWriter {
public:
    FormWriter(Generator& generator, Node* block) : CFormWriter(block), g_(generator) {}
    void text(std::string_view text) override { g_.out_ += text; }
    void input(int port) override { g_.input(block(), port); }
    int inputCount() const override { return block()->inputs.curSize; }
    bool wired(int port) const override { return getIndirectInputWart(block(), port) != nullptr; }
    void param(int k) override { g_.out_ += g_.param(block(), k); }
    void noteParam(int k) override { g_.param(block(), k); }
    bool fixedAt(int k, double value) const override { return g_.fixedAt(block(), k, value); }
    void time() override { g_.out_ += "T"; }
    void startTime() override { g_.out_ += g_.embed_ ? std::string("m->start") : exact(simSettings().startTime); }
    void checkSlot() override { g_.out_ += g_.checkSlot(block()); }

private:
    Generator& g_;
};

void Generator::expression(Node* b, int port) {
    // A state-space block with several outputs has a variable of its own
    // holding output 1 (see needsVariable); its further outputs are read
    // from the same update by port.
    if (marks_.count(b) && b->kind == kKindStateSpace && port > 1) {
        out_ += " simStateSpaceOutput( " + std::to_string(index(b)) + ", " + std::to_string(port) + ") ";
        return;
    }
    if (marks_.count(b) && b->kind != kKindImport && b->kind != kKindMap) {
        if (b->outputs.curSize > 0) out_ += " " + varName(b) + " ";
        return;
    }
    marks_.insert(b);
    if (b->kind == kKindVariable || (b->kind == kKindGain && fixedAt(b, 0, 1.0))) {
        input(b, 1);
        return;
    }
    const bool parens = parenthesized(b);
    if (parens) out_ += "(";
    body(b, port);
    if (parens) out_ += ")";
    if (b->outputs.curSize == 0) out_ += ";\n";
}

// The block's C form when its type has one (its behaviour record); else
// its kind's rule below.
void Generator::body(Node* b, int port) {
    if (const CForm& form = behaviorOf(b).cForm; form.write) {
        FormWriter writer(*this, b);
        form.write(writer);
        return;
    }
    switch (b->kind) {
    case kKindPlot: plotBody(b); return;
    case kKindImport: out_ += " import(" + std::to_string(index(b)) + ", " + std::to_string(port - 1) + ")"; return;
    case kKindExport: exportBody(b); return;
    case kKindIntegrator:
    case kKindResetIntegrator: integratorBody(b); return;
    case kKindLimitedIntegrator: limitedIntegratorBody(b); return;
    case kKindUnknown: unknownBody(b); return;
    case kKindParameterUnknown: parameterUnknownBody(b); return;
    // The cost and constraint blocks only feed the optimizer and the
    // implicit solver, which the generated program does not contain.
    case kKindConstraint: case kKindCost: return;
    case kKindCompound: inputs(b, ""); return;
    case kKindComment: case 49: case 50: case 59: case kKindNeuralNet: case kKindMeter: return;
    case kKindUnitDelay: unitDelayBody(b); return;
    case kKindTimeDelay: timeDelayBody(b); return;
    case kKindSampleHold: sampleHoldBody(b); return;
    case kKindPulseTrain: out_ += "pulseTrain(" + param(b, 0) + "," + param(b, 1) + ")"; return;
    case kKindDeadband: case kKindLimit: case kKindQuantize: case kKindRelay: case kKindPow: case kKindCrossDetect:
        namedCallBody(b, typeOf(b));
        return;
    case kKindDisplay:
    case kKindLight:
        if (embed_ || !viewExists(b)) return;
        break;
    case kKindRtDataIn: rtDataInBody(b); return;
    case kKindMap: mapBody(b, port); return;
    case kKindButton: out_ += setParam(b, 0) != 0.0 ? "1" : "0"; return;
    case kKindTransferFunction: linearBody(b, "simXferFunc"); return;
    case kKindStateSpace: linearBody(b, "simStateSpace"); return;
    default: break;
    }
    functionBody(b);
}

void Generator::plotBody(Node* b) {
    if (viewExists(b) && connectedInputs(b) > 0) {
        out_ += " plot" + std::to_string(connectedInputs(b)) + "(";
        bool first = true;
        for (int i = 1; i <= b->inputs.curSize; ++i) {
            if (!getIndirectInputWart(b, i)) continue;
            if (!first) out_ += ", ";
            first = false;
            input(b, i);
        }
        out_ += ")";
    }
}

void Generator::exportBody(Node* b) {
    if (connectedInputs(b) > 0) {
        out_ += " export( " + std::to_string(index(b)) + ", ";
        inputs(b, ", ");
        out_ += ")";
    }
}

void Generator::integratorBody(Node* b) {
    out_ += "  derivIn[" + g(setParam(b, 1)) + "] = ";
    input(b, 1);
    out_ += ";\n";
}

void Generator::limitedIntegratorBody(Node* b) {
    const std::string i = g(setParam(b, 1));
    out_ += "  derivIn[" + i + "] = ";
    input(b, 1);
    out_ += ";\nintegLimit[" + i + "].high = ";
    input(b, 2);
    out_ += ";\nintegLimit[" + i + "].low = ";
    input(b, 3);
    out_ += ";\n";
}

void Generator::unknownBody(Node* b) {
    out_ += "(isFirstTime?";
    input(b, 2);
    out_ += ":";
    input(b, 1);
    out_ += ")";
}

// A parameter unknown stands for the value the optimizer left in it (or,
// before any run, the starting value on its input).
void Generator::parameterUnknownBody(Node* b) {
    if (blockOutputValue(b) != 0.0)
        out_ += exact(blockOutputValue(b));
    else
        input(b, 1);
}

void Generator::unitDelayBody(Node* b) {
    out_ += " UNIT_DELAY(";
    inputs(b, ", ");
    out_ += ", " + std::to_string(index(b)) + ")";
}

void Generator::timeDelayBody(Node* b) {
    out_ += " simTimeDelay( " + std::to_string(index(b)) + ", ";
    inputs(b, ", ");
    out_ += ")";
}

void Generator::sampleHoldBody(Node* b) {
    out_ += " SAMPLE_HOLD(";
    inputs(b, ", ");
    out_ += ", " + std::to_string(index(b)) + ")";
}

void Generator::rtDataInBody(Node* b) {
    const auto* rec = static_cast<const std::uint8_t*>(b->ext);
    int kind = 0, word6 = 0, word18 = 0;
    if (rec) {
        kind = static_cast<std::int8_t>(rec[1]);
        word6 = rec[6] | (rec[7] << 8);
        word18 = rec[18] | (rec[19] << 8);
    }
    const char* fn = kind == -2 ? "rtReadDigitalVal" : kind == -1 ? "rtreadFreqVal" : "rtreadAnalogVal";
    out_ += std::string(" ") + fn + "(" + std::to_string(word6) + "," + std::to_string(word18) + ")";
}

void Generator::mapBody(Node* b, int port) {
    if (mapIsTwoDimensional(b)) {
        out_ += " map2d( " + std::to_string(index(b)) + ", ";
        input(b, 1);
        out_ += ", ";
        input(b, 2);
        out_ += ")";
        return;
    }
    out_ += " map1d( " + std::to_string(index(b)) + ", " + std::to_string(port < 1 ? 1 : port) + ",";
    inputs(b, ", ");
    out_ += ")";
}

// A transfer function or state space block: the run-time library's call
// `fn` on its index in the tables and its inputs.
void Generator::linearBody(Node* b, const char* fn) {
    out_ += std::string(" ") + fn + "( " + std::to_string(index(b)) + ", ";
    inputs(b, ", ");
    out_ += ")";
}

// The run-time library's function by the block's name, over its inputs
// and then its parameters.
void Generator::namedCallBody(Node* b, const std::string& fn) {
    out_ += " " + fn + "(";
    inputs(b, ", ");
    parameters(b);
    out_ += ")";
}

// Every other block maps to the C library or to the run-time library by
// the block's type (its caption may be a name); stop and error also take
// their check slot.
void Generator::functionBody(Node* b) {
    static const std::map<std::string, std::string> renamed = {
        {"stop", "cgenStop"}, {"error", "cgenError"}, {"realTime", "cgenRealTime"}};
    const std::string type = typeOf(b);
    auto r = renamed.find(type);
    const std::string fn = r != renamed.end() ? r->second : cIdentifier(type);
    out_ += " " + fn + "(";
    inputs(b, ", ");
    parameters(b);
    if (type == "stop" || type == "error") out_ += ", " + checkSlot(b);
    out_ += ")";
}

void Generator::header() {
    const std::time_t now = std::time(nullptr);
    char date[32] = {};
    ctime_r(&now, date);
    std::string when(date);
    while (!when.empty() && (when.back() == '\n' || when.back() == '\r')) when.pop_back();
    out_ += "/*** Dravex Automatic Code Generator ***/\n/*  Output for " + commentText(currentFileName()) + " at " + when +
            " */\n\n";
    out_ += "\n#include \"math.h\"\n";
    out_ += "#include \"cgen.h\"\n";
}

void Generator::initialValues(const char* name, const List& list) {
    out_ += std::string("DOUBLE ") + name + "[]={\n";
    if (list.curSize == 0) out_ += "0";
    for (int i = 0; i < list.curSize; ++i) {
        if (i > 0) out_ += ",";
        out_ += g(member(list, i)->out.v.d);
    }
    out_ += "\n};\n";
}

// A matrix record and the rest of its elements (column-major, (0,0) in the
// record) in one static structure, so that the elements the library reads
// past the record's first lie directly after it whatever the compiler does
// with the file's other statics; the record keeps its name through a macro.
void Generator::matrix(const char* name, int i, const Matrix* m) {
    const int rows = m ? matRows(m) : 0;
    const int cols = m ? matColumns(m) : 0;
    const std::string record = "{0," + std::to_string(rows) + "," + std::to_string(cols) + ",{" +
                               exactElement(m ? matGet(m, 0, 0) : 0.0) + "}}";
    const std::string n = std::string(name) + std::to_string(i);
    if (rows * cols < 2) {
        out_ += "static MATRIX " + n + "=" + record + ";\n";
        return;
    }
    out_ += "static struct { MATRIX m; DOUBLE rest[" + std::to_string(rows * cols - 1) + "]; } " + n + "_={" +
            record + ",{\n";
    bool first = true;
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (r == 0 && c == 0) continue;
            out_ += (first ? " " : ",") + exactElement(matGet(m, r, c));
            first = false;
        }
        out_ += "\n";
    }
    out_ += "}};\n#define " + n + " (" + n + "_.m)\n";
}

void Generator::data() {
    ExecutionLists& l = executionLists();
    for (int i = 0; i < l.stateBlocks.curSize; ++i) runStartBlock(member(l.stateBlocks, i));
    initialValues("derivIn", l.stateBlocks);
    initialValues("integOut0", l.stateBlocks);
    initialValues("integOut1", l.stateBlocks);
    out_ += "DOUBLE *integOut=integOut0;\n";
    out_ += "INTEG_LIMIT integLimit[" + std::to_string(std::max(1, static_cast<int>(l.stateBlocks.curSize))) +
            "];\n";
    for (int i = 0; i < l.unitDelays.curSize; ++i) {
        runStartBlock(member(l.unitDelays, i));
        indices_[member(l.unitDelays, i)] = i;
    }
    initialValues("delayOut", l.unitDelays);
    initialValues("delayIn", l.unitDelays);

    std::vector<int> sizes;
    for (int i = 0; i < l.timeDelays.curSize; ++i) {
        Node* b = member(l.timeDelays, i);
        indices_[b] = i;
        const int n = static_cast<int>(setParam(b, 1));
        sizes.push_back(n);
        const std::string v = g(setParam(b, 0));
        out_ += "DOUBLE tdBuf" + std::to_string(i) + "[]={\n";
        for (int k = 0; k < n; ++k) out_ += v + (k + 1 < n ? "," : "\n};\n");
        if (n <= 0) out_ += "\n};\n";
    }
    if (l.timeDelays.curSize > 0) {
        out_ += "TIME_DELAY_INFO timeDelayInfo[]={\n";
        for (int i = 0; i < l.timeDelays.curSize; ++i)
            out_ += "{" + std::to_string(sizes[i]) + "," + std::to_string(sizes[i]) + ",tdBuf" + std::to_string(i) +
                    "},\n";
        out_ += "\n};\n";
    }
    for (int i = 0; i < l.sampleHolds.curSize; ++i) {
        runStartBlock(member(l.sampleHolds, i));
        indices_[member(l.sampleHolds, i)] = i;
    }
    initialValues("SHBuf", l.sampleHolds);

    for (int i = 0; i < l.exportBlocks.curSize; ++i) dataFiles_.push_back(member(l.exportBlocks, i));
    for (int i = 0; i < l.importBlocks.curSize; ++i) dataFiles_.push_back(member(l.importBlocks, i));
    if (!dataFiles_.empty()) {
        out_ += "DATA_FILE_INFO importBuf[]={";
        for (std::size_t i = 0; i < dataFiles_.size(); ++i) {
            Node* b = dataFiles_[i];
            indices_[b] = static_cast<int>(i);
            runStartBlock(b);
            const DataFileRecord* r = dataFileRecord(b);
            const int count = b->kind == kKindExport ? connectedInputs(b) : static_cast<int>(b->outputs.curSize);
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, ",%d,%d,-1e300,%d}\n", count, r ? r->precision : 0,
                          r && (r->flags & kDataTimeColumn) ? r->timeColumn : 0);
            out_ += std::string(i > 0 ? "," : "") + "{ \"" + cString(b->name ? b->name : "") + "\", " +
                    g(r ? r->startTime : 0.0) + "," + g(r ? r->endTime : 0.0) + "," + g(r ? r->interval : 0.0) + buffer;
        }
        out_ += "};\n";
    }

    for (int i = 0; i < l.linearBlocks.curSize; ++i) {
        Node* b = member(l.linearBlocks, i);
        indices_[b] = i;
        runStartBlock(b);
        const LinearSystemRecord* r = linearSystemRecord(b);
        const bool discrete = r && (r->flags & kLinearDiscrete);
        matrix("matC", i, r ? r->c : nullptr);
        matrix("matD", i, r ? r->d : nullptr);
        matrix("matPhi", i, r ? (discrete ? r->a : r->phi) : nullptr);
        matrix("matPsi", i, r ? (discrete ? r->b : r->psi) : nullptr);
        Matrix* state = nullptr;
        if (r && r->x) {
            state = MATDECL(r->stateCount, 1);
            for (int k = 0; k < r->stateCount; ++k) matAt(state, k, 0) = r->x[k];
        }
        matrix("matState", i, state);
        matFree(state);
        out_ += "DOUBLE vecDen" + std::to_string(i) + "[]={";
        const int count = r ? r->denominator.curSize : 0;
        for (int k = 0; k < count; ++k) out_ += (k == 0 ? " " : ",") + g(r->denominator.items[k]);
        out_ += "};\n";
    }
    if (l.linearBlocks.curSize > 0) {
        out_ += "XFERFUN_INFO xferFunInfo[]={\n";
        for (int i = 0; i < l.linearBlocks.curSize; ++i) {
            const LinearSystemRecord* r = linearSystemRecord(member(l.linearBlocks, i));
            const bool discrete = r && (r->flags & kLinearDiscrete);
            const std::string n = std::to_string(i);
            out_ += std::string("{ ") + (discrete ? "-1" : "0") + "," + g(r ? r->sampleTime : 0.0) + "," +
                    g(r ? (r->zeroOutput ? 0.0 : r->gain) : 1.0) + ",";
            out_ += " &matC" + n + ", &matD" + n + ", &matPhi" + n + ", &matPsi" + n + ", &matState" + n + ",{" +
                    std::to_string(r ? r->denominator.curSize : 0) + ",vecDen" + n + "},-1e300}";
            out_ += i + 1 < l.linearBlocks.curSize ? ",\n" : " \n";
        }
        out_ += "};\n";
    }
    out_ += "double T,Zed;\n\n";
}

void Generator::stepFunction() {
    ExecutionLists& l = executionLists();
    const std::size_t functionStart = out_.size();
    std::vector<std::string> variables;
    out_ += embed_ ? "\nstatic void " + stepName_ + "_evaluate(" + stepName_ + "_model *m)\n{\n  (void)m;\n"
                   : "\nvoid " + stepName_ + "()\n{\n";
    for (int i = 0; i < l.stateBlocks.curSize; ++i) marks_.insert(member(l.stateBlocks, i));
    const List& outputs = outputBlocks();
    for (int i = 0; i < outputs.curSize; ++i) {
        Node* b = member(outputs, i);
        if (b->kind == kKindWireLabel || b->kind == kKindDate) out_ += " /* " + commentText(caption(b)) + " */\n";
    }
    for (int i = 0; i < l.executionList.curSize; ++i) {
        Node* b = member(l.executionList, i);
        if (!needsVariable(b)) continue;
        if (b->kind == kKindVariable) {
            const SignalRecord* rec = signalRecord(b);
            if (declared_.count(rec)) continue;
            declared_.insert(rec);
        }
        marks_.insert(b);
        out_ += std::string("  ") + typeName(b) + " " + varName(b) + ";\n";
        variables.push_back(varName(b));
    }
    for (int i = 0; i < l.executionList.curSize; ++i) {
        Node* b = member(l.executionList, i);
        if (!needsVariable(b)) continue;
        const SignalRecord* rec = b->kind == kKindVariable ? signalRecord(b) : nullptr;
        if (rec && assigned_.count(rec)) continue;
        out_ += "  " + varName(b) + " = ";
        marks_.erase(b);
        expression(b, 1);
        if (rec) assigned_.insert(rec);
        out_ += ";\n";
    }
    out_ += "\n\n";
    for (int i = 0; i < outputs.curSize; ++i) expression(member(outputs, i), 1);
    out_ += "\n";
    for (int i = 0; i < l.stateBlocks.curSize; ++i) {
        Node* b = member(l.stateBlocks, i);
        marks_.erase(b);
        expression(b, 1);
        marks_.insert(b);
    }
    for (int i = 0; i < l.stateBlocks.curSize; ++i) {
        Node* b = member(l.stateBlocks, i);
        if (b->kind != kKindResetIntegrator) continue;
        if (embed_) {
            embeddedResetCapture(b);
            continue;
        }
        // The library applies the reset rule in the state passes (a state
        // set here would still be moved by the step).
        out_ += "  cgenReset(" + g(setParam(b, 1)) + ", ";
        input(b, 2);
        out_ += ", ";
        input(b, 3);
        out_ += ");\n";
    }
    for (int i = 0; i < l.unitDelays.curSize; ++i) {
        Node* b = member(l.unitDelays, i);
        out_ += "LATCH_DELAY(";
        inputs(b, ", ");
        out_ += ", " + std::to_string(index(b)) + ");\n";
    }
    marks_.clear();
    // An embedded model writes nothing for displays: a variable only they
    // read is set and never used (C warns of it).
    for (const std::string& v : embed_ ? variables : std::vector<std::string>{}) {
        const std::regex word("(^|[^A-Za-z0-9_])" + v + "([^A-Za-z0-9_]|$)");
        const std::string text = out_.substr(functionStart);
        if (std::distance(std::sregex_iterator(text.begin(), text.end(), word), std::sregex_iterator()) <= 2)
            out_ += "  (void)" + v + ";\n";
    }
    out_ += "\n}\n";
}

void Generator::limitFunction() {
    ExecutionLists& l = executionLists();
    out_ += embed_ ? "\nstatic void " + stepName_ + "_limit(" + stepName_ + "_model *m)\n{\n  (void)m;\n"
                   : "\nvoid limitIntegOutput()\n{\n";
    for (int i = 0; i < l.stateBlocks.curSize; ++i) {
        Node* b = member(l.stateBlocks, i);
        if (b->kind == kKindResetIntegrator && l.hasLimitedIntegrators)
            out_ += embed_ ? "  " + stepName_ + "_reset(m, " + g(setParam(b, 1)) + ", m->method >= 173 ? m->h : 1.0);\n"
                           : "  cgenResetAfterClamp(" + g(setParam(b, 1)) + ");\n";
        if (b->kind != kKindLimitedIntegrator) continue;
        const std::string k = g(setParam(b, 1));
        // A limit fed straight by a state block is that state as the step
        // left it, as the clamp pass reads it (the limit the last
        // evaluation saw is older).
        const auto bound = [&](int port, const char* field) {
            const Wart* w = getIndirectInputWart(b, port);
            if (w && w->owner && isIntegratorKind(w->owner->kind))
                return "integOut[" + g(setParam(w->owner, 1)) + "]";
            return "integLimit[" + k + "]." + field;
        };
        out_ += "  LIMIT(integOut[" + k + "], " + bound(2, "high") + ", " + bound(3, "low") + ");\n";
    }
    out_ += "\n}\n\n";
}

void Generator::mainFunction() {
    ExecutionLists& l = executionLists();
    const SimSettings& s = simSettings();
    // The blocks whose errors the library reports, by name.
    out_ += "\nconst char *const cgenCheckedBlocks[]={";
    for (const std::string& n : checkNames_) out_ += " \"" + cString(n) + "\",";
    out_ += " 0};\n";
    out_ += "\nmain()\n{ simInit( " + stepName_ + ", " + std::to_string(l.stateBlocks.curSize) + ", " +
            std::to_string(l.unitDelays.curSize) + ", " + g(s.startTime) + ", " + g(s.endTime) + ", " +
            g(s.stepSize) + ", " + std::to_string(method_) + ");\n";
    for (Node* b : dataFiles_)
        if (b->kind == kKindExport) out_ += "  simExportInit( " + std::to_string(index(b)) + " );\n";
    for (Node* b : dataFiles_)
        if (b->kind == kKindImport) out_ += "  simInitImport( " + std::to_string(index(b)) + " );\n";
    for (Node* b : dataFiles_)
        if (b->kind == kKindMap) out_ += "  simInitMap( " + std::to_string(index(b)) + " );\n";
    out_ += "  startSim();\n";
    for (Node* b : dataFiles_)
        if (b->kind == kKindExport) out_ += "  simExportClose( " + std::to_string(index(b)) + " );\n";
    // 0, or 4 when a block reported an error, as a batch run exits.
    out_ += "  return simExitCode();\n}\n";
}

std::string Generator::run() {
    method_ = simSettings().method;
    if (method_ > kMethodRK2Code) {
        _MBOX(DVX_MB_OK, "Integration method too complex.\nCodegen will use Runge Kutta 2.");
        method_ = kMethodRK2Code;
    }
    order(false);
    header();
    data();
    stepFunction();
    limitFunction();
    mainFunction();
    return out_;
}

// ---- Embedded models ----------------------------------------------------

// The part of an embedded model's source that does not depend on the
// diagram: the forms the generated expressions call, on the model `m`.
// The forms the generated expressions call, on the model `m`: macros for
// the names the expressions use, then the functions behind them, each
// written only when the model uses it (a C99 file with no unused code).
constexpr const char* kEmbeddedMacros = R"(#define T (m->t)
#define Zed 0.0
#define integOut (m->x)
#define derivIn (m->d)
#define integLimit (m->limit)
#define P(i) (m->p[i])
#define DOUBLES(...) ((const double[]){__VA_ARGS__}), (int)(sizeof((const double[]){__VA_ARGS__}) / sizeof(double))
#define export(file, ...) @_record(m, file, DOUBLES(__VA_ARGS__))
#define plot1(a) ((void)(a))
#define plot2(a, b) ((void)(a), (void)(b))
#define plot3(a, b, c) ((void)(a), (void)(b), (void)(c))
#define plot4(a, b, c, d) ((void)(a), (void)(b), (void)(c), (void)(d))
#define LOGIC(x) @_logic((double)(x))
#define LIMIT(state, high, low) @_clamp(m, &(state), high, low)
#define cgenDivide(x, y, slot) @_checked(m, slot, (y) != 0, (x) / ((y) != 0 ? (y) : 1.0))
#define cgenSqrt(x, slot) @_checked(m, slot, (x) >= 0, sqrt((x) >= 0 ? (x) : 0.0))
#define cgenLn(x, slot) @_checked(m, slot, (x) >= 0, log((x) >= 0 ? (x) : 1.0))
#define cgenLog10(x, slot) @_checked(m, slot, (x) >= 0, log10((x) >= 0 ? (x) : 1.0))
#define cgenAsin(x, slot) @_checked(m, slot, fabs(x) <= 1, asin(fabs(x) <= 1 ? (x) : 0.0))
#define cgenAcos(x, slot) @_checked(m, slot, fabs(x) <= 1, acos(fabs(x) <= 1 ? (x) : 0.0))
#define cgenSin(x, slot) @_checked(m, slot, fabs(x) <= 2147130000.0, sin(x))
#define cgenCos(x, slot) @_checked(m, slot, fabs(x) <= 2147130000.0, cos(x))
#define cgenStop(x, slot) @_stop(m, x)
#define cgenError(x, slot) @_error(m, x)
#define cgenInt(x) ((double)@_int32(x))
#define cgenAtan2(y, x) @_atan2(y, x)
#define pulseTrain(delay, period) @_pulse(m, delay, period)
#define deadband(x, band) @_deadband(x, band)
#define limit(x, lower, upper) @_limitValue(x, lower, upper)
#define quantize(x, r) @_quantize(x, r)
#define relay(x, band) @_relay(x, band)
#define sign(x) @_sign(x)
#define bessel(x, order) jn(@_int32(order), x)
#define pow(x, y) @_pow(x, y)
#define min(...) @_min(DOUBLES(__VA_ARGS__))
#define max(...) @_max(DOUBLES(__VA_ARGS__))
#define date() ((void)0)

)";
constexpr const char* kEmbeddedTypes = R"(typedef double DOUBLE;
typedef short INT;
)";
struct EmbeddedHelper {
    const char* text;
    std::vector<const char*> usedBy;   // texts in the expressions that need it
};
const std::vector<EmbeddedHelper>& embeddedHelpers() {
    static const std::vector<EmbeddedHelper> helpers = {
        {R"(static int @_int32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return (int)(-2147483647 - 1);
    return (int)d;
}
)",
         {"cgenInt(", "bessel(", "LOGIC(", "cgenStop(", "cgenError("}},
        {R"(static short @_logic(double x) { return (short)(unsigned short)((unsigned)@_int32(x) & 0xFFFFu); }
)",
         {"LOGIC(", "cgenStop(", "cgenError("}},
        {R"(static double @_checked(@_model *m, int slot, int ok, double value) {
    if (ok) return m->held[slot] = value;
    if (!m->marked[slot]) {
        m->marked[slot] = 1;
        ++m->blockErrors;
    }
    return m->held[slot];
}
)",
         {"cgenDivide(", "cgenSqrt(", "cgenLn(", "cgenLog10(", "cgenAsin(", "cgenAcos(", "cgenSin(", "cgenCos("}},
        {R"(static void @_stop(@_model *m, double x) {
    const short code = @_logic(x);
    if (m->recording && code > 0 && m->stopRequest == 0 && m->stopCode == 0) m->stopRequest = code;
}
)",
         {"cgenStop("}},
        {R"(static void @_error(@_model *m, double x) {
    if (!m->recording || @_logic(x) == 0) return;
    if (m->stopRequest == 0 && m->stopCode == 0) m->stopRequest = 2;
    m->halted = 1;
}
)",
         {"cgenError("}},
        {R"(static double @_atan2(double y, double x) { return y == 0 && x == 0 ? 0 : atan2(y, x); }
)",
         {"cgenAtan2("}},
        {R"(static double @_nearestOffset(double a, double b) {
    const double c = fmod(a, b);
    const double other = fabs(c) - fabs(b);
    return fabs(c) <= fabs(other) ? c : other;
}
)",
         {"pulseTrain("}},
        {R"(static int @_pulse(const @_model *m, double delay, double period) {
    const double h = m->stepSize;
    double w = h;
    const double d = m->t - delay;
    if (d < m->start - w) return 0;
    if (period < h) return 1;
    if (period == h) w = h * 0.999999;
    {
        const double g = @_nearestOffset(d, period);
        return fabs(g) < fabs(@_nearestOffset(d - w, period)) && fabs(g) <= fabs(@_nearestOffset(d + w, period));
    }
}
)",
         {"pulseTrain("}},
        {R"(static double @_deadband(double x, double band) {
    const double v = fabs(x) - band / 2.0;
    return v < 0.0 ? 0.0 : (x < 0.0 ? -v : v);
}
)",
         {" deadband("}},
        {R"(static double @_limitValue(double x, double lower, double upper) {
    const double v = upper < x ? upper : x;
    return lower > v ? lower : v;
}
)",
         {" limit("}},
        {R"(static double @_quantize(double x, double r) {
    if (fabs(x) < fabs(r * 1e-14)) return 0.0;
    return r * floor(x * (r * x >= 0 ? 1.00000000000001 : 0.99999999999998) / r);
}
)",
         {" quantize("}},
        {R"(static double @_relay(double x, double band) {
    const double h = band / 2.0;
    return x > h ? 1.0 : x < -h ? -1.0 : 0.0;
}
)",
         {" relay("}},
        {R"(static double @_sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }
)",
         {" sign("}},
        {R"(static double @_pow(double x, double y) { return x == 0 && y == 0 ? 1.0 : (pow)(x, y); }
)",
         {" pow("}},
        {R"(static double @_min(const double *v, int n) {
    double r = 1.7976931348623157e308;
    int i;
    for (i = 0; i < n; ++i)
        if (v[i] < r) r = v[i];
    return r;
}
)",
         {" min("}},
        {R"(static double @_max(const double *v, int n) {
    double r = -1.7976931348623157e308;
    int i;
    for (i = 0; i < n; ++i)
        if (v[i] > r) r = v[i];
    return r;
}
)",
         {" max("}},
    };
    return helpers;
}

EmbeddedModel Generator::embedded(const std::string& name) {
    EmbeddedModel model;
    method_ = simSettings().method;
    if (method_ > kMethodRK4Code || method_ < kMethodEulerCode) {
        _WINMSG("An embedded model steps with a fixed-step method; %s uses Runge Kutta 4th order", name.c_str());
        method_ = kMethodRK4Code;
    }
    order(false);
    ExecutionLists& l = executionLists();
    auto refuse = [&](const List& list) {
        for (int i = 0; i < list.curSize; ++i) {
            const std::string name = nameWithId(member(list, i));
            if (!embeddable(member(list, i)) &&
                std::find(model.refused.begin(), model.refused.end(), name) == model.refused.end())
                model.refused.push_back(name);
        }
    };
    refuse(l.executionList);
    refuse(outputBlocks());
    refuse(l.stateBlocks);
    refuse(l.unitDelays);
    if (!model.refused.empty()) return model;

    const int states = l.stateBlocks.curSize;
    for (int i = 0; i < l.exportBlocks.curSize; ++i) {
        Node* b = member(l.exportBlocks, i);
        indices_[b] = i;
        exportOrder_.push_back(b);
    }
    for (int i = 0; i < states; ++i) param(member(l.stateBlocks, i), 0);
    EmbeddedStateForms forms(name);
    model.refused = forms.prepare(
        l, [this](Node* b, int k) { return std::stoi(param(b, k).substr(2)); }, indices_);
    if (!model.refused.empty()) return model;
    stepFunction();
    limitFunction();
    const std::string functions = out_;
    out_.clear();

    // Outputs: the export blocks' inputs, block by block in column order.
    std::vector<int> offsets;
    int outputs = 0;
    for (Node* b : exportOrder_) {
        offsets.push_back(outputs);
        for (int k = 1; k <= b->inputs.curSize; ++k)
            model.outputNames.push_back(modelPath(b) + "." + std::to_string(k));
        outputs += b->inputs.curSize;
    }
    for (const auto& [b, k] : params_)
        model.paramNames.push_back(modelPath(b) + (blockParamCount(b) == 1 ? "" : "." + std::to_string(k + 1)));

    const SimSettings& set = simSettings();
    const std::string N = name;
    auto count = [](std::size_t n) { return std::to_string(n > 0 ? n : 1); };
    std::string& h = model.header;
    h += "/* " + N + ".h: an embedded model generated by Dravex. Every call takes the model it works\n"
         " * on; models share nothing, so several may run side by side. */\n";
    h += "#ifndef " + N + "_H\n#define " + N + "_H\n\n";
    h += "typedef struct " + N + "_model {\n";
    h += "    double t, h, start, end, endLimit, carry, stepSize;\n";
    h += "    int method, recording, firstTime, ended, stopRequest, stopCode, halted, blockErrors;\n";
    h += "    double x[" + count(states) + "], d[" + count(states) + "], x0[" + count(states) + "], stage[4][" +
         count(states) + "];\n";
    h += "    struct { double high, low; } limit[" + count(states) + "];\n";
    h += "    double p[" + count(params_.size()) + "];\n";
    h += "    double out[" + count(outputs) + "];\n";
    h += "    double held[" + count(checkNames_.size()) + "];\n";
    h += "    unsigned char marked[" + count(checkNames_.size()) + "];\n";
    h += forms.recordFields();
    h += "} " + N + "_model;\n\n";
    h += "/* Sets the diagram's parameters and time range and computes the outputs at the start\n"
         " * time; 0 on success. Parameters set later with " + N + "_set_param keep their values\n"
         " * through " + N + "_restart. */\n";
    h += "int " + N + "_init(" + N + "_model *m);\n";
    h += "/* Back to the start time with the current parameters; 0 on success. */\n";
    h += "int " + N + "_restart(" + N + "_model *m);\n";
    h += "/* One base step: 0 running, 1 ended (the end time or a stop block), < 0 an error block\n"
         " * halted the run. After it the outputs are those at " + N + "_time. */\n";
    h += "int " + N + "_step(" + N + "_model *m);\n";
    h += "double " + N + "_time(const " + N + "_model *m);\n";
    h += "int " + N + "_output_count(void);\n";
    h += "const char *" + N + "_output_name(int i);\n";
    h += "double " + N + "_output(const " + N + "_model *m, int i);\n";
    h += "int " + N + "_param_count(void);\n";
    h += "const char *" + N + "_param_name(int i);\n";
    h += "/* 0 on success, -1 for an index out of range. */\n";
    h += "int " + N + "_set_param(" + N + "_model *m, int i, double value);\n";
    h += "double " + N + "_param(const " + N + "_model *m, int i);\n";
    h += "/* Blocks that failed (division by zero, a domain error) and hold their last output. */\n";
    h += "int " + N + "_block_errors(const " + N + "_model *m);\n";
    h += "void " + N + "_terminate(" + N + "_model *m);\n\n#endif\n";

    std::string& c = model.source;
    c += "/* " + N + ".c: an embedded model generated by Dravex from " + commentText(currentFileName()) + " */\n";
    c += "#define _XOPEN_SOURCE 600\n#include <math.h>\n#include <string.h>\n\n#include \"" + N + ".h\"\n\n";
    std::string prelude = std::string(kEmbeddedMacros) + "\n" + kEmbeddedTypes + "\n";
    const std::string stateForms = forms.source(functions);
    for (const EmbeddedHelper& helper : embeddedHelpers()) {
        bool used = false;
        for (const char* text : helper.usedBy)
            used = used || functions.find(text) != std::string::npos || stateForms.find(text) != std::string::npos;
        if (used) prelude += helper.text;
    }
    for (std::size_t at; (at = prelude.find('@')) != std::string::npos;) prelude.replace(at, 1, N);
    c += prelude;
    c += stateForms;
    c += "\nstatic const char *const " + N + "_outputNames[] = {";
    for (const std::string& o : model.outputNames) c += "\"" + cString(o) + "\", ";
    c += "0};\nstatic const char *const " + N + "_paramNames[] = {";
    for (const std::string& o : model.paramNames) c += "\"" + cString(o) + "\", ";
    c += "0};\nstatic const double " + N + "_paramValues[] = {";
    for (const auto& [b, k] : params_) c += exact(setParam(b, k)) + ", ";
    c += "0};\nstatic const int " + N + "_offsets[] = {";
    for (int o : offsets) c += std::to_string(o) + ", ";
    c += "0};\n\n";
    c += "static void " + N + "_record(" + N + "_model *m, int file, const double *v, int n) {\n"
         "    int i;\n    if (!m->recording) return;\n"
         "    for (i = 0; i < n; ++i) m->out[" + N + "_offsets[file] + i] = v[i];\n}\n";
    if (functions.find("LIMIT(") != std::string::npos)
        c += "static void " + N + "_clamp(" + N + "_model *m, double *state, double high, double low) {\n"
         "    const int i = (int)(state - m->x);\n    int k;\n"
         "    if (*state > high) *state = high;\n    else if (*state < low) *state = low;\n    else return;\n"
         "    m->x0[i] = *state;\n    for (k = 0; k < 4; ++k) m->stage[k][i] = 0;\n}\n";
    c += functions;
    const std::string S = std::to_string(states);
    // The evaluation pass: `recording` for the first evaluation of a step.
    c += "static void " + N + "_pass(" + N + "_model *m, int recording, double stepSize) {\n"
         "    m->recording = recording;\n    m->stepSize = stepSize;\n    " + N + "_evaluate(m);\n"
         "    m->recording = 0;\n}\n\n";
    c += "static void " + N + "_start(" + N + "_model *m) {\n    int i, k;\n"
         "    for (i = 0; i < " + S + "; ++i) {\n        m->x[i] = m->x0[i] = m->p[i];\n"
         "        for (k = 0; k < 4; ++k) m->stage[k][i] = 0;\n    }\n"
         "    m->t = m->start;\n    m->carry = 0;\n    m->firstTime = 1;\n"
         "    m->ended = m->stopRequest = m->stopCode = m->halted = m->blockErrors = 0;\n"
         "    memset(m->held, 0, sizeof m->held);\n    memset(m->marked, 0, sizeof m->marked);\n"
         "    memset(m->out, 0, sizeof m->out);\n" + forms.startStatements() +
         "    " + N + "_pass(m, 1, " + S + " > 0 && m->method >= 172 ? m->h * 0.5 : m->h);\n}\n\n";
    c += "int " + N + "_init(" + N + "_model *m) {\n    int i;\n    memset(m, 0, sizeof *m);\n"
         "    for (i = 0; i < " + std::to_string(params_.size()) + "; ++i) m->p[i] = " + N + "_paramValues[i];\n"
         "    m->start = " + g(set.startTime) + ";\n    m->end = " + g(set.endTime) + ";\n    m->h = " +
         g(set.stepSize) + ";\n    m->method = " + std::to_string(method_) + ";\n"
         "    m->endLimit = m->end * 1.00000000000001;\n    if (!(m->h > 0)) return -1;\n"
         "    " + N + "_start(m);\n    return 0;\n}\n\n";
    c += "int " + N + "_restart(" + N + "_model *m) {\n    if (!(m->h > 0)) return -1;\n    " + N +
         "_start(m);\n    return 0;\n}\n\n";
    // The methods, as the simulator stages them; the states' derivatives
    // are those of the last pass.
    // With reset integrators every state pass first applies the reset rule
    // (the first stage scaled by the step under RK4, else by 1).
    const std::string reset1 =
        forms.hasResets() ? "            if (" + N + "_reset(m, i, 1.0)) continue;\n" : std::string();
    const std::string resetG =
        forms.hasResets() ? "            if (" + N + "_reset(m, i, g)) continue;\n" : std::string();
    const std::string each = "        for (i = 0; i < " + S + "; ++i) {\n";
    c += "static void " + N + "_advance(" + N + "_model *m) {\n    const double h = m->h, t = m->t, g = 0.5 * h;\n"
         "    int i;\n    if (" + S + " == 0) return;\n"
         "    switch (m->method) {\n"
         "    case 170:\n" + each + reset1 + "            m->x[i] += m->d[i] * h;\n        }\n        break;\n"
         "    case 171:\n        m->t = t + h;\n        " + N + "_pass(m, 0, h);\n" +
         each + reset1 + "            m->x[i] += (m->stage[0][i] + m->d[i]) * h * 0.5;\n"
         "            m->stage[0][i] = m->d[i];\n            m->x0[i] = m->x[i];\n        }\n        break;\n"
         "    case 172:\n" + each + reset1 + "            m->x[i] = m->x0[i] + m->d[i] * g;\n        }\n"
         "        m->t = t + g;\n        " + N + "_pass(m, 0, g);\n" +
         each + reset1 + "            m->x0[i] = m->x[i] = m->x0[i] + 2.0 * m->d[i] * g;\n        }\n        break;\n"
         "    default:\n" +
         each + resetG + "            m->stage[0][i] = m->d[i] * g;\n"
         "            m->x[i] = m->x0[i] + m->stage[0][i];\n        }\n"
         "        m->t = t + g;\n        " + N + "_pass(m, 0, g);\n" +
         each + resetG + "            m->stage[1][i] = 2.0 * m->d[i] * g;\n"
         "            m->x[i] = m->x0[i] + 0.5 * m->stage[1][i];\n        }\n"
         "        " + N + "_pass(m, 0, g);\n" +
         each + resetG + "            m->stage[2][i] = 2.0 * m->d[i] * g;\n"
         "            m->x[i] = m->x0[i] + m->stage[2][i];\n        }\n"
         "        m->t = t + h;\n        " + N + "_pass(m, 0, g);\n" +
         each + resetG + "            m->stage[3][i] = m->d[i] * g;\n"
         "            m->x[i] = m->x0[i] + (m->stage[0][i] + m->stage[1][i] + m->stage[2][i] + m->stage[3][i]) / 3.0;\n"
         "            m->x0[i] = m->x[i];\n        }\n        break;\n    }\n"
         "    m->t = t;\n    " + N + "_limit(m);\n}\n\n";
    c += "int " + N + "_step(" + N + "_model *m) {\n"
         "    double increment, next;\n"
         "    if (m->halted) return -1;\n    if (m->ended) return 1;\n"
         "    " + N + "_advance(m);\n    m->firstTime = 0;\n"
         "    increment = m->h - m->carry;\n    next = m->t + increment;\n"
         "    m->carry = (next - m->t) - increment;\n    m->t = next;\n"
         "    /* A stop asked for in the last step: this step is the last. */\n"
         "    if (m->stopRequest) {\n        m->stopCode = m->stopRequest;\n        m->stopRequest = 0;\n    }\n"
         "    " + N + "_pass(m, 1, " + S + " > 0 && m->method >= 172 ? m->h * 0.5 : m->h);\n"
         "    if (m->halted) return -1;\n"
         "    if (m->stopCode || m->t + (m->h - m->carry) > m->endLimit) m->ended = 1;\n"
         "    return m->ended;\n}\n\n";
    c += "double " + N + "_time(const " + N + "_model *m) { return m->t; }\n";
    c += "int " + N + "_output_count(void) { return " + std::to_string(outputs) + "; }\n";
    c += "const char *" + N + "_output_name(int i) { return i >= 0 && i < " + std::to_string(outputs) + " ? " + N +
         "_outputNames[i] : 0; }\n";
    c += "double " + N + "_output(const " + N + "_model *m, int i) { return i >= 0 && i < " +
         std::to_string(outputs) + " ? m->out[i] : 0.0; }\n";
    c += "int " + N + "_param_count(void) { return " + std::to_string(params_.size()) + "; }\n";
    c += "const char *" + N + "_param_name(int i) { return i >= 0 && i < " + std::to_string(params_.size()) + " ? " +
         N + "_paramNames[i] : 0; }\n";
    c += "int " + N + "_set_param(" + N + "_model *m, int i, double value) {\n    if (i < 0 || i >= " +
         std::to_string(params_.size()) + ") return -1;\n    m->p[i] = value;\n    return 0;\n}\n";
    c += "double " + N + "_param(const " + N + "_model *m, int i) { return i >= 0 && i < " +
         std::to_string(params_.size()) + " ? m->p[i] : 0.0; }\n";
    c += "int " + N + "_block_errors(const " + N + "_model *m) { return m->blockErrors; }\n";
    c += "void " + N + "_terminate(" + N + "_model *m) { m->ended = 1; }\n";
    return model;
}

// A block's path as --set names it: its compounds' names and its own (a
// block without a name, which --set cannot reach, by its type and id).
std::string modelPath(const Node* b) {
    std::string path = b->name && *b->name ? b->name : nameWithId(b);
    for (const Node* p = b->parent; p && p != rootCompound(); p = p->parent)
        path = std::string(p->name ? p->name : "") + "." + path;
    return path;
}

}  // namespace

EmbeddedModel generateEmbeddedModel(const std::string& name) {
    return Generator(name, Generator::Embed{}).embedded(name);
}

std::string stepFunctionName(const std::string& outputName) {
    const std::string stem = outputName.size() >= 2 ? outputName.substr(0, outputName.size() - 2) : outputName;
    std::string name = cIdentifier(stem);
    // Names the generated file or its libraries define already: C keywords,
    // the C library's functions that blocks call, the run-time library's
    // names and the generated tables.
    static const std::set<std::string> taken = {
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
        "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return",
        "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void",
        "volatile", "while", "main", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sinh", "cosh",
        "tanh", "exp", "log", "log10", "sqrt", "pow", "fabs", "floor", "ceil", "fmod", "trunc", "jn", "sign",
        "bessel", "deadband", "limit", "quantize", "relay", "crossDetect", "min", "max", "import", "export",
        "map1d", "map2d", "pulseTrain", "plot1", "plot2", "plot3", "plot4", "simInit", "startSim",
        "limitIntegOutput", "simExportInit", "simExportClose", "simInitImport", "simInitMap", "simTimeDelay",
        "simXferFunc", "simStateSpace", "simStateSpaceOutput", "simExitCode", "rtReadDigitalVal",
        "rtreadFreqVal", "rtreadAnalogVal", "date", "derivIn", "integOut", "integOut0", "integOut1", "integLimit",
        "delayOut", "delayIn", "SHBuf", "timeDelayInfo", "importBuf", "xferFunInfo", "T", "Zed", "isFirstTime",
        "DOUBLE", "INT", "MATRIX", "INTEG_LIMIT", "TIME_DELAY_INFO", "DATA_FILE_INFO", "XFERFUN_INFO", "LIMIT",
        "LATCH_DELAY", "UNIT_DELAY", "SAMPLE_HOLD", "LOGIC", "NAN", "HUGE_VAL"};
    static const std::regex numbered("t[0-9]+|(matC|matD|matPhi|matPsi|matState|tdBuf|vecDen)[0-9]+_?|(cgen|CGEN).*");
    if (name.empty() || taken.count(name) || std::regex_match(name, numbered)) {
        const std::string renamed = (name.empty() ? std::string("model") : name) + "_step";
        _WINMSG("The step function is named %s: %s is a name the generated C uses already", renamed.c_str(),
                name.c_str());
        name = renamed;
    }
    return name;
}

std::string cIdentifier(const std::string& text) {
    std::string out;
    for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(out.begin(), '_');
    if (out.size() > kIdentifierLimit) out.resize(kIdentifierLimit);
    return out;
}

std::string cNumber(double value) {
    std::string text = g(value);
    if (std::isinf(value)) return value < 0 ? "(-HUGE_VAL)" : "HUGE_VAL";
    if (std::isnan(value)) return "NAN";
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".";
    return text;
}

std::string generatedCode(const std::string& outputName) { return Generator(outputName).run(); }

bool generateCode(const std::string& outputName, const std::string& path) {
    const std::string text = generatedCode(outputName);
    const std::string& file = path.empty() ? outputName : path;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        _WINMSG("Can not create %s", file.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace dvx
