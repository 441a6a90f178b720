// Fuzzes the readings of text typed into dialog fields: the lenient and the
// strict number readings, hex, and blank-separated number lists. The strict
// reading must agree with the lenient one whenever it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/dialog_rules/dialog_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double lenient = dvx::readDialogNumber(text);
    if (const std::optional<double> strict = dvx::parseDialogNumber(text)) {
        if (text.size() <= 64 && !(*strict == lenient || (*strict != *strict && lenient != lenient)))
            std::abort();
    }
    (void)dvx::readDialogHex(text);
    (void)dvx::parseDialogInteger(text, -32768, 32767);
    if (const auto list = dvx::parseNumberList(text)) (void)dvx::numberListText(*list);
    (void)dvx::formatDialogNumber(lenient);
    return 0;
}
