// The command line: options and diagram file names.
//
//   -I<d>   integration method 170 + d (d a digit 1..6), applied after the
//           whole line is scanned; -I0 leaves the method as it is
//   -i      start minimized                          (kStartMinimized)
//   -ne     no end-of-run message                    (kNoEndMessage)
//   -r      run the diagram once the program is up   (kStartRun)
//   -re     run, no end message, exit after the run  (all three of those)
//   --optimize  with -re: Go runs the parameter optimization (kOptimizeRun)
//   --compiled  runs compiled to native code (engine/compiled_run.h)
//   --help  prints the usage (usageText) and ends the program
//   --print-pdf OUT.pdf  writes the pages of the diagram named to OUT.pdf
//           without a window and ends the program
//   -x      any other option: "Unknown option %Fs" with the rest of the
//           line from that option on; scanning goes on
//   other   a diagram file name
//
// The line is scanned twice: first for options only (start-up), later for
// the file names only, which are opened once the program is up.
//
// Before either pass the program classifies the line (classifyCommandLine):
// --help and --version are answered at once, and the road is chosen: a
// batch run (-re) or a start without a display stays headless; otherwise
// the window opens.
#pragma once

#include <string>
#include <vector>

namespace dvx {

// Exit code of a batch run whose command line held an option that is not in
// the table, when the run itself succeeded (0 would hide the typo from a
// script). The other codes: 1 open failed, 2 run failed, 3 an assertion's
// Abort, 4 a block reported an error.
constexpr int kExitUnknownOption = 5;

struct CommandLineRequest {
    bool help = false;        // --help (or -h): usage, exit 0
    bool version = false;     // --version: version, exit 0
    bool batch = false;       // -re was given
    int unknownOptions = 0;   // words starting with '-' that are no option
    std::string printPdf;     // --print-pdf OUT.pdf: the output file
    bool printPdfWanted = false;
    std::vector<std::string> diagrams;   // the words that name diagrams
};

// Looks at the words without showing anything.
CommandLineRequest classifyCommandLine(const std::vector<std::string>& words);

// The --help text: usage, options, exit codes, where the settings and the
// log live. The --version text: "Dravex 1.5".
std::string usageText();
// Its first line, which a wrong command line prints to stderr.
std::string usageLine();
std::string versionText();

struct CommandLineOptions {
    unsigned startupFlags = 0;     // StartupFlag bits
    int methodCode = 0;            // 171..176 from -I<d>, 0 when not given
    bool showHelp = false;         // --help
    bool compiled = false;         // --compiled
};

// Splits a command line into words separated by blanks and tabs.
std::vector<std::string> splitCommandLine(const std::string& line);

// First pass: the options. Shows "Unknown option %Fs" through the host for
// every word that starts with '-' and is not an option.
CommandLineOptions scanOptions(const std::vector<std::string>& words);

// Second pass: the diagram file names, in order (options skipped silently).
std::vector<std::string> scanDiagramNames(const std::vector<std::string>& words);

// Puts the flags into the shell state and, when -I<d> chose a method, sets
// it in the simulation settings.
void applyCommandLineOptions(const CommandLineOptions& options);

}  // namespace dvx
