/*
 * Keeps one process-wide table from command numbers to operations and runs them. dispatchCommand
 * is the way in: runCommand tries the single numbers, then the ranges, then the linear analysis,
 * and shows a message when all decline. After the operation returns, the edit is committed to the
 * history and the view is told, whatever the result was.
 */
#include "app/command_table.h"

#include <map>
#include <string>
#include <vector>

#include "app/linear_analysis.h"
#include "model/history.h"
#include "model/util/host.h"
#include "model/util/view.h"

namespace dvx {

namespace {

struct CommandRange {
    int first;
    int last;
    CommandRangeOperation operation;
};

struct CommandTable {
    std::map<int, CommandOperation> single;
    std::vector<CommandRange> ranges;
};

CommandTable& table() {
    static CommandTable t;
    return t;
}

const CommandRange* findRange(int command) {
    // Where ranges overlap, the one registered first wins.
    for (const CommandRange& range : table().ranges)
        if (command >= range.first && command <= range.last) return &range;
    return nullptr;
}

CommandResult runCommand(int command) {
    CommandTable& t = table();
    if (auto it = t.single.find(command); it != t.single.end()) {
        // A copy: the operation may re-register its own number.
        CommandOperation operation = it->second;
        operation();
        return CommandResult::kHandled;
    }
    if (const CommandRange* range = findRange(command)) {
        // Copied for the same reason as above: registering a range from inside the operation can
        // move or erase the entry that range points to.
        CommandRangeOperation operation = range->operation;
        operation(command);
        return CommandResult::kHandled;
    }
    if (analyzeCommand(command) != 0) return CommandResult::kHandledByAnalysis;
    const std::string text = "Command (" + std::to_string(command) + ") not implemented";
    host().messageBox(text.c_str(), DVX_MB_OK);
    return CommandResult::kNotImplemented;
}

}  // namespace

void registerCommand(int command, CommandOperation operation) {
    table().single[command] = std::move(operation);
}

void registerCommandRange(int first, int last, CommandRangeOperation operation) {
    std::vector<CommandRange>& ranges = table().ranges;
    // Only a range with exactly the same bounds is replaced. Registering 10..20 after 10..30 keeps
    // both, and 10..30 goes on answering for 15.
    std::erase_if(ranges, [&](const CommandRange& r) { return r.first == first && r.last == last; });
    ranges.push_back({first, last, std::move(operation)});
}

// Only the single entry goes; a number that also lies in a registered range is handled by that
// range from then on.
void unregisterCommand(int command) { table().single.erase(command); }

bool commandRegistered(int command) {
    return table().single.count(command) != 0 || findRange(command) != nullptr;
}

CommandResult dispatchCommand(int command) {
    // An operation that unwinds to the recovery point skips both steps below.
    const CommandResult result = runCommand(command);
    // What the command changed is one step of the edit history.
    commitEdit();
    view().afterCommand();
    return result;
}

void resetCommandTableForTests() { table() = CommandTable{}; }

}  // namespace dvx
