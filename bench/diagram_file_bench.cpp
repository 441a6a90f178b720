// Saving and loading diagrams of 7,500, 15,000 and 30,000 blocks: blocks
// per second both ways and bytes per block. Loading must scale linearly:
// the per-block time of the largest diagram is printed as a ratio to the
// smallest one's.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/core_startup.h"
#include "files/diagram_font.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "files/unknown_records.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/util/host.h"

namespace {

// Answers every request at once without a user interface, so no dialog or redraw adds to the
// timings. Messages are dropped, which leaves the check in main as the only sign of a failed load.
class QuietHost : public dvx::Host {
public:
    int messageBox(const char*, unsigned) override { return DVX_IDOK; }
    void statusNote(const char*) override {}
    void invalidateStatusField(int) override {}
    void invalidateBlock(dvx::Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return false; }
    void beep() override {}
    dvx::ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return {}; }
};

// A chain of gain blocks fed by a sinusoid, every block wired.
void buildChain(int n) {
    // The sinusoid counts as one of the n blocks, so the loop adds n - 1 gains; main compares
    // blockCount() with n after loading.
    dvx::resetModelForTests();
    const dvx::BlockType* gain = dvx::findBlockType("gain");
    dvx::Node* prev = dvx::createBlockOfType(dvx::findBlockType("sinusoid"), 0, 0);
    for (int i = 1; i < n; ++i) {
        // Blocks go 100 to a row and 60 rows deep: i = 250 lands in column 50 of row 2. From i =
        // 6,000 on the positions repeat, so larger diagrams have blocks on top of each other.
        dvx::Node* b = dvx::createBlockOfType(gain, (i % 100) * 12 * dvx::gridCellWidth(),
                                              (i / 100 % 60) * 4 * dvx::gridCellHeight());
        // No two gains hold the same value: i = 250 gets 1.25.
        b->params[1] = 1.0 + i * 1e-3;
        dvx::connectWarts(static_cast<dvx::Wart*>(prev->outputs.items[0]),
                          static_cast<dvx::Wart*>(b->inputs.items[0]));
        prev = b;
    }
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
    dvx::installCore();
    // Static, so the pointer given to setHost stays valid until the program exits.
    static QuietHost host;
    dvx::setHost(&host);
    double firstLoadPerBlock = 0;
    // The smallest size must come first, since it sets the baseline for the ratios.
    for (int n : {7500, 15000, 30000}) {
        buildChain(n);
        auto t0 = std::chrono::steady_clock::now();
        const std::string text = dvx::diagramFileText();
        auto t1 = std::chrono::steady_clock::now();
        // Emptying the model falls between the two timed spans and counts for neither. It also
        // ensures that the block count checked below comes from the load alone.
        dvx::resetModelForTests();
        dvx::clearBlockFileExtras();
        auto t2 = std::chrono::steady_clock::now();
        int ok = dvx::loadDiagramFromText(text, false);
        auto t3 = std::chrono::steady_clock::now();
        const double save = seconds(t1 - t0), load = seconds(t3 - t2);
        const double loadPerBlock = load / n;
        // Zero means no baseline yet, so the first line prints x1.00. If 7,500 blocks load in
        // 0.015 s (2 us each) and 30,000 in 0.09 s (3 us each), the last line shows x1.50; linear
        // loading stays near 1.
        if (firstLoadPerBlock == 0) firstLoadPerBlock = loadPerBlock;
        std::printf("%6d blocks: save %10.0f blocks/s, load %10.0f blocks/s, %5.1f bytes/block, "
                    "load time per block x%.2f of the 7,500-block diagram%s\n",
                    n, n / save, n / load, double(text.size()) / n, loadPerBlock / firstLoadPerBlock,
                    ok == 1 && dvx::blockCount() == n ? "" : "  (LOAD FAILED)");
    }
    dvx::resetModelForTests();
    return 0;
}
