// libFuzzer target: the info file beside a recovery copy (diagram name,
// time written, the file's modification time, one a line). A text without
// a name is refused; an accepted one gives a one-line name.
// Run: scripts/fuzz.sh fuzz_recovery_info fuzz/corpus/fuzz_recovery_info -- -max_len=4096
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/recovery_copies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    dvx::RecoveryCopy copy;
    if (dvx::parseRecoveryInfo(text, copy)) {
        if (copy.diagramName.empty() || copy.diagramName.find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
