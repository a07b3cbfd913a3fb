// `lumetra-studio --open-tool`: a tool window started from the command line writes new files
// beside its sources when the user starts it, and never over an existing one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "image/decode/entries.hpp"
#include "image/png/writer.hpp"
#include "studio_process.hpp"
#include "support/file_text.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::studio {
namespace {

namespace fs = std::filesystem;
using display::shell;
using namespace std::chrono_literals;

void write_png(const fs::path& path, const image::BgraImage& image) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(image::encode_png_image(image.width, image.height, image.pixels, bytes, image::PngPreset::UltraFast));
    brivanta::testing::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The id of the first window whose title matches `pattern` (xdotool's search), waiting up to
// 10 seconds for it; empty when none came.
std::string window_titled(const std::string& pattern) {
    std::string id;
    for (int i = 0; i < 1000 && id.empty(); ++i) {
        id = shell("xdotool search --name '" + pattern + "' 2>/dev/null | head -1");
        if (id.empty()) std::this_thread::sleep_for(10ms);
    }
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

// Finds the tool window by its title, gives it the keyboard and presses Enter (Start).
void start_tool(const std::string& title) {
    const std::string id = window_titled(title);
    ASSERT_FALSE(id.empty()) << "no window titled " << title;
    shell("xdotool windowactivate --sync " + id + " key --window " + id + " Return");
}

bool wait_for(const fs::path& path) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(OpenToolDisplay, BatchConvertsToJpegBesideTheSourcesWithoutReplacing) {
    brivanta::testing::TempDataDir dir;
    const image::BgraImage first = brivanta::testing::asymmetric_pattern(64, 48);
    write_png(dir.path() / "a.png", first);
    write_png(dir.path() / "b.png", brivanta::testing::asymmetric_pattern(30, 20));
    // The second item's name is taken: that file must stay as it is.
    brivanta::testing::write_file(dir.path() / "b_processed_0002.jpg", "keep");
    display::Studio studio(dir.path(), "batch",
                           {"--open-tool", "batch", (dir.path() / "a.png").string(), (dir.path() / "b.png").string()});
    start_tool("Batch export");
    ASSERT_TRUE(wait_for(dir.path() / "a_processed_0001.jpg")) << studio.errors();
    const auto decoded = image::decode_image_file_blocking(dir.path() / "a_processed_0001.jpg");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->pixels.width, 64u);
    ASSERT_EQ(decoded->pixels.height, 48u);
    // Within JPEG's tolerance of the source at quality 90.
    double error = 0;
    for (std::size_t i = 0; i < first.pixels.size(); ++i) error += std::abs(int{first.pixels[i]} - int{decoded->pixels.pixels[i]});
    EXPECT_LT(error / static_cast<double>(first.pixels.size()), 6.0);
    EXPECT_EQ(brivanta::testing::read_file(dir.path() / "b_processed_0002.jpg"), "keep");
}

TEST(OpenToolDisplay, SplitPiecesRebuildTheSourcePixelForPixel) {
    brivanta::testing::TempDataDir dir;
    const image::BgraImage source = brivanta::testing::asymmetric_pattern(41, 27);
    write_png(dir.path() / "x.png", source);
    display::Studio studio(dir.path(), "split", {"--open-tool", "split", (dir.path() / "x.png").string()});
    start_tool("Split image");
    ASSERT_TRUE(wait_for(dir.path() / "x_split_r002_c002.png")) << studio.errors();
    std::this_thread::sleep_for(100ms);  // the last file is moved into place whole
    image::BgraImage mosaic = source;
    std::fill(mosaic.pixels.begin(), mosaic.pixels.end(), std::uint8_t{0});
    // Two columns of 20 and 21 pixels, two rows of 13 and 14.
    const std::uint32_t xs[] = {0, 20}, ys[] = {0, 13};
    for (std::size_t row = 0; row < 2; ++row) {
        for (std::size_t column = 0; column < 2; ++column) {
            const std::string name = "x_split_r00" + std::to_string(row + 1) + "_c00" + std::to_string(column + 1) + ".png";
            const auto piece = image::decode_image_file_blocking(dir.path() / name);
            ASSERT_TRUE(piece) << name;
            for (std::uint32_t y = 0; y < piece->pixels.height; ++y) {
                std::copy_n(piece->pixels.pixels.data() + std::size_t{y} * piece->pixels.width * 4, piece->pixels.width * 4,
                            mosaic.pixels.data() + ((std::size_t{ys[row]} + y) * 41 + xs[column]) * 4);
            }
        }
    }
    EXPECT_EQ(mosaic.pixels, source.pixels);
}

// The image tools window opens on its file, draws once (one trace line of its first draw), and
// the process ends with the window: Escape closes it while nothing runs.
TEST(OpenToolDisplay, ImageToolsProcessEndsWithItsWindow) {
    brivanta::testing::TempDataDir dir;
    write_png(dir.path() / "cat.png", brivanta::testing::asymmetric_pattern(64, 40));
    display::Studio studio(dir.path(), "tools", {"--image-tools", (dir.path() / "cat.png").string()}, {"BRIVANTA_STARTUP_TRACE=1"});
    const std::string id = window_titled("Image tools");
    ASSERT_FALSE(id.empty()) << studio.errors();
    std::this_thread::sleep_for(1s);  // the first preview is made
    shell("xdotool windowactivate --sync " + id + " key --window " + id + " Escape");
    const auto status = studio.wait(5s);
    ASSERT_TRUE(status) << "the process outlived its window";
    EXPECT_EQ(*status, 0) << studio.errors();
    const std::string out = studio.output();
    const std::string stage = R"("stage":"ui_initial_draw")";
    const auto first = out.find(stage);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(stage, first + 1), std::string::npos) << out;
}

// The barcode scanner runs in a tool process of its own, which ends with its window: Escape closes
// it while no scan runs.
TEST(OpenToolDisplay, TheBarcodeScannerProcessEndsWithItsWindow) {
    brivanta::testing::TempDataDir dir;
    write_png(dir.path() / "codes.png", brivanta::testing::asymmetric_pattern(64, 40));
    display::Studio studio(dir.path(), "barcode", {"--open-tool", "barcode", (dir.path() / "codes.png").string()});
    const std::string id = window_titled("Read barcodes$");
    ASSERT_FALSE(id.empty()) << studio.errors();
    shell("xdotool windowactivate --sync " + id + " key --window " + id + " Escape");
    const auto status = studio.wait(5s);
    ASSERT_TRUE(status) << "the process outlived its window";
    EXPECT_EQ(*status, 0) << studio.errors();
}

// The editor opens the file in the annotation editor named after it; an arrow drawn and saved
// with Ctrl+S lands in a copy beside the file, which itself stays as it was.
TEST(EditFileDisplay, SavesTheEditedImageBesideTheFileWithoutReplacingIt) {
    brivanta::testing::TempDataDir dir;
    const image::BgraImage source = brivanta::testing::asymmetric_pattern(640, 480);
    const fs::path shot = dir.path() / "shot.png";
    write_png(shot, source);
    const std::string before = brivanta::testing::read_file(shot);
    display::Studio studio(dir.path(), "edit", {"--edit-file", shot.string()});
    const std::string id = window_titled("^shot.png - Lumetra · Image editor$");
    ASSERT_FALSE(id.empty()) << studio.errors();
    shell("xdotool windowactivate --sync " + id);
    std::this_thread::sleep_for(1s);  // the editor takes the whole image as its selection
    // The picture lies at the window's top-left corner, wherever the window was placed.
    const std::string geometry = shell("xdotool getwindowgeometry --shell " + id);
    const auto value = [&](const std::string& key) {
        const auto at = geometry.find(key + "=");
        return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + key.size() + 1));
    };
    const int x = value("X"), y = value("Y");
    const auto point = [&](int dx, int dy) { return std::to_string(x + dx) + " " + std::to_string(y + dy); };
    // The arrow tool (key 2), an arrow dragged across the image, then Ctrl+S.
    shell("xdotool mousemove " + point(300, 300));
    std::this_thread::sleep_for(300ms);
    shell("xdotool key 2");
    std::this_thread::sleep_for(500ms);
    // Below the bars, which sit over the top of so small an image.
    shell("xdotool mousemove " + point(150, 300) + " mousedown 1 mousemove " + point(250, 360) + " mousemove " +
          point(420, 430) + " mouseup 1");
    std::this_thread::sleep_for(500ms);
    shell("xdotool key ctrl+s");
    const fs::path copy = dir.path() / "shot_edited.png";
    ASSERT_TRUE(wait_for(copy)) << studio.errors();
    std::this_thread::sleep_for(100ms);
    const auto edited = image::decode_image_file_blocking(copy);
    ASSERT_TRUE(edited);
    ASSERT_EQ(edited->pixels.width, 640u);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < source.pixels.size(); i += 4) changed += source.pixels[i] != edited->pixels.pixels[i];
    EXPECT_GT(changed, 200u) << "the arrow is in the copy";
    EXPECT_LT(changed, source.pixels.size() / 4 / 4) << "and the rest is the image";
    EXPECT_EQ(brivanta::testing::read_file(shot), before);
    // The editor stays open on its picture after saving.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(shell("xdotool search --name '^shot.png - Lumetra · Image editor$' 2>/dev/null").empty());
}

// A file that is no image ends the editor's process with status 1 and the loader's message naming
// the file; no editor window opens.
TEST(EditFileDisplay, AFileThatIsNoImageEndsWithItsMessageAndNoWindow) {
    brivanta::testing::TempDataDir dir;
    const fs::path note = dir.path() / "note.png";
    brivanta::testing::write_file(note, "not an image");
    display::Studio studio(dir.path(), "edit-note", {"--edit-file", note.string()});
    std::optional<int> status;
    bool editor_seen = false;
    // The error box of a failed job waits for the user.
    for (int i = 0; i < 100 && !status; ++i) {
        editor_seen = editor_seen || !shell("xdotool search --name 'Lumetra · Image editor' 2>/dev/null").empty();
        shell("xdotool key Return");
        status = studio.wait(100ms);
    }
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_NE(studio.errors().find("note.png"), std::string::npos) << studio.errors();
    EXPECT_FALSE(editor_seen);
}

}  // namespace
}  // namespace brivanta::studio
