#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "fixtures.hpp"
#include "ocr/recognition.hpp"

namespace brivanta::ocr {
namespace {

// An `ls -l` listing as a terminal shows it: black on white, one monospaced font, rows as close
// as the font's own line height.
image::BgraImage terminal_listing(const std::vector<std::string>& rows, int pixel_size) {
    (void)selftest::render_text_fixture("x", 8, 8, 4, selftest::FixtureBackground::Opaque);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(pixel_size);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics metrics(font);
    QImage canvas(metrics.horizontalAdvance(QString(60, 'x')) + 20,
                  metrics.height() * static_cast<int>(rows.size()) + 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        painter.drawText(QPoint(4, 10 + metrics.height() * static_cast<int>(r) + metrics.ascent()),
                         QString::fromStdString(rows[r]));
    }
    painter.end();
    return test_fixtures::from_qimage(canvas);
}

// The detector cuts each row at its column gaps and pads its boxes unevenly: a short word's box
// takes more pixels a character than a long one's, and a one-character piece's box reaches over
// its neighbour. Measured by where the recogniser read the characters, the pieces of a row are
// of one font, and each row is one line (at 12 pixels "-rw-r--r--" stood apart from the rest of
// its row, at 13 "root" did).
TEST(TerminalListing, EachRowOfALongListingIsOneLine) {
    const std::vector<std::string> rows = {
        "drwxr-xr-x 2 root root  4096 Dec 27 22:14 bench",
        "-rw-r--r-- 1 root root 12842 Dec 27 22:14 README.md",
        "-rw-r--r-- 1 root root  2231 Dec 27 22:14 notes.txt",
        "-rw-r--r-- 1 root root   741 Dec 27 22:14 CMakeLists.txt",
        "drwxr-xr-x 5 root root  4096 Dec 27 22:14 src",
        "-rw-r--r-- 1 root root  1067 Dec 27 22:14 LICENSE",
        "-rw-r--r-- 1 root root  3040 May 25  2023 adduser.conf",
        "-rw-r--r-- 1 root root  1994 Apr 18  2025 bash.bashrc",
    };
    const core::CancelSource token;
    for (const int pixel_size : {12, 13}) {
        SCOPED_TRACE(pixel_size);
        auto result = recognize_text(terminal_listing(rows, pixel_size), OcrProvider::Ppocr, OcrProfile::Tiny,
                                     test_fixtures::engine_environment(), token);
        ASSERT_TRUE(result) << result.error().message().zh;
        ASSERT_EQ(result->lines.size(), rows.size()) << result->text;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string& line = result->lines[r].text;
            EXPECT_EQ(line.substr(0, 1), rows[r].substr(0, 1)) << line;
            EXPECT_NE(line.find(" root root "), std::string::npos) << line;
            EXPECT_TRUE(line.ends_with(rows[r].substr(rows[r].rfind(' ')))) << line;
        }
    }
}

} // namespace
} // namespace brivanta::ocr
