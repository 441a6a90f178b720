/*
 * Turns the words of a command line into separate results, each from its own pass over the same
 * list. classifyCommandLine only looks, so the program can choose between help, version, a batch
 * run and the window before anything is shown. scanOptions gathers flags and the method and
 * reports unknown words through the host, while scanDiagramNames keeps the words that are not
 * options. None of these passes sets global state: applyCommandLineOptions does that afterwards,
 * with what scanOptions returned. The usage and version texts are built here too.
 */
#include "app/command_line.h"

#include "app/run_overrides.h"
#include "engine/compiled_run.h"
#include "engine/sim_settings.h"
#include "model/shell_state.h"
#include "files/settings.h"
#include "model/util/host.h"
#include "model/util/messages.h"

namespace dvx {

namespace {

// A lone "-" counts as an option too, and since no table entry matches it, it ends up as an
// unknown one. An empty word is not an option, so the passes below take it as a diagram name.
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
    // Only the length and the 'I' are tested; the leading '-' is left to the callers, which pass
    // only words that isOption accepted. The exact length makes "-I12" an unknown option instead
    // of method 1.
    if (word.size() != 3 || word[1] != 'I') return false;
    const int digit = word[2] - '0';
    // The bound comes from the span of the method codes, so digits 0 to 6 pass. "-I7" gives 7 and
    // fails, and a letter as in "-Ix" falls outside the range as well.
    if (digit < 0 || digit > kMethodBackwardEuler - kMethodEuler) return false;
    // "-I3" gives 170 + 3 = 173. Digit 0 must give 0, not 170, because 0 is how the callers
    // recognise that no method was chosen.
    code = digit > 0 ? kMethodEuler + digit : 0;
    return true;
}

// The options that classifyCommandLine handles itself before asking are not listed here. An option
// added to scanOptions has to be added here as well, or a batch run would count it as unknown. The
// code methodOption fills in is not needed for this test.
bool isKnownOption(const std::string& word) {
    int code = 0;
    return methodOption(word, code) || word == "-i" || word == "-ne" || word == "-r" || word == "-re" ||
           word == "--optimize" || word == "--compiled";
}

}  // namespace

CommandLineRequest classifyCommandLine(const std::vector<std::string>& words) {
    CommandLineRequest request;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!isOption(word)) {
            request.diagrams.push_back(word);
            continue;
        }
        if (isRunOverrideOption(word)) {
            // Stepping over the argument keeps it from being taken for a diagram name, or for an
            // unknown option when it starts with '-', as a negative number does. When the option
            // is the last word, the index just runs past the end and the loop stops.
            ++i;   // its argument
            continue;
        }
        if (word == "--print-pdf") {
            request.printPdfWanted = true;
            // The next word is taken whatever it looks like, even with a leading '-'. If there is
            // none, printPdf stays empty while printPdfWanted is already true, so a caller can
            // tell a forgotten file name from an option that was not given.
            if (i + 1 < words.size()) request.printPdf = words[++i];
            continue;
        }
        if (word == "--help" || word == "-h") {
            request.help = true;
        } else if (word == "--version") {
            request.version = true;
        } else if (word == "-re") {
            request.batch = true;
        } else if (!isKnownOption(word)) {
            // Unknown words are only counted here; the message about them comes from scanOptions.
            ++request.unknownOptions;
        }
    }
    return request;
}

std::string versionText() { return std::string(kProductName) + " 1.5"; }

std::string usageLine() { return "Usage: dravex [options] [diagram.dvx ...]\n"; }

// Built anew at each call because the settings path is looked up at run time. The options and exit
// codes are plain text, not derived from the constants, so a change to either has to be made here
// by hand.
std::string usageText() {
    std::string text;
    text += usageLine();
    text += "\n"
            "Dravex simulates dynamic systems drawn as block diagrams. With a display it\n"
            "opens the main window and the diagrams named; -re runs one headless.\n"
            "\n"
            "Options:\n"
            "  -re        run the diagram to its end time without messages and exit\n"
            "             (needs no display; messages go to stderr)\n"
            "  -r         run the diagram once the program is up\n"
            "  -ne        no end-of-run message\n"
            "  -i         start with the window minimized\n"
            "  -I<d>      integration method: 1 Trapezoidal, 2 RK2, 3 RK4, 4 Adaptive RK5,\n"
            "             5 Adaptive Bulirsh-Stoer, 6 Backward Euler (Stiff); 0 keeps\n"
            "             the diagram's method\n"
            "  --set PATH=VALUE, --set PATH.K=VALUE\n"
            "             the first (or K-th) parameter of the block PATH (a name, or\n"
            "             COMPOUND.NAME inside compounds) for this run\n"
            "  --start T, --end T, --step H, --seed S\n"
            "             the simulation settings for this run\n"
            "  --output-dir DIR\n"
            "             every file the run writes goes to DIR\n"
            "  --optimize with -re: optimize the diagram's parameter unknowns with its\n"
            "             optimization settings, make one more run at the result and\n"
            "             print name=value per parameter unknown and cost=value\n"
            "  --compiled run the diagram compiled to native code with the system's C\n"
            "             compiler ($DRAVEX_CC, else cc), kept in $XDG_CACHE_HOME/dravex/\n"
            "             compiled; without a compiler the run goes interpreted\n"
            "  --print-pdf OUT.pdf\n"
            "             write every page of the diagram (each compound block's inside,\n"
            "             innermost first, the top level last) to the PDF file OUT.pdf\n"
            "             with the diagram's page margins, and exit; needs no display.\n"
            "             Exit code 0 written, 1 the diagram could not be opened, 2 the\n"
            "             PDF could not be written\n"
            "  --help     show this text and exit\n"
            "  --version  show the version and exit\n"
            "\n"
            "A file name without an extension gets \".dvx\".\n"
            "\n"
            "Exit codes of a batch run (-re):\n"
            "  0  every diagram opened and the run ended normally\n"
            "  1  a diagram could not be opened, was empty or was cut off\n"
            "  2  the run was aborted or could not start\n"
            "  3  an internal check failed and Abort was chosen\n"
            "  4  the run ended but a block reported an error (with --optimize: or\n"
            "     the minimizer reached its iteration limit)\n"
            "  5  the run ended normally but the command line held an unknown option\n"
            "  6  an override (--set, --end, ...) was refused; nothing was run\n"
            "  7  the run ended but a step of the implicit solver did not converge\n"
            " 64  a wrong command line (-re without a diagram)\n"
            "\n";
    text += "Settings: " + settingsFilePath() + "\n";
    text += "Log:      the file sim.log in $DRAVEX_LOG_DIR, else $XDG_STATE_HOME/dravex,\n"
            "          else ~/.local/state/dravex; a run with --output-dir logs there;\n"
            "          runs append, so runs at the same time keep each other's lines\n";
    return text;
}

// Quotes and backslashes are ordinary characters here. A word is stored only when it is not empty,
// so leading, trailing and repeated blanks add nothing: "a.dvx", two blanks and "-r" give exactly
// two words.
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
    // The last word has no blank after it to end it, so it is stored here.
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
            // -I0 does not undo an earlier choice: "-I3 -I0" still leaves 173. Among several
            // nonzero digits the last one wins.
            if (code != 0) options.methodCode = code;
        } else if (word == "-i") {
            options.startupFlags |= kStartMinimized;
        } else if (word == "-ne") {
            options.startupFlags |= kNoEndMessage;
        } else if (word == "-r") {
            options.startupFlags |= kStartRun;
        } else if (word == "-re") {
            options.startupFlags |= kStartRun | kNoEndMessage | kExitAfterRun;
        } else if (word == "--optimize") {
            options.startupFlags |= kOptimizeRun;
        } else if (word == "--compiled") {
            options.compiled = true;
        } else if (word == "--help") {
            options.showHelp = true;
        } else {
            // The text runs to the end of the line, but the scan goes on with the next word. For
            // "-x a.dvx -y" the first message names "-x a.dvx -y" and a second one names "-y".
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
    // The flags are added to those already set, so applying options can turn a start-up flag on
    // but not off. The method and the compiled setting follow the same rule: a value that was not
    // given leaves the current one alone.
    shellState().startupFlags |= options.startupFlags;
    if (options.methodCode != 0) simSettings().method = options.methodCode;
    if (options.compiled) compiledRunOptions().enabled = true;
}

}  // namespace dvx
