/*
 * Turns one step-table entry into a C statement over numbered address slots and holds the C helper
 * text those statements call. writeEntryCForm first checks that the type's form may stand in for
 * the entry's routine, then lets the form write its expression through a CompiledFormWriter and
 * wraps the result as an assignment to the entry's output. The writer passes back two flags with
 * the text: whether the expression needs an error variable, and whether it can be used at all.
 * Slots are added to the caller's list while the form writes, so a caller that gets false has to
 * drop them again.
 */
#include "engine/compiled_form.h"

#include <cstdint>
#include <string>

#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"
#include "model/node.h"

namespace dvx {

namespace {

// The context over one entry's slots. Parameters may change during a run
// (a dialog, the optimizer), so no short form is taken.
class CompiledFormWriter final : public CFormWriter {
public:
    CompiledFormWriter(const CompiledBlock& entry, CFormText& slots)
        : CFormWriter(entry.block), entry_(entry), slots_(slots) {}

    void text(std::string_view text) override { expression_ += text; }
    // Ports count from 1, so port 2 reads entry_.in[1]. A port out of range or unconnected becomes
    // Zed, which the prelude defines as 0.0. The cast on an integer source keeps the form's
    // arithmetic in double: 7 / 2 would otherwise give 3 instead of 3.5.
    void input(int port) override {
        const SigElem* source = port >= 1 && port <= entry_.inCount ? entry_.in[port - 1] : nullptr;
        if (!source)
            expression_ += "Zed";
        else if (source->type == kSigInteger)
            expression_ += "((double)" + slots_.readInteger(&source->v.i) + ")";
        else
            expression_ += slots_.read(&source->v.d);
    }
    int inputCount() const override { return entry_.inCount; }
    bool wired(int port) const override {
        return port >= 1 && port <= entry_.inCount && entry_.in[port - 1] != nullptr;
    }
    // Counts from 0, unlike the ports. A parameter the block does not have writes nothing and
    // marks the whole form unusable, since the expression would be left with a gap in it. The slot
    // holds the parameter's address and not its value, so a change during the run is seen at the
    // next step.
    void param(int k) override {
        if (k < 0 || k >= blockParamCount(block()) || !block()->params) {
            usable_ = false;
            return;
        }
        expression_ += slots_.read(&block()->params[k]);
    }
    bool fixedAt(int, double) const override { return false; }
    void time() override { expression_ += slots_.read(&runState().simTime); }
    void startTime() override { expression_ += slots_.read(&simSettings().startTime); }
    // Passes the address of the local variable `bad`. That variable exists only in the checked
    // statement of writeEntryCForm, so checked_ has to be set here or the generated C would not
    // compile.
    void checkSlot() override {
        expression_ += "&bad";
        checked_ = true;
    }
    // W expands to a call that takes &bad too, hence the flag. The parenthesis stays open until
    // endWatch, so the two calls must come in pairs around the watched text.
    void watch() override {
        expression_ += "W(";
        checked_ = true;
    }
    void endWatch() override { expression_ += ")"; }

    const std::string& expression() const { return expression_; }
    bool checked() const { return checked_; }
    bool usable() const { return usable_; }

private:
    const CompiledBlock& entry_;
    CFormText& slots_;
    std::string expression_;
    bool checked_ = false;
    bool usable_ = true;
};

}  // namespace

// The early tests run before anything is written; a form found unusable after form.write has
// already taken slots.
bool writeEntryCForm(const CompiledBlock& entry, int index, CFormText& c) {
    Node* block = entry.block;
    const CForm& form = behaviorOf(block).cForm;
    if (!form.write || !form.computesRoutine || entry.control) return false;
    // The catalogue routine, not an add-on call or a routine put in its place.
    if (!block->blockType || entry.evaluate != block->blockType->evaluate) return false;
    if (!form.computesRoutine(block)) return false;
    CompiledFormWriter writer(entry, c);
    form.write(writer);
    if (!writer.usable()) return false;
    const bool integer = block->sigType == kSigInteger;
    // The entry's home: the run store's slot when the plan keeps one, else
    // the block's own element (a 16-bit output shares the element's address).
    double* home = entryOutputValue(entry);
    // The expression has been written by now, so the output takes the slot after its inputs. With
    // an empty list at the start, a sum of two double inputs becomes O(2) = D(0) + D(1).
    const std::string output =
        integer ? c.outputInteger(reinterpret_cast<std::int16_t*>(home)) : c.output(home);
    if (!writer.checked()) {
        c.statement(output + " = " + writer.expression());
        return true;
    }
    // The result goes into r first, so that the output is still untouched when a check fails and
    // the routine is called back for this entry. The do block gives each statement its own `bad`
    // and `r`, so several can follow one another in one function.
    c.statement(std::string("do { int bad = 0; const ") + (integer ? "int" : "double") + " r = " +
                writer.expression() + "; if (bad) call(t, " + std::to_string(index) + "); else " + output +
                " = r; } while (0)");
    return true;
}

// Needs math.h included before it. The checks are written as !(x >= 0.0) so that NaN fails too,
// and cgenLn(0) passes that test but is caught by dvx_watched as infinite. dvx_int32 gives
// -2147483648 for NaN or an out-of-range value, and dvx_logic keeps the low 16 bits, so 65537
// gives 1. DVX_COUNT uses its arguments only inside sizeof, so min and max evaluate them once. The
// factor k in quantize lifts quotients that round just below a whole number: 0.3 / 0.1 floors to
// 3, not 2. In limit, lo wins when lo > hi.
const char* const kCFormPrelude =
    "#define I(k) (*(const short *)s[k])\n"
    "#define OI(k) (*(short *)s[k])\n"
    "#define Zed 0.0\n"
    "#define W(x) dvx_watched((x), &bad)\n"
    "static inline double dvx_watched(double r, int *bad) { if (!isfinite(r)) *bad = 1; return r; }\n"
    "static inline int dvx_int32(double d) {\n"
    "    return d > -2147483649.0 && d < 2147483648.0 ? (int)d : (int)(-2147483647 - 1);\n"
    "}\n"
    "static inline short dvx_logic(double d) { return (short)(unsigned short)((unsigned)dvx_int32(d) & 65535u); }\n"
    "#define LOGIC(x) dvx_logic((double)(x))\n"
    "static inline double dvx_min(int n, const double *v) {\n"
    "    double best = 1.7976931348623157e308;\n"
    "    int i;\n"
    "    for (i = 0; i < n; ++i) if (v[i] < best) best = v[i];\n"
    "    return best;\n"
    "}\n"
    "static inline double dvx_max(int n, const double *v) {\n"
    "    double best = -1.7976931348623157e308;\n"
    "    int i;\n"
    "    for (i = 0; i < n; ++i) if (v[i] > best) best = v[i];\n"
    "    return best;\n"
    "}\n"
    "#define DVX_COUNT(...) ((int)(sizeof((const double[]){__VA_ARGS__}) / sizeof(double)))\n"
    "#define min(...) dvx_min(DVX_COUNT(__VA_ARGS__), (const double[]){__VA_ARGS__})\n"
    "#define max(...) dvx_max(DVX_COUNT(__VA_ARGS__), (const double[]){__VA_ARGS__})\n"
    "static inline double cgenDivide(double a, double b, int *bad) {\n"
    "    if (b == 0.0) { *bad = 1; return 0.0; }\n"
    "    return a / b;\n"
    "}\n"
    "static inline double cgenSqrt(double x, int *bad) {\n"
    "    if (!(x >= 0.0)) { *bad = 1; return 0.0; }\n"
    "    return sqrt(x);\n"
    "}\n"
    "static inline double cgenLn(double x, int *bad) {\n"
    "    if (!(x >= 0.0)) { *bad = 1; return 0.0; }\n"
    "    return dvx_watched(log(x), bad);\n"
    "}\n"
    "static inline double cgenLog10(double x, int *bad) {\n"
    "    if (!(x >= 0.0)) { *bad = 1; return 0.0; }\n"
    "    return dvx_watched(log10(x), bad);\n"
    "}\n"
    "static inline double cgenAsin(double x, int *bad) {\n"
    "    if (!(x >= -1.0 && x <= 1.0)) { *bad = 1; return 0.0; }\n"
    "    return asin(x);\n"
    "}\n"
    "static inline double cgenAcos(double x, int *bad) {\n"
    "    if (!(x >= -1.0 && x <= 1.0)) { *bad = 1; return 0.0; }\n"
    "    return acos(x);\n"
    "}\n"
    "static inline double cgenSin(double x, int *bad) {\n"
    "    if (!(fabs(x) <= 2147130000.0)) { *bad = 1; return 0.0; }\n"
    "    return sin(x);\n"
    "}\n"
    "static inline double cgenCos(double x, int *bad) {\n"
    "    if (!(fabs(x) <= 2147130000.0)) { *bad = 1; return 0.0; }\n"
    "    return cos(x);\n"
    "}\n"
    "static inline double cgenAtan2(double y, double x) { return y == 0.0 && x == 0.0 ? 0.0 : atan2(y, x); }\n"
    "static inline double cgenInt(double x) { return (double)dvx_int32(x); }\n"
    "static inline double sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }\n"
    "static inline double deadband(double x, double w) {\n"
    "    const double m = fabs(x) - w / 2.0;\n"
    "    return m < 0.0 ? 0.0 : (x < 0.0 ? -m : m);\n"
    "}\n"
    "static inline double relay(double x, double d) {\n"
    "    const double h = d / 2.0;\n"
    "    return x > h ? 1.0 : (x < -h ? -1.0 : 0.0);\n"
    "}\n"
    "static inline double quantize(double x, double r) {\n"
    "    double k;\n"
    "    if (!(r != 0.0 && isfinite(r))) return NAN;\n"
    "    if (fabs(x) < fabs(r * 1e-14)) return 0.0;\n"
    "    k = r * x >= 0.0 ? 1.00000000000001 : 0.99999999999998;\n"
    "    return r * floor(x * k / r);\n"
    "}\n"
    "static inline double limit(double x, double lo, double hi) {\n"
    "    const double m = hi < x ? hi : x;\n"
    "    return lo > m ? lo : m;\n"
    "}\n";

}  // namespace dvx
