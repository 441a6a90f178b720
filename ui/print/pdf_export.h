// The headless print: `dravex --print-pdf OUT.pdf FILE.dvx` writes every
// page of the diagram ("&All": each compound's inside before its own
// level, the top level last) to a PDF file without a display, for scripts
// and documentation builds.
//
// With no canvas there is no canvas client size to scale from: each level
// is scaled from the smallest client of the page area's proportions that
// holds all its blocks, so the whole level lands on the page. The page
// margins are the diagram's ("PM"); messages go to stderr.
//
// Exit codes: 0 written, 1 the diagram could not be opened, 2 the PDF
// could not be written (also a usage error: no output or no diagram).
#pragma once

#include <string>
#include <vector>

namespace dvx::ui {

// Writes every page of the diagram in memory to `pdfPath` through the
// current host. True on success.
bool writeDiagramPdf(const std::string& pdfPath);

// The program's road for --print-pdf: start-up without a window, open the
// diagram, write the PDF, shut down. `argc`, `argv` go to Qt.
int printPdfMain(int argc, char** argv, const std::string& pdfPath, const std::vector<std::string>& diagrams);

}  // namespace dvx::ui
