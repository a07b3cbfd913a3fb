/*
 * Drives run_ocr_command with argument lists and checks the JSON document or the error that comes
 * back. The tests that need a picture render or draw one, store it in the fixture's temporary
 * directory, pass its path to the command and parse the returned string. Refused argument
 * combinations are checked without the fixture, and the first test calls the JSON writer directly
 * on a result built by hand. Documents are parsed as ordered_json, so member order can be checked
 * as well as content.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "cli_heavy/ocr_commands.hpp"
#include "core/json/writer.hpp"
#include "fixtures.hpp"
#include "image/png/save.hpp"
#include "ocr/recognition.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli_heavy {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The views point into the strings of arguments, which is taken by value and so stays alive until
// the command has returned. The result owns its string, so nothing refers to the arguments
// afterwards.
core::Result<std::string> run(std::vector<std::string> arguments) {
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return run_ocr_command(views, ocr::test_fixtures::engine_environment());
}

// Neither engine reports a lone bullet glyph as a line of its own, so the filter's members are
// shown on a result made by hand: a paragraph, a bullet far to its right, and a key column.
TEST(OcrResultJson, FilterListsTheLinesItLeavesOut) {
    const auto line = [](std::string text, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                         std::uint32_t height) {
        ocr::OcrLine made;
        made.text = std::move(text);
        made.box = ocr::OcrBox{x, y, width, height};
        return made;
    };
    ocr::OcrResult result;
    // The paragraph spans x 40 to 340, so the bullet at x 540 starts 200 pixels past its right
    // edge, level with the second line. Q, A and Z share x 800 and follow at steps of 50 pixels,
    // which makes them a column. The indices in the expected filter lists are positions in this
    // list: 3 is the bullet, 4 to 6 the column.
    result.lines = {line("The quick brown fox", 40, 40, 300, 20),
                    line("jumps over the dog", 40, 70, 300, 20),
                    line("and keeps on going", 40, 100, 300, 20),
                    line("\u25CF", 540, 70, 12, 12),
                    line("Q", 800, 40, 40, 40),
                    line("A", 800, 90, 40, 40),
                    line("Z", 800, 140, 40, 40)};
    result.text = ocr::join_line_texts(result.lines);
    core::json::Writer out;
    // write_ocr_result_json adds members to an object that is already open, so the caller has to
    // begin and end it.
    out.begin_object();
    write_ocr_result_json(out, result, "ocr", ocr::OcrProvider::Ppocr);
    out.end_object();
    const json document = json::parse(out.take());
    // The dump is compared as a string, so a change in the order of members or entries fails too.
    // The two lists differ: the key column is in lines but not in baseline_lines.
    EXPECT_EQ(document["filter"].dump(),
              R"({"algorithm":"contextual-symbol-v2","enabled_by_default":false,)"
              R"("lines":[{"index":3,"reason":"isolated-small-graphic"},)"
              R"({"index":4,"reason":"detached-graphic-column"},)"
              R"({"index":5,"reason":"detached-graphic-column"},)"
              R"({"index":6,"reason":"detached-graphic-column"}],)"
              R"("baseline_lines":[{"index":3,"reason":"isolated-small-graphic"}]})");
    // Being listed by the filter removes nothing; the seven lines are still in the document.
    EXPECT_EQ(document["lines"].size(), 7u);
}

// The test creates none of the pictures named here, so getting the grammar message and not a
// failure to open a file shows that the arguments are judged first.
TEST(OcrCommandGrammar, RefusesBadCombinationsBeforeReadingAnything) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Several rows also fix which message wins. A second provider spelled "Windows" is reported as
    // a bad value, not as a repeat, while a valid second value is a repeat. A missing path is
    // reported before the clash of two entry options, and a bad layout value before the missing
    // entry option. Values are matched exactly: neither the capital W nor the leading space in "
    // auto" is forgiven.
    const Case cases[] = {
        {{"--ocr-provider", "windows"},
         "--ocr-provider、--ocr-profile 或 --ocr-layout 请同时指定 OCR 入口"},
        {{"--ocr-file", "a.png", "--table-file", "b.png"},
         "OCR 文件、检测文件、表格文件和 OCR 自测请分别运行"},
        {{"--ocr-file", "a.png", "--table-file"}, "OCR 参数缺少图片路径：--table-file"},
        {{"--ocr-profile", "small", "--ocr-self-test"},
         "--ocr-profile 仅支持 --ocr-file、--detect-text-file 或 --table-file，不支持自测"},
        {{"--ocr-layout", "auto", "--table-file", "t.png"}, "--ocr-layout 仅支持 --ocr-file"},
        {{"--detect-text-file", "a.png", "--ocr-provider", "windows"},
         "独立文字检测、表格识别和 --ocr-self-test-ppocr 仅使用 ppocr 提供者"},
        {{"--ocr-self-test-ppocr", "--ocr-provider", "windows"},
         "独立文字检测、表格识别和 --ocr-self-test-ppocr 仅使用 ppocr 提供者"},
        {{"--ocr-provider", "ppocr", "--ocr-provider", "Windows"},
         "--ocr-provider：OCR 提供者须为 ppocr 或 windows"},
        {{"--ocr-provider", "ppocr", "--ocr-provider", "windows"}, "--ocr-provider 不能重复指定"},
        {{"--ocr-layout", " auto"}, "--ocr-layout：OCR 复制排版须为 original 或 auto"},
        {{"--ocr-profile", "large", "--ocr-file", "a.png"}, "--ocr-profile：OCR 模型须为 tiny 或 small"},
        {{"--ocr-profile"}, "--ocr-profile 缺少值"},
        {{"--ocr-profile", "small", "--ocr-provider", "windows", "--ocr-file", "a.png"},
         "--ocr-profile 仅支持 ppocr 提供者，Windows 模式不能指定模型"},
        {{"--ocr-file", "a.png", "--verbose"}, "OCR 文件／自测入口不支持参数：--verbose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = run(c.arguments);
        // This has to stop the test when a combination is accepted, because there would be no
        // error to read on the next line.
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, c.message);
    }
}

// GoogleTest builds a new fixture object for each test, so file names may repeat between tests
// without clashing.
class OcrCommands : public ::testing::Test {
protected:
    // Returns the path as a string for the argument list. The check is EXPECT because the ASSERT
    // macros can't be used in a function that returns a value; a failed save is therefore recorded
    // and the test goes on.
    std::string save(const image::BgraImage& image, const std::string& name) {
        const fs::path path = files_.path() / name;
        EXPECT_TRUE(image::save_png_file(image.width, image.height, image.pixels, path));
        return path.string();
    }

    testing::TempDataDir files_;
};

TEST_F(OcrCommands, FileOcrWritesTheDocument) {
    const auto image =
        selftest::render_text_fixture("中文 English 2026", 900, 160, 56, selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(image);
    const auto line = run({"--ocr-file", save(*image, "text.png")});
    ASSERT_TRUE(line) << line.error().message().zh;
    const json document = json::parse(*line);
    EXPECT_EQ(document["kind"], "ocr");
    EXPECT_EQ(document["provider"], "ppocr");
    EXPECT_EQ(document["text"], "中文 English 2026");
    // No --ocr-profile was passed, so this is the default profile.
    EXPECT_EQ(document["profile"], "tiny");
    EXPECT_EQ(document["regions"].size(), document["words"].size());
    EXPECT_EQ(document["lines"][0]["horizontal_direction"], "ltr");
    EXPECT_EQ(document["lines"][0]["geometry"]["reading_direction"], "ltr");
    EXPECT_EQ(document["lines"][0]["geometry"]["quad"].size(), 4u);
    // Holds only because ordered_json keeps the written order; the default json type would sort
    // the keys.
    EXPECT_EQ(document.items().begin().key(), "kind");
    // With nothing filtered, both lists are still written, as empty arrays.
    EXPECT_EQ(document["filter"]["lines"], json::array());
    EXPECT_EQ(document["filter"]["baseline_lines"], json::array());

    const auto with_layout =
        run({"--ocr-layout", "original", "--ocr-file", save(*image, "text.png")});
    ASSERT_TRUE(with_layout);
    const json copied = json::parse(*with_layout);
    EXPECT_EQ(copied["copy"]["mode"], "original");
    // In original mode the copied text equals the recognised text, and its first span is marked
    // verbatim.
    EXPECT_EQ(copied["copy"]["text"], copied["text"]);
    EXPECT_EQ(copied["copy"]["spans"][0]["kind"], "verbatim");
    EXPECT_EQ(std::prev(copied.end()).key(), "copy");

    const auto windows = run({"--ocr-file", save(*image, "text.png"), "--ocr-provider", "windows"});
    ASSERT_TRUE(windows) << windows.error().message().zh;
    const json system = json::parse(*windows);
    // The windows provider leaves the profile member out altogether, while a word's geometry stays
    // present as null.
    EXPECT_FALSE(system.contains("profile"));
    EXPECT_TRUE(system["words"][0]["geometry"].is_null());
}

TEST_F(OcrCommands, ScreenshotWithMixedTiltedAndTurnedLines) {
    namespace tf = ocr::test_fixtures;
    QImage canvas(1000, 560, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The inner scope destroys the painter, which ends painting before the canvas is converted
        // below.
        QPainter painter(&canvas);
        painter.drawImage(0, 0, tf::draw({1000, 90, {{30, 20, "中文识别测试"}}, {}, 40}));
        painter.drawImage(0, 100, tf::draw({1000, 90, {{30, 20, "English line 42"}}, {}, 40}));
        // Turning a 700 by 90 strip by 5 degrees grows its bounding image to about 705 by 151, so
        // drawn at y 200 it ends near 351, clear of the last strip at 440.
        const QImage tilted = tf::draw({700, 90, {{30, 20, "Tilted words here"}}, {}, 40})
                                  .transformed(QTransform().rotate(5), Qt::SmoothTransformation);
        painter.drawImage(0, 200, tilted);
        const QImage turned = tf::draw({700, 90, {{30, 20, "Upside down 2026"}}, {}, 40})
                                  .transformed(QTransform().rotate(180));
        painter.drawImage(0, 440, turned);
    }
    const auto image = tf::from_qimage(canvas);
    const auto line = run({"--ocr-file", save(image, "screen.png")});
    ASSERT_TRUE(line) << line.error().message().zh;
    const json document = json::parse(*line);
    std::vector<std::string> texts;
    for (const auto& l : document["lines"])
        texts.push_back(l["text"]);
    // The order matters too: lines are expected from top to bottom, with the tilted and the turned
    // ones in their places.
    EXPECT_EQ(texts, (std::vector<std::string>{"中文识别测试", "English line 42",
                                               "Tilted words here", "Upside down 2026"}));
    // The line turned by 180 degrees keeps its text but runs from right to left in the image.
    EXPECT_EQ(document["lines"][3]["horizontal_direction"], "rtl");
}

TEST_F(OcrCommands, DetectionWritesRegions) {
    const auto image =
        selftest::render_text_fixture("one\ntwo", 400, 200, 48, selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(image);
    const auto line =
        run({"--detect-text-file", save(*image, "detect.png"), "--ocr-profile", "small"});
    ASSERT_TRUE(line) << line.error().message().zh;
    const json document = json::parse(*line);
    EXPECT_EQ(document["kind"], "text_detection");
    EXPECT_EQ(document["regions"].size(), 2u);
    EXPECT_EQ(document["profile"], "small");
}

TEST_F(OcrCommands, TableFileWritesCellsWithSpans) {
    const auto image = ocr::test_fixtures::from_qimage(ocr::test_fixtures::draw(
        ocr::test_fixtures::ruled_table({{"Item", "Qty"}, {"Tea", "4"}, {"Milk", "2"}})));
    const auto line = run({"--table-file", save(image, "table.png")});
    ASSERT_TRUE(line) << line.error().message().zh;
    const json document = json::parse(*line);
    EXPECT_EQ(document["kind"], "table");
    // No structure model ran; the rules of the image made the table.
    EXPECT_TRUE(document["model"].is_null());
    EXPECT_EQ(document["source"], "lines");
    EXPECT_EQ(document["rows"], 3);
    EXPECT_EQ(document["columns"], 2);
    // Cells are stored row by row, so with two columns index 2 is the first cell of the second
    // row.
    EXPECT_EQ(document["cells"][2]["text"], "Tea");
    EXPECT_EQ(document["cells"][2]["rowspan"], 1);
    // Tabs separate columns and CRLF separates rows, with no line break after the last row.
    EXPECT_EQ(document["tsv"], "Item\tQty\r\nTea\t4\r\nMilk\t2");
    EXPECT_TRUE(document["warning"].is_string());
}

TEST_F(OcrCommands, FilesOfAnyDecodedFormatAndBadFiles) {
    const auto image =
        selftest::render_text_fixture("text", 200, 80, 40, selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(image);
    const std::string path = save(*image, "cut.png");
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream is destroyed at the end of this statement, so the halved file is
    // flushed and closed before the command opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    const auto truncated = run({"--ocr-file", path});
    ASSERT_FALSE(truncated);
    EXPECT_NE(truncated.error().message().en.find("cut.png"), std::string::npos);

    // The decode path refuses more than 32,000,000 pixels before OCR sees the image.
    const image::BgraImage huge{std::vector<std::uint8_t>(std::size_t{8001} * 4000 * 4, 255), 0,
                                8001, 4000};
    // 8001 x 4000 is 32,004,000 pixels, only 4,000 over the limit.
    const auto over = run({"--ocr-file", save(huge, "huge.png")});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().en, "Can't open image huge.png: Image exceeds the 32-megapixel limit");

    // Every format of the decode path reaches OCR, here a raw netpbm file.
    const auto pnm_path = files_.path() / "text.ppm";
    {
        std::ofstream out(pnm_path, std::ios::binary);
        out << "P6\n" << image->width << ' ' << image->height << "\n255\n";
        // Pixels are stored as B, G, R, A while P6 wants R, G, B, so bytes i+2, i+1 and i are
        // written in that order and alpha is skipped.
        for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
            out.put(static_cast<char>(image->pixels[i + 2])).put(static_cast<char>(image->pixels[i + 1]));
            out.put(static_cast<char>(image->pixels[i]));
        }
    }
    const auto from_pnm = run({"--ocr-file", pnm_path.string()});
    ASSERT_TRUE(from_pnm) << from_pnm.error().message().zh;
    EXPECT_EQ(json::parse(*from_pnm)["text"], "text");
}

} // namespace
} // namespace brivanta::cli_heavy
