/*
 * Runs a separate helper program that reads a JSON document and a source PNG and writes the
 * painted result at single and double size. The test writes both inputs to a temporary directory,
 * starts the helper with the paths, then loads the two outputs and compares chosen pixels. A
 * second run with an unknown tool checks the failing exit code.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "platform/process.hpp"
#include "render/raster.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::render {
namespace {

int run_peer(const std::vector<std::string>& arguments) {
    auto process = platform::Process::spawn({testing::test_peer_path("render_document"), arguments, {}});
    EXPECT_TRUE(process.has_value());
    // The expectations above and below only record a failure, because a fatal assertion cannot be
    // used in a function that returns a value. The explicit -1 keeps the process from being used
    // when it did not start.
    if (!process) return -1;
    const auto code = process->wait(60'000);
    EXPECT_TRUE(code.has_value() && code->has_value());
    // Waiting can fail, and it can also succeed without an exit code, so both layers are checked
    // before the value is read. The fallback -1 matches neither of the codes the test expects.
    return code && *code ? **code : -1;
}

TEST(RenderDocument, PaintsAtOneAndTwoTimes) {
    testing::TempDataDir dir;
    render::BgraImage source = render::new_bgra_image({0, 0, 120, 80});
    for (std::size_t i = 0; i < source.pixels.size(); i += 4) {
        source.pixels[i] = source.pixels[i + 1] = source.pixels[i + 2] = 200;
        source.pixels[i + 3] = 255;
    }
    ASSERT_TRUE(image::save_owned_image_to_path(source, dir.path() / "source.png").has_value());
    // The stream is a temporary destroyed at the end of this statement, which flushes and closes
    // the file before the helper opens it.
    std::ofstream(dir.path() / "document.json") << R"({"objects": [
        {"tool": "rectangle", "points": [[10, 10], [50, 40]], "color": 16711680, "width": 4, "filled": true},
        {"tool": "mosaic", "points": [[60, 10], [100, 50]], "blockSize": 8},
        {"tool": "arrow", "points": [[5, 70], [110, 60]], "color": 255, "width": 3},
        {"tool": "spotlight", "points": [[0, 0], [60, 50]], "opacity": 0.5, "width": 0}]})";
    const auto out1 = dir.path() / "out-1x.png", out2 = dir.path() / "out-2x.png";
    // The order of the arguments is document, source, single-size output, double-size output.
    // Failure ends the test, since the files read next would be missing.
    ASSERT_EQ(run_peer({(dir.path() / "document.json").string(), (dir.path() / "source.png").string(), out1.string(),
                        out2.string()}),
              0);
    const auto one = image::load_image_file(out1);
    const auto two = image::load_image_file(out2);
    ASSERT_TRUE(one.has_value() && two.has_value());
    EXPECT_EQ(one->width, 120u);
    EXPECT_EQ(two->width, 240u);
    EXPECT_EQ(two->height, 160u);
    const auto pixel = [](const render::BgraImage& image, std::uint32_t x, std::uint32_t y) {
        return std::vector<std::uint8_t>(&image.pixels[(y * image.width + x) * 4], &image.pixels[(y * image.width + x) * 4] + 4);
    };
    EXPECT_EQ(pixel(*one, 30, 25), (std::vector<std::uint8_t>{0, 0, 255, 255}));  // filled red, inside the spotlight
    // Doubling both coordinates gives the same spot in the larger image, so one document must
    // paint the same colour at either scale.
    EXPECT_EQ(pixel(*two, 60, 50), pixel(*one, 30, 25));
    // The point lies clear of the rectangle, mosaic and arrow, so only the dimming acts on it: 200
    // × 0.5 = 100.
    EXPECT_EQ(pixel(*one, 110, 5)[0], 100);  // outside the spotlight: dimmed by half
    EXPECT_EQ(pixel(*two, 220, 10), pixel(*one, 110, 5));

    std::ofstream(dir.path() / "bad.json") << R"({"objects": [{"tool": "nonsense", "points": []}]})";
    // The helper itself must end with 1, which differs from the -1 given when it could not be run.
    EXPECT_EQ(run_peer({(dir.path() / "bad.json").string(), (dir.path() / "source.png").string(), out1.string(),
                        out2.string()}),
              1);
}

}  // namespace
}  // namespace brivanta::render
