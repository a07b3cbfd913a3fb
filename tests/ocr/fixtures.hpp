#pragma once

// Images drawn for the OCR tests: text lines, tilted and turned text, and tables with and without
// rules, all as BGRA images the size of a small screenshot.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "image/bgra_image.hpp"
#include "selftest/text_fixture.hpp"
#include "platform/process.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr::test_fixtures {

// The engine tests' environment: the process's own (whose asset mirror the install script
// filled) with one private data folder for every engine test of the process, since a process binds
// the runtime from one verified path for good and all engine tests must prepare their assets in
// the same place.
inline const core::Environment& engine_environment() {
    static const testing::TempDataDir data;
    static const core::Environment environment = [] {
        auto read = core::Environment::from_process();
        read.data_dir = data.path().string();
        return read;
    }();
    return environment;
}

// Runs a Python script (python3-onnx writes the small models the tests need); true on exit 0.
inline bool run_python(const std::filesystem::path& folder, const std::string& script,
                       std::vector<std::string> arguments) {
    const auto path = folder / "script.py";
    std::ofstream(path) << script;
    arguments.insert(arguments.begin(), path.string());
    auto process = platform::Process::spawn({"/usr/bin/python3", std::move(arguments), {}});
    if (!process) return false;
    const auto status = process->wait(std::nullopt);
    return status && *status == 0;
}

inline image::BgraImage from_qimage(const QImage& source) {
    const QImage converted = source.convertToFormat(QImage::Format_ARGB32);
    image::BgraImage out;
    out.width = static_cast<std::uint32_t>(converted.width());
    out.height = static_cast<std::uint32_t>(converted.height());
    out.pixels.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        std::memcpy(out.pixels.data() + std::size_t{y} * out.width * 4,
                    converted.constScanLine(static_cast<int>(y)), std::size_t{out.width} * 4);
    }
    return out;
}

struct PlacedText {
    int x, y;
    std::string text;
};

struct Drawing {
    int width, height;
    std::vector<PlacedText> texts;
    std::vector<QLine> rules; // drawn 2 pixels wide
    int pixel_size = 28;
};

inline QImage draw(const Drawing& drawing) {
    // The fixture renderer makes sure a GUI application exists for the fonts.
    (void)selftest::render_text_fixture("x", 8, 8, 4, selftest::FixtureBackground::Opaque);
    QImage canvas(drawing.width, drawing.height, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(drawing.pixel_size);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 2));
    for (const auto& rule : drawing.rules)
        painter.drawLine(rule);
    for (const auto& text : drawing.texts) {
        painter.drawText(QPoint(text.x, text.y + drawing.pixel_size),
                         QString::fromStdString(text.text));
    }
    return canvas;
}

inline image::BgraImage rotated(const QImage& image, double degrees) {
    QImage turned = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage canvas(turned.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter(&canvas).drawImage(0, 0, turned);
    return from_qimage(canvas);
}

// A ruled table of `rows` × `columns` cells of 180 × 50 pixels starting at (40, 40).
inline Drawing ruled_table(const std::vector<std::vector<std::string>>& cells) {
    Drawing drawing{100 + 180 * static_cast<int>(cells[0].size()),
                    100 + 50 * static_cast<int>(cells.size()),
                    {},
                    {}};
    const int right = 40 + 180 * static_cast<int>(cells[0].size()),
              bottom = 40 + 50 * static_cast<int>(cells.size());
    for (int r = 0; r <= static_cast<int>(cells.size()); ++r)
        drawing.rules.emplace_back(40, 40 + 50 * r, right, 40 + 50 * r);
    for (int c = 0; c <= static_cast<int>(cells[0].size()); ++c)
        drawing.rules.emplace_back(40 + 180 * c, 40, 40 + 180 * c, bottom);
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            drawing.texts.push_back(
                {52 + 180 * static_cast<int>(c), 48 + 50 * static_cast<int>(r), cells[r][c]});
        }
    }
    return drawing;
}

// The same cells without rules: columns 220 pixels apart, rows 56 apart.
inline Drawing aligned_table(const std::vector<std::vector<std::string>>& cells) {
    Drawing drawing{80 + 220 * static_cast<int>(cells[0].size()),
                    80 + 56 * static_cast<int>(cells.size()),
                    {},
                    {}};
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            drawing.texts.push_back(
                {40 + 220 * static_cast<int>(c), 40 + 56 * static_cast<int>(r), cells[r][c]});
        }
    }
    return drawing;
}

} // namespace brivanta::ocr::test_fixtures
