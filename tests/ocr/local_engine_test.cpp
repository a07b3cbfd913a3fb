/*
 * Runs whole recognition calls on pictures made in the tests and checks the text, the order of the
 * lines and the geometry that come back. The local engine takes a view of the pixels, a profile,
 * an environment and a cancel token; it refuses impossible sizes with an error, while a blank
 * picture is a success with no lines. Several layouts put text where tiles, short crops or
 * neighbouring panes could disturb it. The last tests use the system provider, which depends on
 * installed language data and gives lines without quads.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "fixtures.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/ppocr/pipeline.hpp"
#include "ocr/recognition.hpp"
#include "ocr/recognition_layout.hpp"
#include "ocr/system_ocr.hpp"
#include "selftest/text_fixture.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr {
namespace {

ppocr::BgraView view_of(const image::BgraImage& image) {
    // The view points into the image's own pixels, so the image must outlive it and must not be
    // resized meanwhile.
    return {image.pixels.data(), image.pixels.size(), image.width, image.height};
}

// GoogleTest builds a new fixture object for each test, so a token cancelled in one test does not
// reach the next; the environment is a reference to one kept elsewhere.
class LocalEngine : public ::testing::Test {
protected:
    const core::Environment& environment_ = test_fixtures::engine_environment();
    core::CancelSource token_;
};

TEST_F(LocalEngine, ReadsEnglishAndChineseLines) {
    auto fixture = selftest::render_text_fixture("Brivanta 2026\n中文测试 第二行", 800, 260, 56,
                                                 selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(fixture);
    auto result = ppocr::recognize_text_local(view_of(*fixture), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result) << result.error().message().zh;
    // The space drawn in the Chinese line is not expected back, while the one in the English line
    // is.
    EXPECT_EQ(result->text, "Brivanta 2026\n中文测试第二行");
    EXPECT_TRUE(ppocr::result_satisfies_source_contract(*result, fixture->width, fixture->height));
    // "Brivanta" and "2026" are two words; the second line has 7 characters and each is a word of
    // its own.
    ASSERT_EQ(result->words.size(), 2u + 7u);
    EXPECT_EQ(result->words[0].text, "Brivanta");
    EXPECT_LT(result->words[0].box.x, result->words[1].box.x);
}

TEST_F(LocalEngine, ReadsTiltedAndUpsideDownLines) {
    const QImage line =
        test_fixtures::draw({700, 120, {{20, 30, "Lumetra recognises 2048"}}, {}, 40});
    struct Case {
        const char* name;
        double degrees;
        bool reversed;
    };
    // Of the two, the half turn marks the line as reversed and the 6 degree tilt does not. The
    // text must come back the same either way.
    for (const Case& c : {Case{"tilted", 6.0, false}, Case{"upside down", 180.0, true}}) {
        SCOPED_TRACE(c.name);
        const image::BgraImage image = test_fixtures::rotated(line, c.degrees);
        auto result = ppocr::recognize_text_local(view_of(image), OcrProfile::Tiny, environment_, token_);
        ASSERT_TRUE(result) << result.error().message().zh;
        EXPECT_EQ(result->text, "Lumetra recognises 2048");
        ASSERT_EQ(result->lines.size(), 1u);
        EXPECT_EQ(result->lines[0].reversed, c.reversed);
        ASSERT_TRUE(result->lines[0].quad);
        EXPECT_TRUE(ppocr::result_satisfies_source_contract(*result, image.width, image.height));
        if (c.reversed) {
            // The first word of the reading lies at the right end of the line.
            EXPECT_GT(result->words.front().box.x, result->words.back().box.x);
        }
    }
}

TEST_F(LocalEngine, ReadsShortIsolatedTokensUpright) {
    // Short crops are where the orientation model calls upright text turned: "90%" read as
    // "%06", "9" as "6", "South" as "yanos".
    const std::vector<std::string> tokens = {"90%",    "9",     "6",      "987",  "South",
                                             "Ctrl+Z", "$4.99", "12%",    "68",   "Undo",
                                             "8",      "100%",  "Alt+F4", "45.5", "导出 Export"};
    test_fixtures::Drawing drawing{1200, 560, {}, {}, 26};
    // Five columns 230 apart and three rows 170 apart: token 7, "12%", lands in column 2 of row 1,
    // at x = 520 and y = 230. The gaps keep each token a line of its own, and filling row by row
    // makes the reading order equal to the list's.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        drawing.texts.push_back(
            {60 + 230 * static_cast<int>(i % 5), 60 + 170 * static_cast<int>(i / 5), tokens[i]});
    }
    const image::BgraImage image = test_fixtures::from_qimage(test_fixtures::draw(drawing));
    auto result = ppocr::recognize_text_local(view_of(image), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result) << result.error().message().zh;
    std::vector<std::string> read;
    for (const auto& line : result->lines)
        read.push_back(line.text);
    EXPECT_EQ(read, tokens);
}

TEST_F(LocalEngine, KeepsSpacesBetweenEnglishWordsInChineseLines) {
    // Inside a Chinese line the model's space between two English words loses to the blank.
    const image::BgraImage image = test_fixtures::from_qimage(
        test_fixtures::draw({900,
                             220,
                             {{30, 40, "我们在下午完 code review 成了代码审查"},
                              {30, 130, "用户可以在设 Summer Sale 置里关闭通知"}},
                             {},
                             24}));
    auto result = ppocr::recognize_text_local(view_of(image), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result) << result.error().message().zh;
    ASSERT_EQ(result->lines.size(), 2u);
    // Only the English phrase is looked for, so a misread Chinese character nearby does not fail
    // the test, but a lost space does.
    EXPECT_NE(result->lines[0].text.find("code review"), std::string::npos)
        << result->lines[0].text;
    EXPECT_NE(result->lines[1].text.find("Summer Sale"), std::string::npos)
        << result->lines[1].text;
    EXPECT_TRUE(ppocr::result_satisfies_source_contract(*result, image.width, image.height));
}

TEST_F(LocalEngine, CopiesSideBySidePanesWithoutInterleavingThem) {
    // A settings sidebar beside its page: the lines keep the detector's order by height, which
    // alternates between the panes; the copy reads the sidebar and then the page.
    const std::vector<std::string> sidebar = {"General", "Display", "Network", "Privacy"};
    const std::vector<std::string> page = {
        "Screen brightness follows the time of day", "Night light warms colours after sunset",
        "Scale text and apps to 125 percent", "Show the battery level in the panel",
        "Restart the display service now"};
    test_fixtures::Drawing drawing{1100, 300, {}, {}, 22};
    for (std::size_t i = 0; i < sidebar.size(); ++i)
        drawing.texts.push_back({30, 24 + 66 * static_cast<int>(i), sidebar[i]});
    for (std::size_t i = 0; i < page.size(); ++i)
        drawing.texts.push_back({360, 40 + 48 * static_cast<int>(i), page[i]});
    const image::BgraImage image = test_fixtures::from_qimage(test_fixtures::draw(drawing));
    auto result = ppocr::recognize_text_local(view_of(image), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result) << result.error().message().zh;
    // "General" is drawn at 24, the page's first line at 40, its second at 88 and "Display" at 90,
    // so by height the panes mix. A line too few or too many would spoil the index below.
    ASSERT_EQ(result->lines.size(), sidebar.size() + page.size()) << result->text;
    // The lines themselves alternate between the panes.
    EXPECT_EQ(result->lines[1].text, page[0]);
    const auto layout = build_ocr_text_layout(*result);
    const auto copy = clipboard_text_for_ocr_range(layout, 0, layout.text.size());
    ASSERT_TRUE(copy);
    // The search position carries on from the sidebar loop into the page loop. Each text must
    // therefore start after the end of the one before, and the page's first line after "Privacy".
    std::size_t at = 0;
    for (const auto& text : sidebar) {
        const auto found = copy->find(text, at);
        ASSERT_NE(found, std::string::npos) << text << " in " << *copy;
        at = found + text.size();
    }
    for (const auto& text : page) {
        const auto found = copy->find(text, at);
        ASSERT_NE(found, std::string::npos) << text << " in " << *copy;
        at = found + text.size();
    }
}

TEST_F(LocalEngine, ReadsLinesAcrossTheSeamsOfDetectionRows) {
    // 640 × 1400 detects in rows of tiles whose own rows meet every 160 input rows; lines sit on
    // and around the seam at row 480, and at the top and bottom edges.
    const std::vector<std::pair<int, std::string>> lines = {{8, "Top edge 2026"},
                                                            {436, "Above the seam"},
                                                            {468, "Across the seam 42"},
                                                            {506, "Below the seam"},
                                                            {1360, "Bottom edge 7"}};
    test_fixtures::Drawing drawing{640, 1400, {}, {}, 26};
    for (const auto& [y, text] : lines)
        drawing.texts.push_back({40, y, text});
    const image::BgraImage image = test_fixtures::from_qimage(test_fixtures::draw(drawing));
    auto result = ppocr::recognize_text_local(view_of(image), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result) << result.error().message().zh;
    std::vector<std::string> read, want;
    for (const auto& line : result->lines)
        read.push_back(line.text);
    for (const auto& [y, text] : lines)
        want.push_back(text);
    // Comparing whole lists also catches a line that a seam drops, splits in two or reads twice.
    EXPECT_EQ(read, want);
    EXPECT_TRUE(ppocr::result_satisfies_source_contract(*result, image.width, image.height));
}

TEST_F(LocalEngine, ReadsLinesAcrossTheSeamsOfDetectionColumns) {
    // Code on a dark theme, 1920 pixels wide, detects in two columns of tiles that meet at
    // column 960, right through its lines: each line's last word ("1;") starts 0, 8 or 16
    // pixels right of the seam. With one 32-cell block of context the seam cut that word off
    // its line or lost it.
    (void)selftest::render_text_fixture("x", 8, 8, 4, selftest::FixtureBackground::Opaque);
    // A QFont needs an existing QGuiApplication, so whatever sets one up must come before this
    // line.
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(22);
    const QFontMetrics metrics(font);
    QImage canvas(1920, 400, QImage::Format_ARGB32);
    canvas.fill(QColor(0x1e, 0x1e, 0x1e));
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(QColor(0xd4, 0xd4, 0xd4));
    const std::vector<std::string> heads = {"    return total > 10 ? 0 : ", "        total += v * 2; // ",
                                            "    std::vector<int> values{1, 2, ", "    for (int v : values) "};
    std::vector<std::string> want;
    for (int group = 0; group < 3; ++group) {
        for (std::size_t i = 0; i < heads.size(); ++i) {
            const QString head = QString::fromStdString(heads[i]);
            // The head's advance is subtracted so that "1;" begins at x = 960, 968 or 976 in the
            // three groups. drawText takes a baseline, so the ascent is added to the wanted top:
            // 20, 50, 80 and 110 in the first group, 130 more in each next one.
            painter.drawText(QPoint(960 + 8 * group - metrics.horizontalAdvance(head),
                                    20 + 30 * static_cast<int>(i) + 130 * group + metrics.ascent()),
                             head + "1;");
            // simplified() trims the ends and folds runs of spaces into one, so the indentation
            // drawn is not expected in the text read.
            want.push_back(QString(head + "1;").simplified().toStdString());
        }
    }
    painter.end();
    const image::BgraImage image = test_fixtures::from_qimage(canvas);
    auto result = ppocr::recognize_text_local(view_of(image), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result) << result.error().message().zh;
    ASSERT_EQ(result->lines.size(), want.size()) << result->text;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The recogniser reads a lone "1" of this font as "l" now and then, seams or none.
        std::string line = result->lines[i].text;
        // Both sides get the same change, so "values" becomes "va1ues" in each. A mix-up of l and
        // 1 anywhere in a line therefore goes unnoticed; other differences still fail.
        std::replace(line.begin(), line.end(), 'l', '1');
        std::string expected = want[i];
        std::replace(expected.begin(), expected.end(), 'l', '1');
        EXPECT_EQ(line, expected);
    }
}

TEST_F(LocalEngine, BlankImageGivesAnEmptyResult) {
    image::BgraImage blank{std::vector<std::uint8_t>(300 * 200 * 4, 255), 0, 300, 200};
    auto result = ppocr::recognize_text_local(view_of(blank), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->lines.empty());
    EXPECT_TRUE(result->text.empty());
}

TEST_F(LocalEngine, RefusesBadImagesBeforeLoadingAnything) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::size_t bytes;
        const char* message;
    };
    // 100 × 100 × 4 needs 40,000 bytes. Zero width agrees with its 0 bytes and is still refused.
    // The last case has a buffer of the right length, 128,016,000 bytes for 32,004,000 pixels, so
    // that the budget is what refuses it.
    const Case cases[] = {
        {"one byte short", 100, 100, 39'999, "OCR 图像尺寸与 BGRA 数据不一致"},
        {"zero width", 0, 100, 0, "OCR 图像尺寸与 BGRA 数据不一致"},
        // 2^62 pixels: four bytes each would wrap to a length of 0.
        {"2^62 pixels", 1u << 31, 1u << 31, 0, "OCR 图像尺寸与 BGRA 数据不一致"},
        {"over budget", 8001, 4000, std::size_t{8001} * 4000 * 4,
         "OCR 图像超过工作区预算，请缩小识别范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> pixels(c.bytes, 0);
        const auto result = ppocr::recognize_text_local(
            {pixels.data(), pixels.size(), c.width, c.height}, OcrProfile::Tiny, environment_, token_);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, c.message);
    }
}

TEST_F(LocalEngine, CancelledTokenEndsTheCall) {
    auto fixture = selftest::render_text_fixture("Brivanta", 400, 120, 56,
                                                 selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(fixture);
    token_.cancel_and_drop();
    // This goes through the entry that takes a provider, so cancellation is seen to pass from
    // there to the caller as a cancelled error, not as an empty result.
    const auto result = recognize_text(*fixture, OcrProvider::Ppocr, OcrProfile::Tiny, environment_, token_);
    ASSERT_FALSE(result);
    EXPECT_TRUE(core::is_cancelled_error(result.error()));
}

TEST_F(LocalEngine, DetectionOnlyBoxesAreTighter) {
    auto fixture = selftest::render_text_fixture("Brivanta 2026", 800, 160, 56,
                                                 selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(fixture);
    const auto regions = detect_text(*fixture, OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(regions);
    ASSERT_GE(regions->size(), 1u);
    auto result = ppocr::recognize_text_local(view_of(*fixture), OcrProfile::Tiny, environment_, token_);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->lines[0].box);
    // The detector's first region may be at most 2 pixels higher than the box that recognition
    // gives the first line.
    EXPECT_LE((*regions)[0].height, result->lines[0].box->height + 2);
}

TEST(SystemOcr, ReadsEnglishWithTheInstalledLanguageData) {
    auto fixture = selftest::render_text_fixture("Brivanta 2026", 800, 160, 56,
                                                 selftest::FixtureBackground::Transparent);
    ASSERT_TRUE(fixture);
    core::CancelSource token;
    // An empty environment is enough for this provider. Just the digits are looked for, so the
    // exact reading of the name does not matter.
    const auto result = recognize_text(*fixture, OcrProvider::Windows, OcrProfile::Tiny, {}, token);
    ASSERT_TRUE(result) << result.error().message().zh;
    EXPECT_NE(result->text.find("2026"), std::string::npos);
    ASSERT_FALSE(result->lines.empty());
    EXPECT_FALSE(result->lines[0].quad);
    EXPECT_EQ(result->words.size(), result->boxes.size());
}

TEST(SystemOcr, WithoutLanguageDataGivesTheLanguagePackMessage) {
    testing::TempDataDir empty;
    const char* previous = std::getenv("TESSDATA_PREFIX");
    // A later setenv may overwrite the memory getenv points to, so the old value is copied first;
    // an empty optional records that the variable was not set.
    const std::optional<std::string> saved =
        previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TESSDATA_PREFIX", empty.path().c_str(), 1);
    auto fixture = selftest::render_text_fixture("Brivanta", 400, 120, 56,
                                                 selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(fixture);
    const auto result = recognize_with_windows_ocr(*fixture);
    // Restored before the result is checked: a failing ASSERT leaves the test at once, and later
    // tests in the process would still look in the empty directory. A variable that was unset is
    // removed again, not set to an empty string.
    if (saved) {
        ::setenv("TESSDATA_PREFIX", saved->c_str(), 1);
    } else {
        ::unsetenv("TESSDATA_PREFIX");
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(
        result.error().message().en,
        "No Windows OCR language pack is installed; install Chinese or English recognition in "
        "the system language settings");
}

} // namespace
} // namespace brivanta::ocr
