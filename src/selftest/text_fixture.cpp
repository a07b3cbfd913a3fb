#include "selftest/text_fixture.hpp"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>

#include "ui/offscreen_application.hpp"

namespace brivanta::selftest {

core::Result<image::BgraImage> render_text_fixture(const std::string& text, std::uint32_t width,
                                                   std::uint32_t height, int pixel_size,
                                                   FixtureBackground background) {
    // Text drawing needs a GUI application for its font database, also in the console program.
    ui::start_offscreen_application();
    QImage canvas(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    canvas.fill(background == FixtureBackground::Opaque ? QColor(255, 255, 255, 255)
                                                        : QColor(0, 0, 0, 0));
    {
        QPainter painter(&canvas);
        QFont font("Noto Sans CJK SC");
        font.setPixelSize(pixel_size);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(QRectF(20, 20, width - 40.0, height - 40.0), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    image::BgraImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t{width} * height * 4);
    // Format_ARGB32 (straight alpha) lies in memory as B, G, R, A on little-endian machines.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(out.pixels.data() + std::size_t{y} * width * 4,
                    canvas.constScanLine(static_cast<int>(y)), std::size_t{width} * 4);
    }
    const std::uint8_t fill = background == FixtureBackground::Opaque ? 255 : 0;
    const bool drew = std::any_of(out.pixels.begin(), out.pixels.end(),
                                  [fill](std::uint8_t b) { return b != fill; });
    if (!drew) return core::Error::internal("OCR 测试文字无效");
    return out;
}

void turn_180(image::BgraImage& image) {
    const std::size_t count = std::size_t{image.width} * image.height;
    for (std::size_t i = 0; i < count / 2; ++i) {
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(i * 4 + 4),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((count - 1 - i) * 4));
    }
}

void paste_image(image::BgraImage& target, const image::BgraImage& source, std::uint32_t x,
                 std::uint32_t y) {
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
