/*
 * Makes and edits BGRA test images in memory: text is painted on a glyph canvas and copied out,
 * and two helpers turn or combine such images in place. The pixel arithmetic relies on four bytes
 * per pixel and rows without padding.
 */
#include "selftest/text_fixture.hpp"

#include <algorithm>
#include <cstring>

#include "text/canvas.hpp"
#include "text/painter.hpp"
#include "ui/offscreen_application.hpp"

namespace brivanta::selftest {

core::Result<image::BgraImage> render_text_fixture(const std::string& text, std::uint32_t width,
                                                   std::uint32_t height, int pixel_size,
                                                   FixtureBackground background) {
    // Text drawing needs a GUI application for its font database, also in the console program.
    ui::start_offscreen_application();
    auto canvas = text::GlyphCanvas::create(width, height, text::CanvasFormat::bgra);
    if (!canvas) return core::Error::internal("OCR 测试文字无效");
    canvas->fill(background == FixtureBackground::Opaque ? image::BgraColour{255, 255, 255, 255}
                                                         : image::BgraColour{0, 0, 0, 0});
    {
        text::FontSpec font;
        font.family = "Noto Sans CJK SC";
        font.pixel_size = pixel_size;
        text::TextPainter painter(*canvas, {0, 0, 0, 255});
        // Subtracting 40.0 moves the unsigned sizes into floating point, so a canvas narrower than
        // 40 pixels gives a negative value instead of wrapping to a huge one.
        painter.draw_in_box(text::Font(font), text, {20, 20, width - 40.0, height - 40.0},
                            text::BoxLayout::top_left_lines);
    }
    image::BgraImage out = canvas->to_image();
    // A blank canvas holds this one value in every byte. Alpha must be compared too, because black
    // text on the transparent canvas leaves the colour bytes at 0.
    const std::uint8_t fill = background == FixtureBackground::Opaque ? 255 : 0;
    const bool drew = std::any_of(out.pixels.begin(), out.pixels.end(),
                                  [fill](std::uint8_t b) { return b != fill; });
    if (!drew) return core::Error::internal("OCR 测试文字无效");
    return out;
}

void turn_180(image::BgraImage& image) {
    const std::size_t count = std::size_t{image.width} * image.height;
    // Half the pixels suffice, as each swap settles two. In a 3 by 3 image i runs from 0 to 3,
    // pairing 0 with 8 and 3 with 5, and pixel 4 stays in the middle.
    for (std::size_t i = 0; i < count / 2; ++i) {
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4 + 4),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((count - 1 - i) * 4));
    }
}

void paste_image(image::BgraImage& target, const image::BgraImage& source, std::uint32_t x,
                 std::uint32_t y) {
    // Must precede the subtractions below, which are unsigned and would wrap. After it, a source
    // 30 wide pasted at x 80 into a target 100 wide copies 20 columns.
    if (x >= target.width || y >= target.height) return;
    const std::uint32_t columns = std::min(source.width, target.width - x);
    const std::uint32_t rows = std::min(source.height, target.height - y);
    for (std::uint32_t row = 0; row < rows; ++row) {
        std::memcpy(target.pixels.data() + (std::size_t{y + row} * target.width + x) * 4,
                    source.pixels.data() + std::size_t{row} * source.width * 4,
                    std::size_t{columns} * 4);
    }
}

} // namespace brivanta::selftest
