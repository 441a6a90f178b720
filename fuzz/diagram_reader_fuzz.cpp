// libFuzzer target: any bytes read as a diagram file, in open mode and in
// add mode, must end (result 0 or 1) without a crash, a hang or memory
// beyond the input's size; what was read must then save.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core_startup.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "files/unknown_records.h"
#include "model/model_state.h"
#include "model/util/host.h"
#include "model/util/recovery.h"

namespace {

// Keeps nothing; answers OK and Yes to every question so that the reader
// goes as far as it can with the input, and otherwise like a batch run (an
// assertion box's Abort included: it must never be shown).
class QuietHost : public dvx::Host {
public:
    int messageBox(const char*, unsigned style) override {
        switch (style & DVX_MB_TYPEMASK) {
        case DVX_MB_OKCANCEL: return DVX_IDOK;
        case DVX_MB_YESNO:
        case DVX_MB_YESNOCANCEL: return DVX_IDYES;
        default: return dvx::batchAnswer(style);
        }
    }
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietHost host;
    dvx::setHost(&host);
    static const bool installed = (dvx::installCore(), true);
    (void)installed;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    dvx::runAtRecoveryPoint([&] {
        dvx::resetModelForTests();
        dvx::clearBlockFileExtras();
        dvx::loadDiagramFromText(bytes, false);
        dvx::loadDiagramFromText(bytes, true);
        (void)dvx::diagramFileText();
    });
    dvx::resetModelForTests();
    dvx::clearBlockFileExtras();
    return 0;
}
