#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "image/bgra_image.hpp"
#include "selftest/qr_fixture.hpp"

// One-dimensional barcodes drawn for the tests with zxing-cpp's writer, an encoder independent of
// the reader under test. Tests that include this link zxing-cpp and the self-test fixtures.
namespace brivanta::testing {

// The bars of `text` in `format`, one entry per module (true dark).
inline std::vector<bool> bars_of(ZXing::BarcodeFormat format, const std::string& text) {
    const auto matrix = ZXing::MultiFormatWriter(format).setMargin(0).encode(text, 0, 1);
    std::vector<bool> bars(static_cast<std::size_t>(matrix.width()));
    for (int x = 0; x < matrix.width(); ++x) bars[static_cast<std::size_t>(x)] = matrix.get(x, 0);
    return bars;
}

struct Placement {
    std::uint32_t x = 0, y = 0;        // top-left of the first module
    std::uint32_t length = 0;          // lines the bars run over
    std::uint32_t module = 2;          // pixels per module
    bool vertical = false;             // bars run across columns: read on columns
    bool mirrored = false;
    selftest::Bgra dark = selftest::kBlack;
};

// Draws the bars; returns the offset just past the last module along the reading direction.
inline std::uint32_t draw_bars(image::BgraImage& image, std::vector<bool> bars, const Placement& at) {
    if (at.mirrored) std::reverse(bars.begin(), bars.end());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (!bars[i]) continue;
        const auto offset = static_cast<std::uint32_t>(i) * at.module;
        if (at.vertical) {
            selftest::fill_rect(image, at.x, at.y + offset, at.length, at.module, at.dark);
        } else {
            selftest::fill_rect(image, at.x + offset, at.y, at.module, at.length, at.dark);
        }
    }
    return static_cast<std::uint32_t>(bars.size()) * at.module;
}

}  // namespace brivanta::testing
