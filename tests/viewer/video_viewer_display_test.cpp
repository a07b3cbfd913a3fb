#include <gtest/gtest.h>

#include <fstream>
#include <gif_lib.h>

#include "image/decode/entries.hpp"
#include "studio/studio_process.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::viewer {
namespace {

namespace fs = std::filesystem;
using studio::display::shell;
using studio::display::Studio;
using namespace std::chrono_literals;

// The screen as R, G, B bytes, read with ImageMagick's `import` (not our own grab); a copy is
// kept as PNG for a person to look at.
struct Screen {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &rgb[(std::size_t{y} * width + x) * 3]; }
};

Screen grab_screen(const fs::path& folder, const std::string& name) {
    const fs::path file = folder / (name + ".ppm");
    (void)shell("import -window root -depth 8 ppm:'" + file.string() + "' 2>/dev/null");
    (void)shell("convert '" + file.string() + "' '" + (folder / (name + ".png")).string() + "' 2>/dev/null");
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    Screen screen;
    int depth = 0;
    in >> magic >> screen.width >> screen.height >> depth;
    in.get();
    screen.rgb.resize(std::size_t{screen.width} * screen.height * 3);
    in.read(reinterpret_cast<char*>(screen.rgb.data()), static_cast<std::streamsize>(screen.rgb.size()));
    if (magic != "P6" || depth != 255 || !in) screen = {};
    return screen;
}

struct Point {
    std::uint32_t x = 0, y = 0;
};

// The viewer's buttons on screen, row by row from the bottom of the screen up, each row's
// buttons left to right: runs of a button face (plain, hovered or active) at least 20 pixels
// wide, read on a line of each row of buttons that lies inside their padding below the labels.
std::vector<std::vector<Point>> button_rows(const Screen& s) {
    const auto face = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = s.at(x, y);
        return (p[0] == 56 && p[1] == 56 && p[2] == 62) || (p[0] == 80 && p[1] == 80 && p[2] == 88) ||
               (p[0] == 40 && p[1] == 96 && p[2] == 170);
    };
    const auto runs = [&](std::uint32_t y, std::uint32_t shortest) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        for (std::uint32_t x = 0; x < s.width;) {
            if (!face(x, y)) {
                ++x;
                continue;
            }
            const std::uint32_t start = x;
            while (x < s.width && face(x, y)) ++x;
            if (x - start >= shortest) found.emplace_back(start, x);
        }
        return found;
    };
    std::vector<std::vector<Point>> rows;
    bool inside = false;
    for (std::uint32_t y = s.height; y-- > 2;) {
        // Every line of a button shows its face in the padding beside the label.
        const auto here = runs(y, 6);
        if (here.empty()) {
            inside = false;
            continue;
        }
        if (inside) continue;
        inside = true;
        std::vector<Point> row;
        for (const auto& [from, to] : runs(y - 2, 20)) row.push_back({(from + to) / 2, y - 2});
        rows.push_back(std::move(row));
    }
    return rows;
}

void key(const std::string& name) { (void)shell("xdotool key " + name); }
void click(const Point& at) {
    (void)shell("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
    std::this_thread::sleep_for(300ms);
}

bool window_shown(const std::string& title) {
    return !shell("xdotool search --name '" + title + "' 2>/dev/null").empty();
}

bool wait_for_window(const std::string& title) {
    for (int i = 0; i < 200 && !window_shown(title); ++i) std::this_thread::sleep_for(100ms);
    return window_shown(title);
}

// Answers the system dialog whose title matches `title` (a pattern): `typed` (a path) when given,
// then Enter, which takes the name a save dialog offers; Enter again when a dialog that was still
// starting missed it. True once the dialog has gone.
bool answer_dialog(const std::string& title, const std::string& typed = {}) {
    if (!wait_for_window(title)) return false;
    std::this_thread::sleep_for(1s);
    (void)shell("xdotool search --name '" + title + "' windowactivate --sync 2>/dev/null");
    if (!typed.empty()) {
        key("ctrl+l");  // the chooser's location entry
        std::this_thread::sleep_for(300ms);
        (void)shell("xdotool type --delay 20 '" + typed + "'");
        std::this_thread::sleep_for(700ms);
    }
    std::this_thread::sleep_for(300ms);
    for (int attempt = 0; attempt < 3 && window_shown(title); ++attempt) {
        key("Return");
        for (int i = 0; i < 30 && window_shown(title); ++i) std::this_thread::sleep_for(100ms);
    }
    // The viewer takes the keyboard back once the dialog has gone.
    (void)shell("xdotool search --name 'Lumetra · Video viewer' windowactivate --sync 2>/dev/null");
    std::this_thread::sleep_for(300ms);
    return !window_shown(title);
}

bool wait_for_file(const fs::path& path) {
    for (int i = 0; i < 100 && !fs::exists(path); ++i) std::this_thread::sleep_for(100ms);
    return fs::exists(path);
}

// Frame `n` of the clip as ffmpeg itself extracts it, decoded.
std::vector<std::uint8_t> ffmpeg_frame(const fs::path& clip, int n, const fs::path& out) {
    (void)shell("ffmpeg -loglevel error -y -i '" + clip.string() + "' -vf 'select=eq(n\\," + std::to_string(n) +
                ")' -frames:v 1 '" + out.string() + "'");
    auto decoded = image::decode_image_file_blocking(out);
    return decoded ? decoded->pixels.pixels : std::vector<std::uint8_t>{};
}

// The loudest sample the null sink played in a quarter of a second.
int loudest_sound(const fs::path& folder) {
    const fs::path file = folder / "heard.raw";
    (void)shell("timeout 3 parec -d lumetra_null.monitor --raw --format=s16le --rate=48000 --channels=2 | head -c 48000 > '" +
                file.string() + "'");
    std::ifstream in(file, std::ios::binary);
    int loudest = 0;
    for (char bytes[2]; in.read(bytes, 2);) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

std::vector<std::uint8_t> decoded_pixels(const fs::path& path) {
    auto decoded = image::decode_image_file_blocking(path);
    return decoded ? decoded->pixels.pixels : std::vector<std::uint8_t>{};
}

TEST(VideoViewerDisplay, PlaysStepsDrawsSubtitlesSavesFramesAndARangeAsGif) {
    testing::TempDataDir dir;
    const fs::path a = dir.path() / "a.mp4", b = dir.path() / "b.mp4", srt = dir.path() / "a.srt";
    ASSERT_EQ(shell("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=10 -f lavfi -i "
                    "sine=frequency=440:sample_rate=48000 -t 10 -pix_fmt yuv420p -c:a aac '" +
                    a.string() + "' && ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=10 -t 2 "
                    "-pix_fmt yuv420p '" + b.string() + "' && echo made"),
              "made\n");
    std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:30,000\nHello subtitles\n";

    Studio studio(dir.path(), "video", {"--view-video", a.string(), b.string()}, {"BRIVANTA_LANGUAGE=en"});
    ASSERT_TRUE(wait_for_window("a.mp4 - Lumetra · Video viewer")) << studio.errors();
    // It plays from the start, with its tone on the sound server; Space pauses both.
    EXPECT_GT(loudest_sound(dir.path()), 1000) << studio.errors();
    key("space");
    std::this_thread::sleep_for(400ms);
    EXPECT_LT(loudest_sound(dir.path()), 100) << studio.errors();
    key("Home");
    std::this_thread::sleep_for(800ms);
    const Screen plain = grab_screen(dir.path(), "first-frame");

    // L asks for a subtitle file; its cue is drawn over the frame.
    key("l");
    ASSERT_TRUE(answer_dialog("Choose local subtitles", srt.string())) << studio.errors();
    std::this_thread::sleep_for(1500ms);
    const Screen subtitled = grab_screen(dir.path(), "subtitled");
    ASSERT_EQ(plain.rgb.size(), subtitled.rgb.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < plain.rgb.size(); i += 3)
        if (plain.rgb[i] != subtitled.rgb[i]) ++changed;
    EXPECT_GT(changed, 500u);

    // N steps one frame; Ctrl+S saves it under the offered name, equal to ffmpeg's frame 1.
    key("n");
    std::this_thread::sleep_for(500ms);
    key("ctrl+s");
    ASSERT_TRUE(answer_dialog("Save frame")) << studio.errors();
    ASSERT_TRUE(wait_for_file(dir.path() / "a_100ms.png")) << studio.errors();
    EXPECT_EQ(decoded_pixels(dir.path() / "a_100ms.png"), ffmpeg_frame(a, 1, dir.path() / "ref1.png"));

    // Ctrl+C puts the same frame on the clipboard, read back by xclip.
    key("ctrl+c");
    std::vector<std::uint8_t> copied;
    for (int i = 0; i < 50 && copied.empty(); ++i, std::this_thread::sleep_for(100ms)) {
        (void)shell("xclip -selection clipboard -t image/png -o > '" + (dir.path() / "copied.png").string() + "' 2>/dev/null");
        copied = decoded_pixels(dir.path() / "copied.png");
    }
    EXPECT_EQ(copied, decoded_pixels(dir.path() / "ref1.png"));

    // → seeks five seconds on: frame 51.
    key("Right");
    std::this_thread::sleep_for(800ms);
    key("ctrl+s");
    ASSERT_TRUE(answer_dialog("Save frame")) << studio.errors();
    ASSERT_TRUE(wait_for_file(dir.path() / "a_5100ms.png")) << studio.errors();
    EXPECT_EQ(decoded_pixels(dir.path() / "a_5100ms.png"), ffmpeg_frame(a, 51, dir.path() / "ref51.png"));

    // The GIF panel: the end marked at 5.1 s, the start at 0.1 s, 10 fps, saved as offered. The bar
    // from the bottom up: subtitle row, frame row, controls, seek bar; the panel above it: save
    // row, colour limits, sides, frame rates, marks; the header at the top.
    auto rows = button_rows(grab_screen(dir.path(), "bar"));
    std::string seen;  // the buttons found per row, for a failure's message
    for (const auto& row : rows) seen += std::to_string(row.size()) + " ";
    ASSERT_GE(rows.size(), 4u) << seen;
    ASSERT_EQ(rows[1].size(), 3u) << seen;
    click(rows[1][2]);  // "Export GIF"
    rows = button_rows(grab_screen(dir.path(), "gif-panel"));
    seen.clear();
    for (const auto& row : rows) seen += std::to_string(row.size()) + " ";
    ASSERT_EQ(rows.size(), 10u) << seen;  // and the header at the top
    ASSERT_EQ(rows[8].size(), 3u) << seen;
    ASSERT_EQ(rows[7].size(), 3u) << seen;
    ASSERT_EQ(rows[4].size(), 2u) << seen;
    click(rows[8][1]);  // "Mark end" on the picture at 5.1 s
    key("Left");
    std::this_thread::sleep_for(800ms);
    click(rows[8][0]);  // "Mark start" at 0.1 s
    click(rows[7][1]);  // "10 fps"
    click(rows[4][0]);  // "Save GIF…"
    ASSERT_TRUE(answer_dialog("Save GIF")) << studio.errors();
    const fs::path gif = dir.path() / "a_100-5100.gif";
    ASSERT_TRUE(wait_for_file(gif)) << studio.errors();
    int error = 0;
    GifFileType* read = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(DGifSlurp(read), GIF_OK);
    EXPECT_EQ(read->SWidth, 320);
    EXPECT_EQ(read->SHeight, 240);
    EXPECT_EQ(read->ImageCount, 50);  // 5 s at 10 fps
    DGifCloseFile(read, &error);
    (void)grab_screen(dir.path(), "gif-saved");

    // A opens the audio menu: ↑ and Enter turn the sound off, ↓ and Enter back to the default.
    key("Escape");
    key("space");
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(loudest_sound(dir.path()), 1000) << studio.errors();
    key("a");
    key("Up");
    key("Return");
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(loudest_sound(dir.path()), 100) << studio.errors();
    (void)grab_screen(dir.path(), "audio-menu");
    key("Down");
    key("Return");
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(loudest_sound(dir.path()), 1000) << studio.errors();
    key("Escape");
    key("space");

    // Page Down goes to the next file of the queue, the header's "Queue" strip back to the first.
    ASSERT_EQ(rows[9].size(), 5u) << seen;  // Open video, Recent, Info, Queue 1/2, › (‹ is dimmed on the first file)
    key("Escape");
    key("Next");
    EXPECT_TRUE(wait_for_window("b.mp4 - Lumetra · Video viewer")) << studio.errors();
    click(rows[9][3]);
    (void)grab_screen(dir.path(), "queue-strip");
    (void)shell("xdotool key Escape");
    std::this_thread::sleep_for(300ms);
    click(rows[9][1]);  // "Recent": both files were shown, the newest first
    std::this_thread::sleep_for(500ms);
    (void)grab_screen(dir.path(), "recent-strip");
    std::string recent;
    for (int i = 0; i < 50 && recent.find("b.mp4") == std::string::npos; ++i, std::this_thread::sleep_for(100ms))
        recent = shell("cat '" + (dir.path() / "video-recent.json").string() + "' 2>/dev/null");
    EXPECT_NE(recent.find("b.mp4"), std::string::npos) << recent;
    EXPECT_LT(recent.find("b.mp4"), recent.find("a.mp4")) << recent;
    key("ctrl+w");
    EXPECT_EQ(studio.wait(10s), 0) << studio.errors();
}

}  // namespace
}  // namespace brivanta::viewer
