/*
 * Takes the run override options out of the command line and later applies them to the diagram and
 * the simulation settings. extractRunOverrides reads only the words and collects its complaints in
 * `out`; applyRunOverrides adds those found against the diagram, the settings and the file system.
 * It writes nothing while there is an error, so a refused set of overrides leaves the model as it
 * was.
 */
#include "app/run_overrides.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

#include "model/catalogue/block_params.h"
#include "engine/sim_settings.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/util/list.h"
#include "model/util/output_folder.h"

namespace dvx {

namespace {

// A word added here also needs a branch in extractRunOverrides, where a number option other than
// --start, --end and --step is stored as the seed.
constexpr const char* kValueOptions[] = {"--start", "--end", "--step", "--seed"};

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtod reports a range error through errno but does not clear it on success, so a leftover
    // ERANGE would reject good text.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "5x" fails; "inf" and "nan" do parse and are stopped by
    // the finite test.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Blocks whose path is `path`.
std::vector<Node*> blocksAt(const std::string& path) {
    std::vector<Node*> found;
    for (int i = 0; i < blockCount(); ++i) {
        Node* b = static_cast<Node*>(listElement(&globalNodes(), i));
        // Without the name test, an unnamed block inside "sub" would answer to the path "sub.".
        if (b && b->name && *b->name && blockPath(b) == path) found.push_back(b);
    }
    return found;
}

// The parameter number "K" of "name.K" (all digits). A number too long for
// any block reads as the largest int, never as what a narrowing of its value
// would leave ("4294967297" is not parameter 1).
int parameterIndex(const std::string& digits) {
    // Leading zeros do not count towards the length, so "007" is 7; "0" gives 0, which resolve
    // refuses as below 1.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    if (digits.size() - first > 9) return std::numeric_limits<int>::max();
    return std::atoi(digits.c_str() + first);
}

struct Resolved {
    Node* block = nullptr;
    int index = 1;
    std::string indexText;  // "K" as written, for the message
    std::string error;
};

Resolved resolve(const ParameterOverride& o) {
    Resolved r;
    std::vector<Node*> blocks = blocksAt(o.path);
    r.index = o.index > 0 ? o.index : 1;
    // The whole path is tried first, so a block actually named "gain.2" wins over parameter 2 of
    // "gain".
    if (blocks.empty() && o.index == 0) {
        // "name.K": a parameter index after the block's path.
        const size_t dot = o.path.rfind('.');
        if (dot != std::string::npos && allDigits(o.path.substr(dot + 1))) {
            blocks = blocksAt(o.path.substr(0, dot));
            r.indexText = o.path.substr(dot + 1);
            r.index = parameterIndex(r.indexText);
        }
    }
    if (blocks.empty()) {
        r.error = "--set " + o.text + ": no block named \"" + o.path + "\" in the diagram";
        return r;
    }
    if (blocks.size() > 1) {
        r.error = "--set " + o.text + ": " + std::to_string(blocks.size()) + " blocks are named \"" +
                  blockPath(blocks[0]) + "\"; rename one so that the override names a single block";
        return r;
    }
    const int count = blockParamCount(blocks[0]);
    // A block without parameters has count 0, so even the default index 1 is refused. Past this
    // test, index - 1 is a valid offset into the block's values.
    if (r.index < 1 || r.index > count) {
        r.error = "--set " + o.text + ": block \"" + blockPath(blocks[0]) + "\" has " + std::to_string(count) +
                  (count == 1 ? " parameter" : " parameters") + ", not " +
                  (r.indexText.empty() ? std::to_string(r.index) : r.indexText);
        return r;
    }
    r.block = blocks[0];
    return r;
}

}  // namespace

std::string blockPath(const Node* block) {
    std::string path = block->name ? block->name : "";
    // Goes up to the root compound, which is left out, putting each parent's name in front: "gain"
    // in "sub" in "plant" gives "plant.sub.gain".
    for (const Node* p = block->parent; p && p != rootCompound(); p = p->parent)
        path = std::string(p->name ? p->name : "") + "." + path;
    return path;
}

bool isRunOverrideOption(const std::string& word) {
    if (word == "--set" || word == "--output-dir") return true;
    for (const char* o : kValueOptions)
        if (word == o) return true;
    return false;
}

std::vector<std::string> extractRunOverrides(const std::vector<std::string>& words, RunOverrides& out) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (!isRunOverrideOption(w)) {
            rest.push_back(w);
            continue;
        }
        if (i + 1 >= words.size()) {
            out.errors.push_back(w + ": a value must follow");
            continue;
        }
        // The next word is taken whatever it looks like: "--end -1" works, while "--end --step"
        // uses up "--step" as the value and reports it as no number.
        const std::string arg = words[++i];
        if (w == "--set") {
            const size_t eq = arg.find('=');
            ParameterOverride o;
            o.text = arg;
            if (eq == std::string::npos || eq == 0) {
                out.errors.push_back("--set " + arg + ": write it as NAME=VALUE or NAME.K=VALUE");
                continue;
            }
            o.path = arg.substr(0, eq);
            auto v = parseNumber(arg.substr(eq + 1));
            if (!v) {
                out.errors.push_back("--set " + arg + ": \"" + arg.substr(eq + 1) + "\" is not a finite number");
                continue;
            }
            o.value = *v;
            out.parameters.push_back(o);
        } else if (w == "--output-dir") {
            out.outputDir = arg;
        } else {
            auto v = parseNumber(arg);
            if (!v) {
                out.errors.push_back(w + " " + arg + ": \"" + arg + "\" is not a finite number");
                continue;
            }
            // A repeated option replaces the earlier value. Repeated --set entries are all kept
            // and applied in order, so the last one for a parameter wins as well.
            if (w == "--start") out.start = v;
            else if (w == "--end") out.end = v;
            else if (w == "--step") out.step = v;
            else out.seed = v;
        }
    }
    return rest;
}

std::vector<std::string> applyRunOverrides(const RunOverrides& overrides) {
    std::vector<std::string> errors = overrides.errors;
    std::vector<Resolved> resolved;
    for (const auto& o : overrides.parameters) {
        Resolved r = resolve(o);
        if (!r.error.empty()) errors.push_back(r.error);
        // Added even when it failed, to keep resolved[i] in step with overrides.parameters[i]; the
        // null block of a failed entry is not reached, as its error ends the call first.
        resolved.push_back(r);
    }
    const SimSettings& s = simSettings();
    // A time not given comes from the settings, so --end 5 alone is refused when the stored start
    // is 10.
    const double start = overrides.start.value_or(s.startTime);
    const double end = overrides.end.value_or(s.endTime);
    if (overrides.step && !(*overrides.step > 0.0))
        errors.push_back("--step " + numberText(*overrides.step) + ": the step must be a positive number");
    if ((overrides.start || overrides.end) && end < start)
        errors.push_back("--start/--end: the end time " + numberText(end) + " is before the start time " +
                         numberText(start));
    if (overrides.outputDir) {
        struct stat st {};
        if (::stat(overrides.outputDir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            errors.push_back("--output-dir " + *overrides.outputDir + ": no such folder");
    }
    if (!errors.empty()) return errors;

    for (size_t i = 0; i < resolved.size(); ++i) {
        Node* b = resolved[i].block;
        // The values lie in `params` as n working values followed by n set values: with n = 3,
        // parameter 2 is params[1] and params[4].
        const int n = blockParamCount(b);
        b->params[resolved[i].index - 1] = overrides.parameters[i].value;      // working value
        b->params[n + resolved[i].index - 1] = overrides.parameters[i].value;  // set value
    }
    SimSettings& w = simSettings();
    if (overrides.start) w.startTime = *overrides.start;
    if (overrides.end) w.endTime = *overrides.end;
    if (overrides.step) w.stepSize = *overrides.step;
    if (overrides.seed) w.randomSeed = *overrides.seed;
    if (overrides.outputDir) setRunOutputFolder(*overrides.outputDir);
    return {};
}

}  // namespace dvx
