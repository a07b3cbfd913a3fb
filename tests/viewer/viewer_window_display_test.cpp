/*
 * Runs the viewer as a separate process on an X display and judges it by what a grab of the whole
 * screen shows. A test makes its picture files, starts the viewer with --view-image and polls the
 * screen until the expected pixels appear; only then does it send keys and clicks through xdotool.
 * Where a test needs the pointer, the place where the picture was found gives the window's origin,
 * and the toolbar, strip and menu positions are computed from it. Waiting is done by bounded
 * polling where there is a result to watch for, and by a fixed pause where there is none. Each
 * test ends with Escape and expects the process to exit with 0.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "image/decode/entries.hpp"
#include "image/decode_corpus.hpp"
#include "image/gif_fixture.hpp"
#include "studio/studio_process.hpp"
#include "support/temp_data_dir.hpp"
#include "viewer/page_fixture.hpp"

namespace brivanta::viewer {
namespace {

namespace fs = std::filesystem;
using studio::display::shell;
using studio::display::Studio;
using namespace std::chrono_literals;

// The screen as R, G, B bytes, read with ImageMagick's `import` (not our own grab).
struct Screen {
    // Both stay 0 when a grab fails, which callers see as a screen too small for an image.
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Three bytes per pixel, rows without padding. There is no range check, so x must be below
    // width and y below height; the widening to size_t comes before the multiplication so that the
    // offset is not computed in 32 bits.
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &rgb[(std::size_t{y} * width + x) * 3]; }
};

Screen grab_screen(const fs::path& folder) {
    // The same file is written again by each grab, so a folder serves one grab at a time.
    const fs::path file = folder / "screen.ppm";
    (void)shell("import -window root -depth 8 ppm:'" + file.string() + "' 2>/dev/null");
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    Screen screen;
    int depth = 0;
    in >> magic >> screen.width >> screen.height >> depth;
    // Exactly one whitespace byte parts the PPM header from the pixels. Skipping whitespace in
    // general here would also swallow leading pixel bytes that happen to have the value of a space
    // or a newline.
    in.get();
    screen.rgb.resize(std::size_t{screen.width} * screen.height * 3);
    in.read(reinterpret_cast<char*>(screen.rgb.data()), static_cast<std::streamsize>(screen.rgb.size()));
    // A short read sets the stream's fail state, so a truncated file is given up as a whole and
    // not compared in part. The empty Screen then makes find_exact return nothing, and wait_for
    // simply tries again.
    if (magic != "P6" || depth != 255 || !in) screen = {};
    return screen;
}

// Where the opaque image shows on screen pixel for pixel, if anywhere.
std::optional<std::pair<std::uint32_t, std::uint32_t>> find_exact(const Screen& s, const image::BgraImage& img) {
    // The screen is in R, G, B order and the image in B, G, R, A, hence the crossed indexes 0 and
    // 2. Alpha is not compared, which is why the image has to be opaque.
    const auto same = [&](std::uint32_t sx, std::uint32_t sy, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = s.at(sx + x, sy + y);
        const std::uint8_t* q = &img.pixels[(std::size_t{y} * img.width + x) * 4];
        return p[0] == q[2] && p[1] == q[1] && p[2] == q[0];
    };
    // Also turns away the empty screen of a failed grab. The image itself needs at least one
    // pixel, since width - 1 and height - 1 are used below.
    if (s.width < img.width || s.height < img.height) return std::nullopt;
    for (std::uint32_t sy = 0; sy + img.height <= s.height; ++sy)
        for (std::uint32_t sx = 0; sx + img.width <= s.width; ++sx) {
            // Two opposite corners are compared first, so a place that fails at either costs two
            // pixels and not the whole image. The full comparison below has the last word.
            if (!same(sx, sy, 0, 0) || !same(sx, sy, img.width - 1, img.height - 1)) continue;
            bool all = true;
            for (std::uint32_t y = 0; all && y < img.height; ++y)
                for (std::uint32_t x = 0; all && x < img.width; ++x) all = same(sx, sy, x, y);
            // The scan goes row by row from the top left, so the first hit is the topmost one and,
            // within its row, the leftmost. Tests that look for a small patch of plain colour use
            // this to find the top-left corner of a larger area of it.
            if (all) return std::pair{sx, sy};
        }
    return std::nullopt;
}

// Waits up to 10 s for the image to show pixel-exact.
std::optional<std::pair<std::uint32_t, std::uint32_t>> wait_for(const fs::path& folder, const image::BgraImage& img) {
    // 50 pauses of 200 ms make the 10 s; the time of the grabs and searches comes on top.
    for (int i = 0; i < 50; ++i) {
        if (auto found = find_exact(grab_screen(folder), img)) return found;
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}

// Without a window given, xdotool sends the key to whichever window has the focus, so the viewer
// must already be up and focused. Its result is dropped: a key that did not arrive shows only in
// the check that follows.
void key(const std::string& name) { (void)shell("xdotool key " + name); }

// One clockwise quarter turn, written from its definition: the left column read bottom up
// becomes the top row.
image::BgraImage quarter_turn(const image::BgraImage& in) {
    // Width and height change places while the number of pixels stays the same.
    image::BgraImage out{std::vector<std::uint8_t>(in.pixels.size()), 0, in.height, in.width};
    // Source pixel (x, y) lands in column height - 1 - y of row x. In a picture 3 wide and 2 high,
    // the bottom-left pixel (0, 1) goes to column 0 of row 0 and the top-left pixel (0, 0) to
    // column 1 of row 0.
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                out.pixels[(std::size_t{x} * out.width + (in.height - 1 - y)) * 4 + c] = in.pixels[(std::size_t{y} * in.width + x) * 4 + c];
    return out;
}

// Takes the colour as R, G, B but stores it as B, G, R with alpha 255, so that the result can be
// handed to find_exact as it is.
image::BgraImage filled(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    image::BgraImage img{{}, 0, w, h};
    for (std::uint32_t i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), {b, g, r, 255});
    return img;
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are written
// out before a viewer started afterwards opens the file.
void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Goes through one session in order, each step starting from the state the one before left: the
// copies are taken from shot.png, Right moves on to shot2.png, and the turns and the rename act on
// that second file.
TEST(ViewerWindowDisplay, ShowsTheFilePixelExactStepsToTheNextAndTurnsIt) {
    testing::TempDataDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directories(pictures);
    const image::BgraImage shot = image::testing::pattern_image(300, 200, true);
    image::BgraImage next = image::testing::pattern_image(180, 120, true);
    // Index 2 of each pixel is red. A whole number v never equals 255 - v (127 becomes 128), so
    // each pixel differs from the plain pattern and a match for this picture cannot be the
    // untouched one.
    for (std::size_t i = 2; i < next.pixels.size(); i += 4) next.pixels[i] = static_cast<std::uint8_t>(255 - next.pixels[i]);
    image::testing::write_png_file(pictures / "shot.png", shot);
    image::testing::write_png_file(pictures / "shot2.png", next);

    Studio studio(dir.path(), "viewer", {"--view-image", (pictures / "shot.png").string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    // No key may be sent before this: the picture on screen is the sign that the window is up.
    ASSERT_TRUE(wait_for(dir.path(), shot)) << studio.errors();
    // Ctrl+Shift+C puts the path on the clipboard, Ctrl+C the pixels, read back by xclip.
    key("ctrl+shift+c");
    std::string path_text;
    // The viewer takes the clipboard some time after the key press, so it is read again until the
    // path is there or 50 tries are used up. The check below then compares whatever was read last.
    for (int i = 0; i < 50 && path_text != (pictures / "shot.png").string(); ++i, std::this_thread::sleep_for(100ms))
        path_text = shell("xclip -selection clipboard -o 2>/dev/null");
    EXPECT_EQ(path_text, (pictures / "shot.png").string());
    key("ctrl+c");
    std::optional<image::DecodedImage> copied;
    // Until the viewer has handled Ctrl+C the clipboard may offer no image/png, and the file then
    // does not decode. Each try overwrites the file, and the first one that decodes ends the loop.
    for (int i = 0; i < 50 && !copied; ++i, std::this_thread::sleep_for(100ms)) {
        (void)shell("xclip -selection clipboard -t image/png -o > '" + (dir.path() / "copied.png").string() + "' 2>/dev/null");
        if (auto decoded = image::decode_image_file_blocking(dir.path() / "copied.png")) copied = std::move(*decoded);
    }
    ASSERT_TRUE(copied);
    // Compares all four channels, so alpha is checked here too, unlike in the screen search.
    EXPECT_EQ(copied->pixels.pixels, shot.pixels);
    key("Right");
    ASSERT_TRUE(wait_for(dir.path(), next)) << studio.errors();
    key("bracketright");
    ASSERT_TRUE(wait_for(dir.path(), quarter_turn(next))) << studio.errors();
    key("bracketleft");
    ASSERT_TRUE(wait_for(dir.path(), next)) << studio.errors();
    // F2 opens the name in an input; a new name typed over it and Enter rename the file.
    key("F2");
    // The screen is not watched for the input, so a fixed pause lets it open before the typing
    // starts.
    std::this_thread::sleep_for(300ms);
    key("ctrl+a");
    (void)shell("xdotool type --delay 20 renamed.png");
    key("Return");
    // Waits for the new name on disk; the old name must then be gone, which tells a rename from a
    // copy.
    for (int i = 0; i < 50 && !fs::exists(pictures / "renamed.png"); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(fs::exists(pictures / "renamed.png"));
    EXPECT_FALSE(fs::exists(pictures / "shot2.png"));
    ASSERT_TRUE(wait_for(dir.path(), next)) << studio.errors();
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

TEST(ViewerWindowDisplay, DragsTheFileOutToADropTarget) {
    testing::TempDataDir dir;
    const image::BgraImage shot = image::testing::pattern_image(300, 200, true);
    // The space in the name is there for the check of the dropped URI, where it must come out as
    // %20.
    const fs::path file = dir.path() / "drag me.png";
    image::testing::write_png_file(file, shot);
    const fs::path received = dir.path() / "received.txt";
    const std::string peer = brivanta::testing::test_peer_path("viewer_drop_target").string();
    (void)shell("'" + peer + "' '" + received.string() + "' >/dev/null 2>&1 &");
    // The drop target runs in the background, so its window is awaited, for up to 5 s, before the
    // viewer starts.
    for (int i = 0; i < 100 && shell("xdotool search --name viewer-drop-target 2>/dev/null").empty(); ++i)
        std::this_thread::sleep_for(50ms);
    Studio studio(dir.path(), "viewer", {"--view-image", file.string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    const auto at = wait_for(dir.path(), shot);
    ASSERT_TRUE(at) << studio.errors();
    // The image is centred in the 1000 × 640 image area below the 52 px toolbar; the drag handle ends the status line below.
    const int left = static_cast<int>(at->first) - 350, top = static_cast<int>(at->second) - 52 - 220;
    // A 300 × 200 picture centred in 1000 × 640 starts at (350, 220), which together with the 52
    // px toolbar gives left and top above. The status line begins at 52 + 640 = 692, and 14 more
    // is the middle of its 28 px, so the handle is taken at (left + 955, top + 706).
    const std::string handle = std::to_string(left + 1000 - 45) + " " + std::to_string(top + 692 + 14);
    (void)shell("xdotool mousemove " + handle + " sleep 0.3 mousedown 1 sleep 0.2 mousemove_relative -- -10 -10");
    // Moves in eleven small steps, so that the drag passes through points on the way and does not
    // jump. With left 100 and top 50 it starts at (1055, 756), is at (638, 488) in step 5 and ends
    // at (220, 220).
    for (int step = 0; step <= 10; ++step) {
        const int x = left + 955 + (220 - left - 955) * step / 10, y = top + 706 + (220 - top - 706) * step / 10;
        (void)shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.05");
    }
    (void)shell("xdotool mousemove 221 221 sleep 0.3 mouseup 1");
    std::string uris;
    for (int i = 0; i < 50 && uris.empty(); ++i, std::this_thread::sleep_for(100ms)) uris = shell("cat '" + received.string() + "' 2>/dev/null");
    // In a URI list each line ends with a carriage return and a line feed. The folder's path is
    // put in unescaped, so it must hold no character that a URI has to escape.
    EXPECT_EQ(uris, "file://" + dir.path().string() + "/drag%20me.png\r\n");

    // Delete asks first; Escape keeps the file, Enter moves it to the Trash with its record.
    const fs::path trash = dir.path() / "data" / "Trash";
    (void)shell("xdotool mousemove " + std::to_string(left + 500) + " " + std::to_string(top + 300) + " click 1");
    key("Delete");
    key("Escape");
    // The file is expected to stay, so there is no change to poll for; the pause gives a wrong
    // deletion time to happen.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(fs::exists(file));
    key("Delete");
    key("Return");
    for (int i = 0; i < 50 && fs::exists(file); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(file));
    // The Trash keeps the file under files and its record under info with .trashinfo added. It
    // lies in the test's own folder because XDG_DATA_HOME was set to that.
    EXPECT_TRUE(fs::exists(trash / "files" / "drag me.png"));
    EXPECT_TRUE(fs::exists(trash / "info" / "drag me.png.trashinfo"));
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

TEST(ViewerWindowDisplay, PicksThePixelUnderThePointerAndDrawsTheGridAtTheLargestZoom) {
    testing::TempDataDir dir;
    // Left half one colour, right half another: the picked pixel says which half is under the pointer.
    image::BgraImage shot = filled(60, 40, 200, 40, 10);
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 30; x < 60; ++x) {
            auto* p = &shot.pixels[(std::size_t{y} * 60 + x) * 4];
            // Stored as B, G, R, so this is the colour (20, 90, 230), which is #145AE6 in hex; the
            // left half's (200, 40, 10) is #C8280A.
            p[0] = 230, p[1] = 90, p[2] = 20;
        }
    const fs::path file = dir.path() / "halves.png";
    image::testing::write_png_file(file, shot);
    Studio studio(dir.path(), "viewer", {"--view-image", file.string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    const auto at = wait_for(dir.path(), shot);
    ASSERT_TRUE(at) << studio.errors();
    key("k");
    // The two halves' colours differ, so each copy is told apart from the one before.
    const auto pick = [&](std::uint32_t x, std::uint32_t y, const std::string& want) {
        (void)shell("xdotool mousemove " + std::to_string(at->first + x) + " " + std::to_string(at->second + y));
        // Lets the viewer take in the pointer's move first, as the key would otherwise copy the
        // pixel from the earlier position.
        std::this_thread::sleep_for(300ms);
        key("c");
        std::string text;
        for (int i = 0; i < 30 && text != want; ++i, std::this_thread::sleep_for(100ms))
            text = shell("xclip -selection clipboard -o 2>/dev/null");
        // After 30 tries the last text read is returned all the same, so a failed check shows what
        // the clipboard held.
        return text;
    };
    EXPECT_EQ(pick(45, 10, "#145AE6"), "#145AE6");
    EXPECT_EQ(pick(5, 30, "#C8280A"), "#C8280A");

    // Zoomed as far as it goes, G lays grey lines over the pixel boundaries.
    for (int i = 0; i < 14; ++i) key("equal");
    key("g");
    // Mixes 40 % of the pixel (102 of 255) with 60 % of grey 128 (153 of 255); the 127 rounds to
    // nearest. The left half's (200, 40, 10) becomes (157, 93, 81), a colour neither half has by
    // itself.
    const auto blended = [](int value) { return (value * 102 + 128 * 153 + 127) / 255; };
    bool seen = false;
    for (int i = 0; i < 50 && !seen; ++i, std::this_thread::sleep_for(200ms)) {
        const Screen screen = grab_screen(dir.path());
        for (std::uint32_t y = 0; y < screen.height && !seen; ++y)
            for (std::uint32_t x = 0; x < screen.width && !seen; ++x) {
                const std::uint8_t* p = screen.at(x, y);
                seen = std::abs(p[0] - blended(200)) <= 2 && std::abs(p[1] - blended(40)) <= 2 &&
                       std::abs(p[2] - blended(10)) <= 2;
            }
    }
    EXPECT_TRUE(seen) << "no grid line over the left half";
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

TEST(ViewerWindowDisplay, TheStripShowsTheFolderAndAPressOpensAnotherImage) {
    testing::TempDataDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directories(pictures);
    const image::BgraImage first = filled(300, 200, 200, 40, 10);
    const image::BgraImage third = filled(240, 90, 30, 60, 220);
    image::testing::write_png_file(pictures / "a.png", first);
    image::testing::write_png_file(pictures / "b.png", filled(100, 150, 20, 160, 60));
    image::testing::write_png_file(pictures / "c.png", third);
    Studio studio(dir.path(), "viewer", {"--view-image", (pictures / "a.png").string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    const auto at = wait_for(dir.path(), first);
    ASSERT_TRUE(at) << studio.errors();
    // The image is centred in the 1000 × 640 image area below the 52 px toolbar; three 88 px items centred in the strip
    // 104 px high above the 28 px status line, 6 px apart.
    const int left = static_cast<int>(at->first) - 350, top = static_cast<int>(at->second) - 52 - 220;
    // The second of the three items is centred at left + 500, and one item plus one gap further is
    // the third's centre at left + 594. The strip ends at top + 692, where the status line starts,
    // so half its 104 px up is its middle, top + 640.
    const int third_x = left + 500 + 88 + 6, strip_y = top + 692 - 52;
    // The third item's own thumbnail (blue) is drawn once the worker made it.
    bool thumbnail = false;
    for (int i = 0; i < 50 && !thumbnail; ++i, std::this_thread::sleep_for(100ms)) {
        const Screen screen = grab_screen(dir.path());
        const std::uint8_t* p = screen.at(static_cast<std::uint32_t>(third_x), static_cast<std::uint32_t>(strip_y - 10));
        // Loose bounds around c.png's colour (30, 60, 220), so that the thumbnail need not match
        // exactly. The red of a.png (200) and the green of b.png (160) both fall outside them.
        thumbnail = p[0] < 60 && p[1] < 90 && p[2] > 180;
    }
    EXPECT_TRUE(thumbnail);
    (void)shell("xdotool mousemove " + std::to_string(third_x) + " " + std::to_string(strip_y) + " click 1");
    // The press goes from a.png straight to c.png without showing b.png first.
    EXPECT_TRUE(wait_for(dir.path(), third)) << studio.errors();
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

TEST(ViewerWindowDisplay, ToolbarButtonsTurnAndStepAndADisabledOneDoesNothing) {
    testing::TempDataDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directories(pictures);
    const image::BgraImage first = image::testing::pattern_image(300, 200, true);
    const image::BgraImage second = filled(120, 90, 30, 60, 220);
    image::testing::write_png_file(pictures / "a.png", first);
    image::testing::write_png_file(pictures / "b.png", second);
    Studio studio(dir.path(), "viewer", {"--view-image", (pictures / "a.png").string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    const auto at = wait_for(dir.path(), first);
    ASSERT_TRUE(at) << studio.errors();
    // The buttons sit in one row 26 px below the window's top: open, recent, previous, the position,
    // next, fit, 1:1, full screen, the turns (32 px buttons, separators of 13 px).
    const int left = static_cast<int>(at->first) - 350, top = static_cast<int>(at->second) - 52 - 220;
    // x counts from the window's left edge, and 26 is the middle of the 52 px toolbar.
    const auto press = [&](int x) {
        (void)shell("xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + 26) + " click 1");
    };
    press(109); // previous: the first image has none, so nothing changes
    // A disabled button gives nothing to wait for, so a wrong step gets half a second to show
    // before the first picture is looked for again.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(wait_for(dir.path(), first)) << studio.errors();
    press(389); // rotate right
    ASSERT_TRUE(wait_for(dir.path(), quarter_turn(first))) << studio.errors();
    press(188); // next
    // The second picture is expected unturned: the quarter turn given to the first must not carry
    // over.
    ASSERT_TRUE(wait_for(dir.path(), second)) << studio.errors();
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

// The longest run of the SVG drawings' blue (0x2040e0) along a row of the screen.
int longest_drawing_blue_run(const fs::path& folder) {
    const Screen screen = grab_screen(folder);
    int most = 0;
    // Every fourth row is enough: a drawing 100 px high is still crossed by 25 of them.
    for (std::uint32_t y = 0; y < screen.height; y += 4) {
        int count = 0;
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            const std::uint8_t* p = screen.at(x, y);
            // Adds 1 for each blue pixel and does not start again after a gap, so a row cut by the
            // circle counts the blue on both sides. The result is the largest number of blue
            // pixels in a sampled row, which is the drawing's width as long as nothing else on
            // screen has this blue.
            count += std::abs(p[0] - 0x20) <= 2 && std::abs(p[1] - 0x40) <= 2 && std::abs(p[2] - 0xe0) <= 2;
        }
        most = std::max(most, count);
    }
    return most;
}

TEST(ViewerWindowDisplay, TheMoreMenuSetsAnSvgsRasterSize) {
    testing::TempDataDir dir;
    const fs::path svg = dir.path() / "shape.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                       << R"(<rect width="200" height="100" fill="#2040e0"/><circle cx="100" cy="50" r="40" fill="#f0c020"/></svg>)";
    Studio studio(dir.path(), "viewer", {"--view-image", svg.string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    // The blue of the drawing's row through its middle, beside the circle: 200 − 80 pixels at
    // first, 400 − 160 once rasterised at twice the size.
    const auto blue_run = [&] { return longest_drawing_blue_run(dir.path()); };
    int before = 0;
    for (int i = 0; i < 50 && before < 200; ++i, std::this_thread::sleep_for(200ms)) before = blue_run();
    ASSERT_EQ(before, 200) << studio.errors(); // above and below the circle the whole width is blue
    // The drawing's top-left corner is blue: the 200 × 100 drawing is centred in the 1000 × 640
    // image area below the toolbar. The more button ends the toolbar; the raster size is the
    // menu's sixth row.
    const image::BgraImage corner = filled(4, 4, 0x20, 0x40, 0xe0);
    // The whole drawing holds many such 4 × 4 patches; the search returns the topmost and
    // leftmost, which is the drawing's corner.
    const auto at = wait_for(dir.path(), corner);
    ASSERT_TRUE(at) << studio.errors();
    // A 200 × 100 drawing centred in 1000 × 640 starts at (400, 270), and the 52 px toolbar lies
    // above that.
    const int left = static_cast<int>(at->first) - 400, top = static_cast<int>(at->second) - 52 - 270;
    (void)shell("xdotool mousemove " + std::to_string(left + 974) + " " + std::to_string(top + 26) + " click 1");
    std::this_thread::sleep_for(500ms);
    (void)shell("xdotool mousemove " + std::to_string(left + 860) + " " + std::to_string(top + 227) + " click 1");
    std::this_thread::sleep_for(500ms);
    // The dialog opens with the focus on the width. Selecting the old number first makes the typed
    // one replace it; otherwise the digits would be added to it.
    key("ctrl+a");
    (void)shell("xdotool type --delay 20 400");
    key("Tab");
    key("ctrl+a");
    (void)shell("xdotool type --delay 20 200");
    key("Return");
    int after = 0;
    // The count doubles from 200 to 400 only once the drawing has been rasterised again at 400 ×
    // 200.
    for (int i = 0; i < 50 && after < 400; ++i, std::this_thread::sleep_for(200ms)) after = blue_run();
    EXPECT_EQ(after, 400) << studio.errors();
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

// Tab moves through width, height, Cancel and Rasterize; Space or Enter presses the focused button.
TEST(ViewerWindowDisplay, TheSvgSizeDialogsButtonsTakeTheKeyboard) {
    testing::TempDataDir dir;
    const fs::path svg = dir.path() / "shape.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                       << R"(<rect width="200" height="100" fill="#2040e0"/></svg>)";
    Studio studio(dir.path(), "viewer", {"--view-image", svg.string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    // The dialog's overlay darkens the drawing's blue away.
    const auto blue_run = [&] { return longest_drawing_blue_run(dir.path()); };
    const auto wait_run = [&](int want) {
        // Starts at -1, which no count can be, so at least one grab is made even when 0 is wanted.
        int run = -1;
        for (int i = 0; i < 50 && run != want; ++i, std::this_thread::sleep_for(200ms)) run = blue_run();
        return run;
    };
    const auto at = wait_for(dir.path(), filled(4, 4, 0x20, 0x40, 0xe0));
    ASSERT_TRUE(at) << studio.errors();
    const int left = static_cast<int>(at->first) - 400, top = static_cast<int>(at->second) - 52 - 270;
    // Opens the more menu, then presses its raster size row. The pauses let the menu and then the
    // dialog appear before the next input.
    const auto open_dialog = [&] {
        (void)shell("xdotool mousemove " + std::to_string(left + 974) + " " + std::to_string(top + 26) + " click 1");
        std::this_thread::sleep_for(500ms);
        (void)shell("xdotool mousemove " + std::to_string(left + 860) + " " + std::to_string(top + 227) + " click 1");
        std::this_thread::sleep_for(500ms);
    };
    open_dialog();
    // No blue left means that the overlay is up, so the dialog is there to take the Tabs.
    ASSERT_EQ(wait_run(0), 0) << studio.errors();
    key("Tab");
    key("Tab"); // the focus is on Cancel
    key("space");
    ASSERT_EQ(wait_run(200), 200) << studio.errors(); // closed, the drawing as it was

    open_dialog();
    ASSERT_EQ(wait_run(0), 0) << studio.errors();
    key("ctrl+a");
    (void)shell("xdotool type --delay 20 300");
    key("Tab");
    key("ctrl+a");
    (void)shell("xdotool type --delay 20 150");
    // From the height, the first Tab reaches Cancel and the second Rasterize.
    key("Tab");
    key("Tab"); // Rasterize
    key("Return");
    EXPECT_EQ(wait_run(300), 300) << studio.errors();
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

TEST(ViewerWindowDisplay, F11FillsTheScreenAndEscapeLeavesFullScreenBeforeClosing) {
    testing::TempDataDir dir;
    const image::BgraImage picture = image::testing::pattern_image(160, 120, true);
    image::testing::write_png_file(dir.path() / "a.png", picture);
    Studio studio(dir.path(), "viewer", {"--view-image", (dir.path() / "a.png").string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string()});
    ASSERT_TRUE(wait_for(dir.path(), picture)) << studio.errors();
    // Taken only for the screen's size, which the window's size is compared with below.
    const Screen screen = grab_screen(dir.path());
    const auto window_size = [] {
        const std::string geometry = shell("xdotool getactivewindow getwindowgeometry --shell");
        // Reads one NAME=number line of xdotool's shell output; the number ends at the line break.
        // A missing name gives 0.
        const auto value = [&](const std::string& name) {
            const auto at = geometry.find(name + "=");
            return at == std::string::npos ? 0u : static_cast<std::uint32_t>(std::stoul(geometry.substr(at + name.size() + 1)));
        };
        return std::pair{value("WIDTH"), value("HEIGHT")};
    };
    // Polls until the window's size equals the screen's, or differs from it when full is false,
    // and returns the last size seen so that the caller's check can report it.
    const auto wait_size = [&](bool full) {
        std::pair<std::uint32_t, std::uint32_t> size{};
        for (int i = 0; i < 50; ++i, std::this_thread::sleep_for(100ms)) {
            size = window_size();
            if ((size == std::pair{screen.width, screen.height}) == full) break;
        }
        return size;
    };
    EXPECT_NE(wait_size(false), (std::pair{screen.width, screen.height}));
    key("F11");
    EXPECT_EQ(wait_size(true), (std::pair{screen.width, screen.height})) << studio.errors();
    EXPECT_TRUE(wait_for(dir.path(), picture)); // still shown at 100 %
    key("Escape"); // leaves full screen only
    EXPECT_NE(wait_size(false), (std::pair{screen.width, screen.height}));
    // No exit code within the second means the process still runs, so the first Escape did not
    // close the viewer as well.
    EXPECT_EQ(studio.wait(1s), std::nullopt);
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

TEST(ViewerWindowDisplay, TurnsToThirdPageAndOpensThePropertiesPanel) {
    testing::TempDataDir dir;
    write_bytes(dir.path() / "scan.tif", page_fixture::multipage_tiff(5, 90, 60));
    Studio studio(dir.path(), "viewer", {"--view-image", (dir.path() / "scan.tif").string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    // Pages count from 0 and each is one pixel wider than the last: page 2 is 92 × 60. The page's
    // own colour and width keep one page from being taken for another.
    const auto page = [](std::uint32_t i) {
        image::BgraImage img = filled(90 + i, 60, page_fixture::page_red(i), page_fixture::page_green(i), page_fixture::page_blue(i));
        img.pixels[0] = img.pixels[1] = img.pixels[2] = 255; // its white corner
        return img;
    };
    ASSERT_TRUE(wait_for(dir.path(), page(0))) << studio.errors();
    // Next is the X name of the Page Down key.
    key("ctrl+Next");
    ASSERT_TRUE(wait_for(dir.path(), page(1))) << studio.errors();
    key("ctrl+Next");
    const auto third = wait_for(dir.path(), page(2));
    ASSERT_TRUE(third) << studio.errors();

    // The panel's face (44, 44, 48) appears right of the image where the background was.
    const auto panel_at = [&](const Screen& s) {
        const auto [x, y] = *third;
        // Starts 150 px from the page's left edge, clear of its 92 px, and looks at the 200 px
        // above its top. The bounds keep the search on the screen: a y of 150 starts at row 0,
        // where an unsigned y - 200 would wrap round to a huge number.
        for (std::uint32_t px = x + 150; px < std::min(s.width, x + 700); px += 4)
            for (std::uint32_t py = y > 200 ? y - 200 : 0; py < y; py += 4)
                if (const auto* p = s.at(px, py); p[0] == 44 && p[1] == 44 && p[2] == 48) return true;
        return false;
    };
    // The colour must be absent before the panel opens, or finding it afterwards would prove
    // nothing.
    EXPECT_FALSE(panel_at(grab_screen(dir.path())));
    key("i");
    bool shown = false;
    for (int i = 0; i < 50 && !shown; ++i, std::this_thread::sleep_for(100ms)) shown = panel_at(grab_screen(dir.path()));
    EXPECT_TRUE(shown);
    key("Escape");
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

TEST(ViewerWindowDisplay, PlaysAnAnimatedGif) {
    using image::gif_fixture::GifFrame;
    // A 64 × 48 animation of red, green and blue frames, 0.3 s each, looping.
    std::vector<GifFrame> frames;
    // Each frame is filled with one palette index, and its delay of 30 is in hundredths of a
    // second.
    for (const GifPixelType index : {GifPixelType{0}, GifPixelType{1}, GifPixelType{2}}) frames.push_back({0, 0, 64, 48, std::vector<GifPixelType>(64 * 48, index), 1, NO_TRANSPARENT_COLOR, 30});
    image::gif_fixture::GifFile file(image::gif_fixture::animated_gif(64, 48, frames, 0));
    testing::TempDataDir dir;
    Studio studio(dir.path(), "viewer", {"--view-image", file.path.string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string()});
    const image::BgraImage colours[] = {filled(64, 48, 255, 0, 0), filled(64, 48, 0, 255, 0), filled(64, 48, 0, 0, 255)};
    std::set<int> seen;
    // Grabs come at arbitrary moments of the loop, so only the set of colours seen counts and not
    // their order. Colours add up over many grabs until all three are there.
    for (int i = 0; i < 100 && seen.size() < 3; ++i) {
        const Screen screen = grab_screen(dir.path());
        for (int c = 0; c < 3; ++c)
            if (find_exact(screen, colours[c])) seen.insert(c);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(seen.size(), 3u) << studio.errors();
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

// A frame that waits for the user with no delay of its own holds until Enter continues.
TEST(ViewerWindowDisplay, AGifFrameThatWaitsForTheUserHoldsUntilEnter) {
    using image::gif_fixture::GifFrame;
    // The first frame has a delay of 0 and waits for the user; the second has 1 s. With no loop
    // count the animation plays once, so green is not followed by red again.
    const std::vector<GifFrame> frames{{0, 0, 64, 48, std::vector<GifPixelType>(64 * 48, 0), 1, NO_TRANSPARENT_COLOR, 0, true},
                                       {0, 0, 64, 48, std::vector<GifPixelType>(64 * 48, 1), 1, NO_TRANSPARENT_COLOR, 100}};
    image::gif_fixture::GifFile file(image::gif_fixture::animated_gif(64, 48, frames, std::nullopt));
    testing::TempDataDir dir;
    Studio studio(dir.path(), "viewer", {"--view-image", file.path.string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string()});
    const image::BgraImage red = filled(64, 48, 255, 0, 0), green = filled(64, 48, 0, 255, 0);
    ASSERT_TRUE(wait_for(dir.path(), red)) << studio.errors();
    std::this_thread::sleep_for(1s);
    // A single grab and not wait_for, because the question is whether red is still there after a
    // second.
    EXPECT_TRUE(find_exact(grab_screen(dir.path()), red)); // it waits
    key("Return");
    EXPECT_TRUE(wait_for(dir.path(), green)) << studio.errors();
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

// A transparent PNG too large to decode whole is shown through a sampled preview, seen over the
// checkerboard: squares of 16 device pixels of the two colours in turn along a row.
TEST(ViewerWindowDisplay, ASampledPreviewsTransparencyShowsTheCheckerboard) {
    testing::TempDataDir dir;
    const fs::path big = dir.path() / "clear.png";
    // The picture has 32,490,000 pixels, about 130 MB at four bytes each. PNG32 makes convert
    // write an alpha channel, and the echo turns its success into text that can be compared.
    ASSERT_EQ(shell("convert -size 5700x5700 xc:none 'PNG32:" + big.string() + "' && echo ok"), "ok\n");
    Studio studio(dir.path(), "viewer", {"--view-image", big.string()},
                  {"XDG_DATA_HOME=" + (dir.path() / "data").string(), "BRIVANTA_LANGUAGE=en"});
    const auto is = [](const std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return p[0] == r && p[1] == g && p[2] == b;
    };
    const auto light = [&](const std::uint8_t* p) { return is(p, 58, 58, 62); };
    const auto dark = [&](const std::uint8_t* p) { return is(p, 40, 40, 44); };
    // The colour changes along the screen's middle row, each where one square gives way to the next.
    std::vector<std::uint32_t> changes;
    for (int i = 0; i < 100 && changes.size() < 8; ++i, std::this_thread::sleep_for(200ms)) {
        const Screen screen = grab_screen(dir.path());
        // Changes from an earlier grab are dropped, so the eight needed must all come from one
        // screen.
        changes.clear();
        if (screen.width == 0) continue;
        const std::uint32_t y = screen.height / 2;
        for (std::uint32_t x = 1; x < screen.width; ++x) {
            const std::uint8_t *before = screen.at(x - 1, y), *here = screen.at(x, y);
            // Counts only a direct step between the two square colours, so the edges of the window
            // and of other parts of it do not enter the list.
            if ((light(before) && dark(here)) || (dark(before) && light(here))) changes.push_back(x);
        }
    }
    ASSERT_GE(changes.size(), 8u) << studio.errors();
    // The distance between neighbouring changes is the width of one square, for example 116, 132,
    // 148. Equal gaps of 16 show that the squares keep their size and are not scaled along with
    // the preview.
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 16u) << i;
    key("Escape");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

}  // namespace
}  // namespace brivanta::viewer
