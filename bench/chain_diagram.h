// The chain diagram of the scale benchmarks: first-order lags
// x_k' = x_(k-1) - x_k (a summing junction and an integrator each), fed by a
// const of 1 and ending in a display, as the text of a diagram file.
#pragma once

#include <string>

namespace dvx::bench {

enum class ChainLayout {
    // Every block within a 40 x 60 cell patch near the origin (blocks lie
    // on top of each other): the model's figures without the window's.
    stacked,
    // Each block its own place, kPerRow blocks to a row 8 grid cells
    // apart, the rows 10 grid cells apart: 10^6 blocks reach far beyond
    // 16-bit coordinates in both directions.
    spread,
};

constexpr int kPerRow = 2000;

// The chain as a diagram file of `blocks` blocks (rounded to an even count):
// id 1 the const, then summing junction and integrator pairs, the display last.
inline std::string chainFile(int blocks, ChainLayout layout) {
    const int pairs = (blocks - 2) / 2;
    std::string text = "; Dravex Block Diagram Format (DBDF)\r\nPV=1.500\r\nPc=" + std::to_string(2 * pairs + 2) + "\r\n";
    text.reserve(static_cast<std::size_t>(blocks) * 48);
    auto at = [layout](int id) {
        if (layout == ChainLayout::stacked)
            return "*" + std::to_string(2 + (id % 40) * 6) + "x" + std::to_string(2 + (id / 40) % 60) + "\r\n";
        // Spread: each block its own place, kPerRow to a row (grid units).
        const int slot = id - 1;
        return "*" + std::to_string(2 + (slot % kPerRow) * 8) + "x" + std::to_string(2 + (slot / kPerRow) * 10) +
               "\r\n";
    };
    text += "N.1=\"const\"(1)" + at(1);
    for (int k = 0; k < pairs; ++k) {
        const int sum = 2 + 2 * k, x = sum + 1;
        text += "N." + std::to_string(sum) + "=\"summingJunction\"" + at(sum).substr(0, at(sum).size() - 2) + "#2,1\r\n";
        text += "N." + std::to_string(x) + "=\"integrator\"(0,0)" + at(x);
    }
    const int display = 2 + 2 * pairs;
    text += "N." + std::to_string(display) + "=\"display\"" + at(display);
    for (int k = 0; k < pairs; ++k) {
        const std::string sum = std::to_string(2 + 2 * k), x = std::to_string(3 + 2 * k);
        const std::string previous = k == 0 ? "1" : std::to_string(1 + 2 * k);
        text += "I." + sum + ".i1=" + previous + ".o1\r\n";
        text += "f" + sum + ".2.i=-\r\n";
        text += "I." + sum + ".i2=" + x + ".o1\r\n";
        text += "I." + x + ".i1=" + sum + ".o1\r\n";
    }
    text += "I." + std::to_string(display) + ".i1=" + std::to_string(display - 1) + ".o1\r\n";
    return text;
}

}  // namespace dvx::bench
