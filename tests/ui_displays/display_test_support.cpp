/*
 * Lets display tests build small diagrams, run them without a window and compare the drawn image
 * with a stored one. A test calls resetDiagram first, which installs the recording host and sets a
 * short Euler run, then creates blocks, wires them, sets parameters and calls run. Messages raised
 * on the way collect in the one shared host until the next resetDiagram. The image comparison is
 * independent of the diagram state and reports its result as text, empty for a match.
 */
#include "display_test_support.h"

#include <QDir>
#include <cstdlib>

#include "app/batch_run.h"
#include "app/core_startup.h"
#include "model/shell_state.h"
#include "model/catalogue/block_params.h"
#include "blocks/block_routines.h"
#include "model/catalogue/catalogue.h"
#include "engine/execution_lists.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/util/host.h"
#include "model/wart_lookup.h"

namespace dvx::test {

namespace {

class RecordingHost : public Host {
public:
    // Answers at once so that no test waits for a user: No to a Yes/No question, OK to the rest.
    // The mask strips the icon and default button bits before the comparison.
    int messageBox(const char* text, unsigned style) override {
        messages << QString::fromLatin1(text);
        return (style & DVX_MB_TYPEMASK) == DVX_MB_YESNO ? DVX_IDNO : DVX_IDOK;
    }
    void statusNote(const char*) override {}
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return false; }
    void beep() override {}
    ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return {}; }
    QStringList messages;
};

RecordingHost& recordingHost() {
    static RecordingHost h;
    return h;
}

}  // namespace

const QStringList& shownMessages() { return recordingHost().messages; }

void resetDiagram() {
    recordingHost().messages.clear();
    setHost(&recordingHost());
    // The static initialiser runs installCore once per process, on the first call, while the reset
    // below runs on each call.
    static const bool installed = (installCore(), true);
    (void)installed;
    resetCoreForTests();
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 1;
    s.stepSize = 0.1;
    s.method = kMethodEuler;
}

void clearDiagram() { resetCoreForTests(); }

Node* make(const char* typeName) {
    const BlockType* entry = findBlockType(typeName);
    // An unknown type name gives null. Known types get the number of ports their catalogue entry
    // states.
    return entry ? createBlock(entry, 10, 10, entry->inputCount, entry->outputCount) : nullptr;
}

Node* makeConst(double value) {
    Node* c = make("const");
    storeSetValue(c, 0, value);
    return c;
}

// Ports count from 1, and the wire starts at the source's first output.
bool wire(Node* from, Node* to, int port) { return connectWarts(outputWart(from, 1), inputWart(to, port)) == 1; }

void setParam(Node* block, int i, double value) { storeSetValue(block, i, value); }

void run() { goCommand(); }

QString compareWithReference(const QImage& image, const QString& name, double tolerance) {
    const QString outDir = QStringLiteral(DRAVEX_BINARY_DIR "/ui_displays_out");
    QDir().mkpath(outDir);
    // Saved before any comparison, so the drawn image can be inspected after a failure too.
    image.save(outDir + "/" + name + ".png");
    const QString refPath = QStringLiteral(DRAVEX_REFERENCE_DIR "/") + name + ".png";
    const char* write = std::getenv("DRAVEX_WRITE_REFERENCES");
    // With the variable starting with 1, the image becomes the new reference and counts as a
    // match.
    if (write && write[0] == '1') {
        image.save(refPath);
        return {};
    }
    QImage ref(refPath);
    if (ref.isNull()) return "no reference image " + refPath;
    // Both images get the same 32-bit layout, so the scan lines can be read as QRgb.
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = ref.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2, reference %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            // The largest channel difference decides: 64 still counts as equal, 65 does not, which
            // tolerates slight antialiasing differences.
            if (d > 64) ++differing;
        }
    }
    const double fraction = static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
    // With tolerance 0.01, a 100x100 image passes with 100 differing pixels and fails with 101.
    if (fraction > tolerance) return QStringLiteral("%1 of the pixels differ").arg(fraction);
    return {};
}

}  // namespace dvx::test
