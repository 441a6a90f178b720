#include "szdd_writer.h"

#include <fstream>
#include <vector>

namespace dvx::install::testing {

std::string szddCompress(const std::string& data, char missingChar) {
    std::string out = "SZDD\x88\xf0\x27\x33";
    out += 'A';
    out += missingChar;
    uint32_t len = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((len >> (8 * i)) & 0xff);

    // The window position of data[i] is (4096 - 16 + i) mod 4096.
    size_t i = 0;
    while (i < data.size()) {
        unsigned char flags = 0;
        std::string block;
        for (int bit = 0; bit < 8 && i < data.size(); ++bit) {
            // A run of at least 4 copies of the previous byte: a reference
            // to that byte (overlapping copy), at most 18 bytes long.
            size_t run = 0;
            if (i > 0)
                while (i + run < data.size() && run < 18 && data[i + run] == data[i - 1]) ++run;
            if (run >= 3) {
                unsigned pos = static_cast<unsigned>((4096 - 16 + i - 1) % 4096);
                block += static_cast<char>(pos & 0xff);
                block += static_cast<char>(((pos >> 4) & 0xf0) | ((run - 3) & 0x0f));
                i += run;
            } else {
                flags |= static_cast<unsigned char>(1u << bit);
                block += data[i++];
            }
        }
        out += static_cast<char>(flags);
        out += block;
    }
    return out;
}

void writeSzddFile(const std::string& path, const std::string& data, char missingChar) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << szddCompress(data, missingChar);
}

}  // namespace dvx::install::testing
