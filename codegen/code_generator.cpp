#include "codegen/code_generator.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "model/shell_state.h"
#include "model/catalogue/block_params.h"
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
constexpr int kMethodRK2Code = 172;

std::string format(const char* fmt, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, v);
    return buffer;
}
std::string g(double v) { return format("%g", v); }
// A value that reads back to the same double, as a C double constant.
std::string exact(double v) {
    std::string text = format("%.17g", v);
    if (text.find_first_of(".en") == std::string::npos) text += ".";
    return text;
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

// A const or slider block's caption as a C double constant.
std::string constantText(const Node* b) {
    std::string text = caption(b);
    if (text.find_first_of(".en") == std::string::npos) text += ".";
    return text;
}

class Generator {
public:
    explicit Generator(const std::string& outputName) : outputName_(outputName) {}
    std::string run();

private:
    // ---- names ----
    std::string varName(Node* b) {
        if (isIntegratorKind(b->kind)) return "integOut[" + g(setParam(b, 1)) + "]";
        if (b->kind == kKindSampleHold) return "SHBuf[" + std::to_string(index(b)) + "]";
        // The caption as a double constant ("2" would make 1/2 an integer
        // division).
        if (b->kind == kKindConst) return constantText(b);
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
    static bool needsVariable(const Node* b) {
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
        expression(source->owner, source->port);
    }
    void inputs(Node* b, const char* separator, int first = 1) {
        for (int i = first; i <= b->inputs.curSize; ++i) {
            if (i > first) out_ += separator;
            input(b, i);
        }
    }
    void parameters(Node* b) {
        for (int i = 0; i < blockParamCount(b); ++i) out_ += ", " + cNumber(setParam(b, i));
    }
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

    // ---- sections ----
    void header();
    void data();
    void stepFunction();
    void limitFunction();
    void mainFunction();
    void initialValues(const char* name, const List& list);
    void matrix(const char* name, int i, const Matrix* m);

    std::string outputName_;
    std::string out_;
    std::set<const Node*> marks_;
    std::set<const SignalRecord*> declared_, assigned_;
    std::map<const Node*, int> indices_;
    std::vector<Node*> dataFiles_;
    int method_ = 0;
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
    if (b->kind == kKindVariable || (b->kind == kKindGain && setParam(b, 0) == 1.0)) {
        input(b, 1);
        return;
    }
    const bool parens = parenthesized(b);
    if (parens) out_ += "(";
    body(b, port);
    if (parens) out_ += ")";
    if (b->outputs.curSize == 0) out_ += ";\n";
}

void Generator::body(Node* b, int port) {
    const std::string name = caption(b);
    switch (b->kind) {
    case kKindPlot:
        if (viewExists(b) && connectedInputs(b) > 0) {
            out_ += " " + name + std::to_string(connectedInputs(b)) + "(";
            bool first = true;
            for (int i = 1; i <= b->inputs.curSize; ++i) {
                if (!getIndirectInputWart(b, i)) continue;
                if (!first) out_ += ", ";
                first = false;
                input(b, i);
            }
            out_ += ")";
        }
        return;
    case kKindImport: out_ += " import(" + std::to_string(index(b)) + ", " + std::to_string(port - 1) + ")"; return;
    case kKindExport:
        if (connectedInputs(b) > 0) {
            out_ += " export( " + std::to_string(index(b)) + ", ";
            inputs(b, ", ");
            out_ += ")";
        }
        return;
    case kKindIntegrator:
    case kKindResetIntegrator:
        out_ += "  derivIn[" + g(setParam(b, 1)) + "] = ";
        input(b, 1);
        out_ += ";\n";
        return;
    case kKindLimitedIntegrator: {
        const std::string i = g(setParam(b, 1));
        out_ += "  derivIn[" + i + "] = ";
        input(b, 1);
        out_ += ";\nintegLimit[" + i + "].high = ";
        input(b, 2);
        out_ += ";\nintegLimit[" + i + "].low = ";
        input(b, 3);
        out_ += ";\n";
        return;
    }
    case kKindUnknown:
        out_ += "(isFirstTime?";
        input(b, 2);
        out_ += ":";
        input(b, 1);
        out_ += ")";
        return;
    // A parameter unknown stands for the value the optimizer left in it (or,
    // before any run, the starting value on its input). The cost and
    // constraint blocks only feed the optimizer and the implicit solver,
    // which the generated program does not contain.
    case kKindParameterUnknown:
        if (blockOutputValue(b) != 0.0)
            out_ += exact(blockOutputValue(b));
        else
            input(b, 1);
        return;
    case kKindConstraint: case kKindCost: return;
    case kKindCompound: inputs(b, ""); return;
    case kKindLogic:
    case kKindComparison: {
        if (b->kind == kKindLogic && b->inputs.curSize == 1) {
            out_ += "!";
            input(b, 1);
            return;
        }
        std::string op = name;
        if (op == "and") op = "&";
        else if (op == "or") op = "|";
        else if (op == "xor") op = "^";
        input(b, 1);
        for (int i = 2; i <= b->inputs.curSize; ++i) {
            out_ += op;
            input(b, i);
        }
        return;
    }
    case kKindComment: case 49: case 50: case 59: case kKindNeuralNet: case kKindMeter: return;
    case kKindUnitDelay:
        out_ += " UNIT_DELAY(";
        inputs(b, ", ");
        out_ += ", " + std::to_string(index(b)) + ")";
        return;
    case kKindTimeDelay:
        out_ += " simTimeDelay( " + std::to_string(index(b)) + ", ";
        inputs(b, ", ");
        out_ += ")";
        return;
    case kKindSampleHold:
        out_ += " SAMPLE_HOLD(";
        inputs(b, ", ");
        out_ += ", " + std::to_string(index(b)) + ")";
        return;
    case kKindMerge:
        input(b, 1);
        out_ += "?";
        input(b, 2);
        out_ += ":";
        input(b, 3);
        return;
    case kKindNegate: out_ += "-"; input(b, 1); return;
    case kKindReciprocal: out_ += "1/"; input(b, 1); return;
    // Ramp, step and parabola keep the table's short forms for their
    // default parameters; other parameters are written out (the short forms
    // would drop them).
    case kKindRamp: {
        const double delay = setParam(b, 0), slope = setParam(b, 1);
        if (delay == 0.0 && slope == 1.0)
            out_ += "T";
        else
            out_ += "((T-" + exact(delay) + ")*" + exact(slope) + ")";
        return;
    }
    case kKindStep: {
        const double delay = setParam(b, 0), amplitude = setParam(b, 1);
        if (delay == 0.0 && amplitude == 1.0)
            out_ += "1";
        else
            out_ += "((T-" + exact(simSettings().startTime) + "-" + exact(delay) + ")>=0.?" + exact(amplitude) +
                    ":0.)";
        return;
    }
    case kKindSinusoid: {
        const double delay = setParam(b, 0), frequency = setParam(b, 1), amplitude = setParam(b, 2);
        out_ += "sin(";
        out_ += delay != 0.0 ? "(T-" + g(delay) + ")" : std::string("T");
        if (frequency != 1.0) out_ += "*" + g(frequency);
        out_ += ")";
        if (amplitude != 1.0) out_ += "*" + g(amplitude);
        return;
    }
    case kKindParabola: {
        const double delay = setParam(b, 0), rate = setParam(b, 1);
        if (delay == 0.0 && rate == 1.0)
            out_ += "(T*T)";
        else
            out_ += "((T-" + exact(delay) + ")*(T-" + exact(delay) + ")*" + exact(rate) + ")";
        return;
    }
    case kKindPulseTrain: out_ += "pulseTrain(" + g(setParam(b, 0)) + "," + g(setParam(b, 1)) + ")"; return;
    case kKindDeadband: case kKindLimit: case kKindQuantize: case kKindRelay: case kKindPow: case kKindCrossDetect:
        out_ += " " + name + "(";
        inputs(b, ", ");
        parameters(b);
        out_ += ")";
        return;
    case kKindSummingJunction: {
        for (int i = 1; i <= b->inputs.curSize; ++i) {
            const auto* w = static_cast<const Wart*>(b->inputs.items[i - 1]);
            const bool minus = w && w->label == '-';
            if (i == 1) {
                if (minus) out_ += "-";
            } else {
                out_ += minus ? "-" : "+";
            }
            input(b, i);
        }
        return;
    }
    case kKindDisplay:
    case kKindLight:
        if (!viewExists(b)) return;
        break;
    case kKindRtDataIn: {
        const auto* rec = static_cast<const std::uint8_t*>(b->ext);
        int kind = 0, word6 = 0, word18 = 0;
        if (rec) {
            kind = static_cast<std::int8_t>(rec[1]);
            word6 = rec[6] | (rec[7] << 8);
            word18 = rec[18] | (rec[19] << 8);
        }
        const char* fn = kind == -2 ? "rtReadDigitalVal" : kind == -1 ? "rtreadFreqVal" : "rtreadAnalogVal";
        out_ += std::string(" ") + fn + "(" + std::to_string(word6) + "," + std::to_string(word18) + ")";
        return;
    }
    case kKindDivide: input(b, 1); out_ += "/"; input(b, 2); return;
    case kKindMap:
        out_ += " map1d( " + std::to_string(index(b)) + ", " + std::to_string(port < 1 ? 1 : port) + ",";
        inputs(b, ", ");
        out_ += ")";
        return;
    case kKindButton: out_ += setParam(b, 0) != 0.0 ? "1" : "0"; return;
    case kKindConst: case kKindSlider: out_ += constantText(b); return;
    case kKindGain: input(b, 1); out_ += "*" + name; return;
    case kKindProduct: inputs(b, "*"); return;
    case kKindTransferFunction:
        out_ += " simXferFunc( " + std::to_string(index(b)) + ", ";
        inputs(b, ", ");
        out_ += ")";
        return;
    case kKindStateSpace:
        out_ += " simStateSpace( " + std::to_string(index(b)) + ", ";
        inputs(b, ", ");
        out_ += ")";
        return;
    default: break;
    }
    std::string fn = name;
    if (fn == "ln") fn = "log";
    else if (fn == "abs") fn = "fabs";
    out_ += " " + fn + "(";
    inputs(b, ", ");
    parameters(b);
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

void Generator::matrix(const char* name, int i, const Matrix* m) {
    const int rows = m ? matRows(m) : 0;
    const int cols = m ? matColumns(m) : 0;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "static MATRIX %s%d={0,%d,%d,{%.15g}};\n", name, i, rows, cols,
                  m ? matGet(m, 0, 0) : 0.0);
    out_ += buffer;
    if (rows * cols < 2) return;
    out_ += std::string("static DOUBLE ") + name + "Buf" + std::to_string(i) + "[]={\n";
    bool first = true;
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (r == 0 && c == 0) continue;
            std::snprintf(buffer, sizeof buffer, "%c%.15g", first ? ' ' : ',', matGet(m, r, c));
            out_ += buffer;
            first = false;
        }
        out_ += "\n";
    }
    out_ += "};\n";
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
            std::snprintf(buffer, sizeof buffer, " %g,%g,%g,%d,%d,-1e300,%d}\n", r ? r->startTime : 0.0,
                          r ? r->endTime : 0.0, r ? r->interval : 0.0, count, r ? r->precision : 0,
                          r && (r->flags & kDataTimeColumn) ? r->timeColumn : 0);
            out_ += std::string(i > 0 ? "," : "") + "{ \"" + cString(b->name ? b->name : "") + "\"," + buffer;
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
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "{ %d,%g,%g,", discrete ? -1 : 0, r ? r->sampleTime : 0.0,
                          r ? (r->zeroOutput ? 0.0 : r->gain) : 1.0);
            out_ += buffer;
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
    std::string name = outputName_.size() >= 2 ? outputName_.substr(0, outputName_.size() - 2) : outputName_;
    name = cIdentifier(name);
    out_ += "\nvoid " + name + "()\n{\n";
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
        out_ += "if (";
        input(b, 2);
        out_ += ")\n    integOut[" + g(setParam(b, 1)) + "] = ";
        input(b, 3);
        out_ += ";\n";
    }
    for (int i = 0; i < l.unitDelays.curSize; ++i) {
        Node* b = member(l.unitDelays, i);
        out_ += "LATCH_DELAY(";
        inputs(b, ", ");
        out_ += ", " + std::to_string(index(b)) + ");\n";
    }
    marks_.clear();
    out_ += "\n}\n";
}

void Generator::limitFunction() {
    ExecutionLists& l = executionLists();
    out_ += "\nvoid limitIntegOutput()\n{\n";
    for (int i = 0; i < l.stateBlocks.curSize; ++i) {
        Node* b = member(l.stateBlocks, i);
        if (b->kind != kKindLimitedIntegrator) continue;
        const std::string k = g(setParam(b, 1));
        out_ += "  LIMIT(integOut[" + k + "], integLimit[" + k + "].high, integLimit[" + k + "].low);\n";
    }
    out_ += "\n}\n\n";
}

void Generator::mainFunction() {
    ExecutionLists& l = executionLists();
    const SimSettings& s = simSettings();
    std::string name = outputName_.size() >= 2 ? outputName_.substr(0, outputName_.size() - 2) : outputName_;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "\nmain()\n{ simInit( %s, %d, %d, %g, %g, %g, %d);\n",
                  cIdentifier(name).c_str(), l.stateBlocks.curSize, l.unitDelays.curSize, s.startTime, s.endTime,
                  s.stepSize, method_);
    out_ += buffer;
    for (Node* b : dataFiles_)
        if (b->kind == kKindExport) out_ += "  simExportInit( " + std::to_string(index(b)) + " );\n";
    for (Node* b : dataFiles_)
        if (b->kind == kKindImport) out_ += "  simInitImport( " + std::to_string(index(b)) + " );\n";
    for (Node* b : dataFiles_)
        if (b->kind == kKindMap) out_ += "  simInitMap( " + std::to_string(index(b)) + " );\n";
    out_ += "  startSim();\n";
    for (Node* b : dataFiles_)
        if (b->kind == kKindExport) out_ += "  simExportClose( " + std::to_string(index(b)) + " );\n";
    out_ += "}\n";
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

}  // namespace

std::string cIdentifier(const std::string& text) {
    std::string out;
    for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(out.begin(), '_');
    if (out.size() > kIdentifierLimit) out.resize(kIdentifierLimit);
    return out;
}

std::string cNumber(double value) {
    std::string text = g(value);
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".";
    return text;
}

std::string generatedCode(const std::string& outputName) { return Generator(outputName).run(); }

bool generateCode(const std::string& outputName) {
    const std::string text = generatedCode(outputName);
    std::FILE* f = std::fopen(outputName.c_str(), "wb");
    if (!f) {
        _WINMSG("Can not create %s", outputName.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace dvx
