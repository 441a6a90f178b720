// Shared pieces of the display widget tests: a fresh model per test, blocks
// made by type name and wired, whole runs through Go, and the comparison of
// a rendering with its stored reference image.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace dvx {
struct Node;
}

namespace dvx::test {

// The messages shown since the last resetDiagram (the test installs a host
// that records them and answers like a batch run).
const QStringList& shownMessages();

// Fresh model, run state and settings (start 0, end 1, step 0.1, Euler).
void resetDiagram();
void clearDiagram();
dvx::Node* make(const char* typeName);
dvx::Node* makeConst(double value);
bool wire(dvx::Node* from, dvx::Node* to, int port = 1);
void setParam(dvx::Node* block, int i, double value);
void run();

// Compares `image` with reference/<name>.png: at most `tolerance` of the
// pixels (a fraction) may differ by more than 64 in a channel. With
// DRAVEX_WRITE_REFERENCES=1 the reference is written instead. The image is
// always saved to <build>/ui_displays_out/<name>.png for viewing. Returns an
// empty text on success, else what differed.
QString compareWithReference(const QImage& image, const QString& name, double tolerance = 0.01);

}  // namespace dvx::test
