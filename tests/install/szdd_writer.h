// A small writer of SZDD compressed files for test fixtures: the header
// ("SZDD" magic, method 'A', the missing last character of the name, the
// expanded length), then LZSS blocks whose flag byte marks literal bytes and
// back references into the 4096-byte window. Runs of a repeated byte are
// coded as references so that the decoder's window arithmetic is exercised.
#pragma once

#include <cstdint>
#include <string>

namespace dvx::install::testing {

std::string szddCompress(const std::string& data, char missingChar);

// Writes `data` compressed to `path`.
void writeSzddFile(const std::string& path, const std::string& data, char missingChar);

}  // namespace dvx::install::testing
