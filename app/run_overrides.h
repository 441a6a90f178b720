// Overrides for one batch run, given on the command line:
//
//   --set PATH=VALUE     the first parameter of the block PATH
//   --set PATH.K=VALUE   its K-th parameter (counted from 1)
//   --start T, --end T, --step H, --seed S   the simulation settings
//   --output-dir DIR     every file the run writes lands in DIR under its
//                        own base name
//
// PATH names a top-level block by its name, or a block inside compounds as
// COMPOUND.INNER.NAME. An override is applied as a dialog's OK would be (the
// set and the working value), after the diagram is opened and before the
// run is ordered. Nothing runs on a guess: an unknown block, a parameter
// index out of range, a value that does not parse, a name that two blocks
// share, or a missing or unusable argument refuse the run with a message
// naming the override, and the program ends with kExitOverrideRefused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/util/exit_codes.h"

namespace dvx {


struct ParameterOverride {
    std::string text;   // as given, for messages ("gain.2=3.5")
    std::string path;   // block path ("gain", "loop.gain")
    int index = 0;      // 1-based parameter; 0 when the path may end in ".K"
    double value = 0.0;
};

struct RunOverrides {
    std::vector<ParameterOverride> parameters;
    std::optional<double> start, end, step, seed;
    std::optional<std::string> outputDir;
    std::vector<std::string> errors;  // parse failures, one message each

    bool any() const {
        return !parameters.empty() || start || end || step || seed || outputDir;
    }
};

// True for the option words this module takes (--set, --start, ...), which
// are followed by one argument word.
bool isRunOverrideOption(const std::string& word);

// Takes the override options and their arguments out of `words`; the words
// left over are returned in order.
std::vector<std::string> extractRunOverrides(const std::vector<std::string>& words, RunOverrides& out);

// Applies the overrides to the open diagram and the settings. Returns the
// refusal messages (nothing changed when there is one); empty when every
// override was applied.
std::vector<std::string> applyRunOverrides(const RunOverrides& overrides);

// The block path of `block`: its compounds' names and its own, joined by ".".
std::string blockPath(const struct Node* block);

}  // namespace dvx
