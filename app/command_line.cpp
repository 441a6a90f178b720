#include "app/command_line.h"

#include "engine/sim_settings.h"
#include "model/shell_state.h"
#include "model/util/host.h"

namespace dvx {

namespace {

bool isOption(const std::string& word) { return !word.empty() && word[0] == '-'; }

// The text of the command line from word `first` on, words joined by blanks.
std::string restOfLine(const std::vector<std::string>& words, std::size_t first) {
    std::string rest;
    for (std::size_t i = first; i < words.size(); ++i) {
        if (i > first) rest += ' ';
        rest += words[i];
    }
    return rest;
}

// -I<d>: true when `word` is one; `code` gets 170 + d, or 0 for the digit 0.
bool methodOption(const std::string& word, int& code) {
    if (word.size() != 3 || word[1] != 'I') return false;
    const int digit = word[2] - '0';
    if (digit < 0 || digit > kMethodBackwardEuler - kMethodEuler) return false;
    code = digit > 0 ? kMethodEuler + digit : 0;
    return true;
}

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

CommandLineOptions scanOptions(const std::vector<std::string>& words) {
    CommandLineOptions options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!isOption(word)) continue;
        int code = 0;
        if (methodOption(word, code)) {
            if (code != 0) options.methodCode = code;
        } else if (word == "-i") {
            options.startupFlags |= kStartMinimized;
        } else if (word == "-ne") {
            options.startupFlags |= kNoEndMessage;
        } else if (word == "-r") {
            options.startupFlags |= kStartRun;
        } else if (word == "-re") {
            options.startupFlags |= kStartRun | kNoEndMessage | kExitAfterRun;
        } else {
            const std::string text = "Unknown option " + restOfLine(words, i);
            host().messageBox(text.c_str(), DVX_MB_OK);
        }
    }
    return options;
}

std::vector<std::string> scanDiagramNames(const std::vector<std::string>& words) {
    std::vector<std::string> names;
    for (const std::string& word : words)
        if (!isOption(word)) names.push_back(word);
    return names;
}

void applyCommandLineOptions(const CommandLineOptions& options) {
    shellState().startupFlags |= options.startupFlags;
    if (options.methodCode != 0) simSettings().method = options.methodCode;
}

}  // namespace dvx
