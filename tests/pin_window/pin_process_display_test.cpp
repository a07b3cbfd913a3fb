// The pin process as a user meets it, under Xvfb with openbox: lumetra-studio pins a file at an
// exact place, shows it only after an exact-size frame, zooms with the wheel, copies, quick-saves,
// closes with Esc keeping its record, and reopens it.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clipboard/placement.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/chrome/pin_menu_layout.hpp"
#include "pin_window/pin_shadow.hpp"
#include "platform/layered_window.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_at_point.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin_window {
namespace {

using namespace std::chrono_literals;

std::filesystem::path studio_program() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-studio";
}

// A 120 × 80 image whose every pixel differs from its neighbours and from its mirror images.
image::BgraImage fixture_image() {
    image::BgraImage image;
    image.width = 120;
    image.height = 80;
    image.pixels.resize(120 * 80 * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            auto* p = &image.pixels[(y * image.width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 2);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(x + y * 5);
            p[3] = 255;
        }
    }
    return image;
}

void run_tool(const std::string& program, std::vector<std::string> arguments) {
    std::string command = program;
    for (const auto& argument : arguments) command += " " + argument;
    auto process = platform::Process::spawn({program, std::move(arguments), {}});
    ASSERT_TRUE(process) << process.error().message().en;
    // Generous: with every core busy, a `--sync` step waits for a window manager and a pin that
    // share the machine with a dozen other X servers.
    auto ended = process->wait(30'000);
    ASSERT_TRUE(ended && *ended) << command;
}

class PinProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = folder_.path() / "a.png";
        const auto image = fixture_image();
        ASSERT_TRUE(image::save_png_file(image.width, image.height, image.pixels, png_));
        std::filesystem::create_directories(folder_.path() / "data");
    }

    platform::Process start(std::vector<std::string> arguments) {
        std::vector<std::string> environment{"BRIVANTA_DATA_DIR=" + (folder_.path() / "data").string(),
                                             "XDG_RUNTIME_DIR=" + folder_.path().string(),
                                             "HOME=" + folder_.path().string(), "BRIVANTA_LANGUAGE=en"};
        auto process = platform::Process::spawn({studio_program(), std::move(arguments), std::move(environment)});
        EXPECT_TRUE(process) << process.error().message().en;
        return std::move(*process);
    }

    // The pin window of `pid` once its first frame was prepared.
    std::optional<platform::TopLevelWindow> prepared_pin_of(int pid, std::chrono::milliseconds limit = 10s) {
        auto& system = platform::window_system();
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (auto windows = system.top_level_windows()) {
                for (const auto& window : *windows) {
                    if (window.pid != pid) continue;
                    if (system.get_window_property(window.id, "Brivanta.Pin.v1").value_or(0) != window.id) continue;
                    if (system.get_window_property(window.id, "Brivanta.Pin.PreparedSerial").value_or(0) == 0) continue;
                    if (system.get_window_property(window.id, "Brivanta.Pin.Starting").value_or(1) != 0) continue;
                    return window;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    std::optional<platform::TopLevelWindow> window_now(platform::NativeWindow id) {
        auto windows = platform::window_system().top_level_windows();
        if (!windows) return std::nullopt;
        for (const auto& window : *windows) {
            if (window.id == id) return window;
        }
        return std::nullopt;
    }

    static void key(platform::NativeWindow window, const std::string& keys) {
        run_tool("/usr/bin/xdotool", {"windowactivate", "--sync", std::to_string(window)});
        run_tool("/usr/bin/xdotool", {"key", "--clearmodifiers", keys});
    }

    // Esc until the process ends: a pin busy with its first text drawing takes keys late.
    static std::optional<int> close_with_escape(platform::NativeWindow window, platform::Process& process) {
        for (int i = 0; i < 60; ++i) {
            key(window, "Escape");
            if (auto ended = process.wait(500); ended && *ended) return **ended;
        }
        return std::nullopt;
    }

    // The clipboard's PNG into `target`; false when there is none.
    static bool paste_png(const std::filesystem::path& target) {
        int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0) return false;
        auto xclip = platform::Process::spawn(
            {"/usr/bin/xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, {}, -1, out});
        ::close(out);
        return xclip && xclip->wait(10'000).value_or(std::nullopt).value_or(1) == 0;
    }

    // The clipboard's content of one type, empty when there is none.
    std::string clipboard_bytes(const std::string& type) const {
        const auto target = folder_.path() / "clipboard.bin";
        int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0) return {};
        auto xclip = platform::Process::spawn({"/usr/bin/xclip", {"-selection", "clipboard", "-t", type, "-o"}, {}, -1, out});
        ::close(out);
        if (!xclip || xclip->wait(10'000).value_or(std::nullopt).value_or(1) != 0) return {};
        std::ifstream in(target, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::span<const std::uint8_t> bytes_of(const std::string& bytes) {
        return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    }

    // The clipboard's text, "" when there is none.
    std::string clipboard_text() const {
        const auto target = folder_.path() / "clipboard.txt";
        int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0) return {};
        auto xclip = platform::Process::spawn({"/usr/bin/xclip", {"-selection", "clipboard", "-o"}, {}, -1, out});
        ::close(out);
        if (!xclip || xclip->wait(10'000).value_or(std::nullopt).value_or(1) != 0) return {};
        std::ifstream in(target);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path workspace_root() const { return pin::pin_workspace_root(folder_.path() / "data"); }

    testing::TempDataDir folder_;
    std::filesystem::path png_;
};

// A pin-file position near the screen's far corner brings the 120 × 80 pin up whole, against the
// corner of the 1920 × 1080 work area, rather than mostly off it.
TEST_F(PinProcessTest, APinFilePositionNearTheCornerKeepsThePinWholeOnTheScreen) {
    auto studio = start({"--pin-file", png_.string(), "--at", "1850,1050"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->rect, (platform::PhysicalRect{1800, 1000, 120, 80}));
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
}

TEST_F(PinProcessTest, PinFileShowsPixelExactAtItsPlaceAndEscKeepsItsRecord) {
    auto studio = start({"--pin-file", png_.string(), "--at", "100,100"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    auto& system = platform::window_system();
    EXPECT_EQ(pin->rect, (platform::PhysicalRect{100, 100, 120, 80}));
    EXPECT_EQ(system.get_window_property(pin->id, "Brivanta.Pin.PreparedSize").value_or(0), (120u << 16) | 80u);
    EXPECT_EQ(system.get_window_property(pin->id, "Brivanta.Pin.FirstShowSerial").value_or(0),
              system.get_window_property(pin->id, "Brivanta.Pin.PreparedSerial").value_or(1));
    EXPECT_TRUE(platform::window_is_topmost(pin->id).value_or(false));

    // The screen under the pin shows the file's pixels one to one.
    const auto expected = fixture_image();
    auto shot = platform::snapshot_screen_rect(pin->rect);
    ASSERT_TRUE(shot);
    int wrong = 0;
    for (std::uint32_t y = 0; y < 80; ++y) {
        for (std::uint32_t x = 0; x < 120; ++x) {
            const auto* got = (*shot)->row(y) + x * 4;
            const auto* want = &expected.pixels[(y * 120 + x) * 4];
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);

    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
    auto workspace = pin::open_and_load_pin_workspace(workspace_root());
    ASSERT_TRUE(workspace) << workspace.error().message().en;
    ASSERT_EQ(workspace->pins.size(), 1u);
    const auto& record = workspace->pins.front();
    EXPECT_TRUE(record.closed());
    EXPECT_EQ(record.placement.x, 100);
    EXPECT_EQ(record.placement.width, 120u);
    EXPECT_FALSE(pin::is_pin_in_use(workspace_root(), record.id));
}

// The record is written before the pin is revealed: killed the moment it shows, a new pin
// leaves an active record with its image, and the session restore brings it back in its place.
TEST_F(PinProcessTest, APinKilledAsSoonAsItShowsIsKept) {
    {
        auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
        const auto pin = prepared_pin_of(studio.pid());
        ASSERT_TRUE(pin);
        ASSERT_TRUE(studio.kill(SIGKILL));
        ASSERT_TRUE(studio.wait(10'000).value_or(std::nullopt));
    }
    auto workspace = pin::open_and_load_pin_workspace(workspace_root());
    ASSERT_TRUE(workspace) << workspace.error().message().en;
    ASSERT_EQ(workspace->pins.size(), 1u);
    const auto& record = workspace->pins.front();
    EXPECT_FALSE(record.closed());
    EXPECT_TRUE(record.image_file);
    EXPECT_FALSE(pin::is_pin_in_use(workspace_root(), record.id));

    auto session = start({"--pin-session-restore"});
    const auto again = prepared_pin_of(session.pid());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rect, (platform::PhysicalRect{300, 200, 120, 80}));
    ASSERT_TRUE(session.kill(SIGKILL));
    (void)session.wait(10'000);
}

TEST_F(PinProcessTest, KeptOnTopAndClickThroughChosenOnThePinAreStoredInItsRecord) {
    auto studio = start({"--pin-file", png_.string(), "--at", "150,120"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    const auto stored = [&](auto check) {
        for (int i = 0; i < 250; ++i) {
            auto workspace = pin::open_and_load_pin_workspace(workspace_root());
            if (workspace && workspace->pins.size() == 1 && check(workspace->pins.front())) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };
    ASSERT_TRUE(stored([](const pin::PinRecord& r) { return r.image_file && r.state.topmost && !r.click_through; }));
    key(pin->id, "t");
    EXPECT_TRUE(stored([](const pin::PinRecord& r) { return !r.state.topmost; })) << "T keeps the pin on top no more";
    key(pin->id, "ctrl+t");
    EXPECT_TRUE(stored([](const pin::PinRecord& r) { return r.click_through; })) << "Ctrl+T lets clicks through";
    EXPECT_TRUE(platform::window_is_click_through(pin->id).value_or(false));
    ASSERT_TRUE(studio.kill(SIGKILL));
    ASSERT_TRUE(studio.wait(10'000).value_or(std::nullopt));
}

TEST_F(PinProcessTest, WheelZoomStepsAndCopyOutlivesTheProcess) {
    auto studio = start({"--pin-file", png_.string(), "--at", "200,150"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    // One notch up about the pointer: 100 % → 110 %, the image point under the pointer stays.
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "210", "160"});
    run_tool("/usr/bin/xdotool", {"click", "4"});
    std::optional<platform::TopLevelWindow> zoomed;
    for (int i = 0; i < 200; ++i) {
        zoomed = window_now(pin->id);
        if (zoomed && zoomed->rect.width != 120) break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(zoomed->rect.width, 132);
    EXPECT_EQ(zoomed->rect.height, 88);
    // Pointer at window (10, 10): content (10, 10) lands at (11, 11) after the step.
    EXPECT_EQ(zoomed->rect.x, 199);
    EXPECT_EQ(zoomed->rect.y, 149);

    key(pin->id, "ctrl+c");
    // The pin takes no close while its copy runs (its clipboard owner is still starting).
    const auto pasted = folder_.path() / "pasted.png";
    bool copied = false;
    for (int i = 0; i < 120 && !copied; ++i) {
        copied = paste_png(pasted) && std::filesystem::file_size(pasted) > 0;
        if (!copied) std::this_thread::sleep_for(250ms);
    }
    ASSERT_TRUE(copied);
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);

    // The copy is served after the pin process ended, at the pin's zoom: 132 × 88, each pixel the
    // nearest of the file's.
    ASSERT_TRUE(paste_png(pasted));
    auto image = image::load_image_file(pasted);
    ASSERT_TRUE(image) << image.error().message().en;
    ASSERT_EQ(image->width, 132u);
    ASSERT_EQ(image->height, 88u);
    const auto fixture = fixture_image();
    int wrong = 0;
    for (std::uint32_t y = 0; y < 88; ++y) {
        for (std::uint32_t x = 0; x < 132; ++x) {
            const auto sx = static_cast<std::uint32_t>((x + 0.5) * 120 / 132);
            const auto sy = static_cast<std::uint32_t>((y + 0.5) * 80 / 88);
            if (!std::equal(&image->pixels[(y * 132 + x) * 4], &image->pixels[(y * 132 + x) * 4] + 4,
                            &fixture.pixels[(sy * 120 + sx) * 4])) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    const auto placed = clipboard::read_placement_record(bytes_of(clipboard_bytes("application/x-brivanta-pin-placement")),
                                                         bytes_of(clipboard_bytes("image/png")));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->placement, (clipboard::ClipboardPlacement{clipboard::ExactPlacement{199, 149, 1.0F}}));
}

// A copy of a shrunk pin keeps the scale it was shown at, so that pasting it as a pin puts it back
// as it was.
TEST_F(PinProcessTest, ACopyOfAShrunkPinCarriesItsScale) {
    auto studio = start({"--pin-file", png_.string(), "--at", "200,150"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "210", "160"});
    run_tool("/usr/bin/xdotool", {"click", "5"});
    std::optional<platform::TopLevelWindow> shrunk;
    for (int i = 0; i < 200; ++i) {
        shrunk = window_now(pin->id);
        if (shrunk && shrunk->rect.width != 120) break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(shrunk);
    ASSERT_EQ(shrunk->rect.width, 108);
    key(pin->id, "ctrl+c");
    std::optional<clipboard::PlacedImage> placed;
    for (int i = 0; i < 120 && !placed; ++i) {
        placed = clipboard::read_placement_record(bytes_of(clipboard_bytes("application/x-brivanta-pin-placement")),
                                                  bytes_of(clipboard_bytes("image/png")));
        if (!placed) std::this_thread::sleep_for(250ms);
    }
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->placement,
              (clipboard::ClipboardPlacement{clipboard::ExactPlacement{shrunk->rect.x, shrunk->rect.y, 0.9F}}));
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
}

// A file bigger than the screen opens fitted to the monitor under the point, and a file opened
// for editing comes up the same way.
TEST_F(PinProcessTest, ABigFileOpensFittedToItsMonitor) {
    image::BgraImage big;
    big.width = 2600;
    big.height = 1700;
    big.pixels.assign(std::size_t{2600} * 1700 * 4, 0x60);
    const auto file = folder_.path() / "big.png";
    ASSERT_TRUE(image::save_png_file(big.width, big.height, big.pixels, file));
    const auto monitors = platform::window_system().monitors();
    ASSERT_TRUE(monitors && !monitors->empty());
    const auto& work = monitors->front().work_area;
    const double fit = std::min((work.width - 32.0) / 2600, (work.height - 32.0) / 1700);
    for (const char* mode : {"--pin-file", "--pin-edit-file"}) {
        SCOPED_TRACE(mode);
        auto studio = start({mode, file.string()});
        const auto pin = prepared_pin_of(studio.pid(), 20s);
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->rect.width, std::lround(2600 * fit));
        EXPECT_EQ(pin->rect.height, std::lround(1700 * fit));
        ASSERT_TRUE(studio.kill(SIGKILL));
        (void)studio.wait(10'000);
    }
}

TEST_F(PinProcessTest, QuickSaveWritesAFileAndRestoreReopensTheClosedPin) {
    {
        auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
        const auto pin = prepared_pin_of(studio.pid());
        ASSERT_TRUE(pin);
        key(pin->id, "ctrl+shift+s");
        bool saved = false;
        for (int i = 0; i < 250 && !saved; ++i) {
            std::this_thread::sleep_for(20ms);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
                if (entry.path().extension() == ".png" && entry.path().parent_path() != png_.parent_path() &&
                    entry.path().string().find("pin-workspace") == std::string::npos) {
                    saved = true;
                }
            }
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(close_with_escape(pin->id, studio), 0);
    }
    // The closed pin comes back where it was; killed, it leaves its lease free and its record
    // active, and the session restore brings it back once more.
    auto restored = start({"--pin-restore"});
    const auto pin = prepared_pin_of(restored.pid());
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->rect, (platform::PhysicalRect{300, 200, 120, 80}));
    ASSERT_TRUE(restored.kill(SIGKILL));
    ASSERT_TRUE(restored.wait(10'000).value_or(std::nullopt));
    auto workspace = pin::open_and_load_pin_workspace(workspace_root());
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->pins.size(), 1u);
    EXPECT_FALSE(workspace->pins.front().closed());
    EXPECT_FALSE(pin::is_pin_in_use(workspace_root(), workspace->pins.front().id));

    auto session = start({"--pin-session-restore"});
    const auto again = prepared_pin_of(session.pid());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rect, (platform::PhysicalRect{300, 200, 120, 80}));
    ASSERT_TRUE(session.kill(SIGKILL));
    (void)session.wait(10'000);
}

TEST_F(PinProcessTest, ColourPickingCopiesTheColourUnderThePointer) {
    auto studio = start({"--pin-file", png_.string(), "--at", "100,100"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    // A lone Alt tap starts picking; Shift turns the text into hex; C copies it.
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "110", "105"});
    key(pin->id, "alt");
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "111", "105"});
    run_tool("/usr/bin/xdotool", {"key", "shift"});
    run_tool("/usr/bin/xdotool", {"key", "c"});
    // Image pixel (11, 5): R = 11 + 25, G = 15, B = 22.
    std::string text;
    for (int i = 0; i < 120 && text != "#240F16"; ++i) {
        std::this_thread::sleep_for(100ms);
        text = clipboard_text();
    }
    EXPECT_EQ(text, "#240F16");
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
}

TEST_F(PinProcessTest, DragOutOntoAnotherPinOpensTheDroppedFileNextToIt) {
    auto source = start({"--pin-file", png_.string(), "--at", "100,100"});
    auto target = start({"--pin-file", png_.string(), "--at", "500,300"});
    const auto from = prepared_pin_of(source.pid());
    const auto onto = prepared_pin_of(target.pid());
    ASSERT_TRUE(from && onto);
    // Ctrl and a drag take the image out; released over the other pin, it is dropped there.
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "150", "140"});
    run_tool("/usr/bin/xdotool", {"keydown", "ctrl", "mousedown", "1"});
    for (const auto& [x, y] : {std::pair{"156", "146"}, {"165", "150"}, {"350", "250"}, {"540", "330"}, {"545", "335"}}) {
        run_tool("/usr/bin/xdotool", {"mousemove", x, y});
        std::this_thread::sleep_for(300ms);
    }
    run_tool("/usr/bin/xdotool", {"mouseup", "1", "keyup", "ctrl"});

    // The dropped file opens as a pin of the target's process, 24 pixels right of and below it.
    std::optional<platform::TopLevelWindow> dropped;
    for (int i = 0; i < 300 && !dropped; ++i) {
        if (auto windows = platform::window_system().top_level_windows()) {
            for (const auto& window : *windows) {
                if (window.pid == target.pid() && window.id != onto->id && window.rect.x == 524) dropped = window;
            }
        }
        if (!dropped) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->rect, (platform::PhysicalRect{524, 324, 120, 80}));

    // The offered file: "drag-out/pin-drag-<pid>-<ns>.png" holding the pin's pixels.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / "data" / "drag-out")) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("pin-drag-" + std::to_string(source.pid()) + "-"));
    auto image = image::load_image_file(files[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, fixture_image().pixels);

    EXPECT_EQ(close_with_escape(from->id, source), 0);
    ASSERT_TRUE(target.kill(SIGKILL));
    (void)target.wait(10'000);
}

TEST_F(PinProcessTest, MenuRunsItsCommandsByPointerAndKeys) {
    auto studio = start({"--pin-file", png_.string(), "--at", "100,100"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    const auto open_menu = [&]() -> std::optional<platform::TopLevelWindow> {
        key(pin->id, "Shift");  // the pin takes the focus first
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "150", "140", "click", "3"});
        for (int i = 0; i < 200; ++i) {
            if (auto windows = platform::window_system().top_level_windows()) {
                for (const auto& window : *windows) {
                    if (window.pid == studio.pid() && window.id != pin->id && window.visible) return window;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    };
    // The menu opens at the pointer; its first row copies the image.
    const auto menu = open_menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rect.x, 150);
    EXPECT_EQ(menu->rect.y, 140);
    const auto layout = compute_pin_menu_layout(150, 140, {0, 0, 1920, 1080}, 1.0f);
    const auto root = pin_menu_root_rect(layout);
    const auto first_row_x = std::to_string(150 + static_cast<int>(root.x + 60));
    const auto first_row_y = std::to_string(140 + static_cast<int>(root.y + kPinMenuPanelChrome / 2 + kPinMenuRowHeight / 2));
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", first_row_x, first_row_y});
    std::this_thread::sleep_for(200ms);
    run_tool("/usr/bin/xdotool", {"click", "1"});
    const auto pasted = folder_.path() / "menu-copy.png";
    bool copied = false;
    for (int i = 0; i < 120 && !copied; ++i) {
        copied = paste_png(pasted) && std::filesystem::file_size(pasted) > 0;
        if (!copied) std::this_thread::sleep_for(250ms);
    }
    ASSERT_TRUE(copied);
    auto image = image::load_image_file(pasted);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, fixture_image().pixels);

    // By keys: the last row closes the pin, which keeps its record.
    ASSERT_TRUE(open_menu());
    run_tool("/usr/bin/xdotool", {"key", "End", "Return"});
    auto ended = studio.wait(10'000);
    ASSERT_TRUE(ended && *ended);
    EXPECT_EQ(**ended, 0);
}

// The PNG files written anywhere in the test's folder but the sources and the pins' workspace.
std::vector<std::filesystem::path> written_pngs(const std::filesystem::path& folder,
                                                const std::vector<std::filesystem::path>& sources) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".png" && std::ranges::find(sources, entry.path()) == sources.end() &&
            entry.path().string().find("pin-workspace") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// How many pixels of `expected`, from column `left` and row `top` on, the screen shows where the
// picture's corner stands at (`x`, `y`).
int matching_pixels(const image::BgraImage& expected, std::int32_t x, std::int32_t y, std::uint32_t left = 0,
                    std::uint32_t top = 0) {
    auto shot = platform::snapshot_screen_rect({x + static_cast<std::int32_t>(left), y + static_cast<std::int32_t>(top),
                                                static_cast<std::int32_t>(expected.width - left),
                                                static_cast<std::int32_t>(expected.height - top)});
    if (!shot) return 0;
    int same = 0;
    for (std::uint32_t row = top; row < expected.height; ++row) {
        for (std::uint32_t column = left; column < expected.width; ++column) {
            const auto* got = (*shot)->row(row - top) + (column - left) * 4;
            const auto* want = &expected.pixels[(row * expected.width + column) * 4];
            same += got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
        }
    }
    return same;
}

// "Edit a copy" from the pin's menu opens the editor on the pin's pixels; what is drawn there and
// saved through the save panel goes to a new file, and the pin and its file stay as they were.
TEST_F(PinProcessTest, EditACopyOpensTheEditorAndSavesANewFileLeavingThePin) {
    // Tall enough that the editor's bars, over the picture's top part, leave its bottom rows bare.
    const image::BgraImage picture = testing::asymmetric_pattern(480, 320);
    const auto source = folder_.path() / "wide.png";
    ASSERT_TRUE(image::save_png_file(picture.width, picture.height, picture.pixels, source));
    const std::string before = [&] {
        std::ifstream in(source, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();
    // Clear of where the editor opens, centred on the screen.
    auto studio = start({"--pin-file", source.string(), "--at", "1300,700"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    key(pin->id, "Shift");
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "1350", "740", "click", "3"});
    std::this_thread::sleep_for(500ms);
    // The root rows: copy, save as, quick save, then "Edit / annotate a copy".
    run_tool("/usr/bin/xdotool", {"key", "Home", "Down", "Down", "Down", "Return"});
    const auto window_titled = [&](const std::string& title) -> std::optional<platform::TopLevelWindow> {
        for (int i = 0; i < 500; ++i) {
            if (auto windows = platform::window_system().top_level_windows()) {
                for (const auto& window : *windows) {
                    if (window.pid == studio.pid() && window.visible && window.title == title) return window;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    };
    const auto editor = window_titled("Lumetra · Image editor");
    ASSERT_TRUE(editor) << "no editor window opened";
    EXPECT_EQ(editor->rect.width, 860);
    EXPECT_EQ(editor->rect.height, 600);
    std::this_thread::sleep_for(1s);
    // The picture stands at the editor's top-left corner pixel for pixel (the selection's frame
    // runs along its edges).
    EXPECT_GT(matching_pixels(picture, editor->rect.x, editor->rect.y, 0, 230), 470 * 80);

    // An arrow across the picture's bottom part, then Ctrl+S: a copy has no file, so the save panel
    // asks, and its own Ctrl+S saves where it proposes.
    key(editor->id, "2");
    const auto at = [&](int dx, int dy) {
        return std::vector<std::string>{"mousemove", "--sync", std::to_string(editor->rect.x + dx),
                                        std::to_string(editor->rect.y + dy)};
    };
    run_tool("/usr/bin/xdotool", at(20, 240));
    run_tool("/usr/bin/xdotool", {"mousedown", "1"});
    run_tool("/usr/bin/xdotool", at(200, 270));
    run_tool("/usr/bin/xdotool", at(400, 300));
    run_tool("/usr/bin/xdotool", {"mouseup", "1"});
    std::this_thread::sleep_for(300ms);
    key(editor->id, "ctrl+s");
    const auto panel = window_titled("Save image");
    ASSERT_TRUE(panel) << "the save panel did not open";
    std::this_thread::sleep_for(500ms);
    key(panel->id, "ctrl+s");
    std::vector<std::filesystem::path> saved;
    for (int i = 0; i < 500 && saved.empty(); ++i) {
        std::this_thread::sleep_for(20ms);
        saved = written_pngs(folder_.path(), {png_, source});
    }
    ASSERT_EQ(saved.size(), 1u);
    std::this_thread::sleep_for(200ms);
    auto copy = image::load_image_file(saved.front());
    ASSERT_TRUE(copy) << copy.error().message().en;
    ASSERT_EQ(copy->width, 480u);
    ASSERT_EQ(copy->height, 320u);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        changed += copy->pixels[i] != picture.pixels[i] || copy->pixels[i + 1] != picture.pixels[i + 1];
    }
    EXPECT_GT(changed, 300u) << "the arrow is in the copy";
    EXPECT_LT(changed, 480u * 320u / 8) << "and the rest is the pin's picture";

    // The editor stays open after saving; the pin still shows its own pixels, the file is as it was.
    EXPECT_TRUE(window_titled("Lumetra · Image editor"));
    EXPECT_EQ(matching_pixels(picture, pin->rect.x, pin->rect.y), 480 * 320);
    std::ifstream in(source, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
    ASSERT_TRUE(studio.kill(SIGKILL));
    (void)studio.wait(10'000);
}

// Waits until the window seen at a screen point is the pin's shadow edge at `expected`, or, for
// none, is no shadow edge of the pin.
bool shadow_edge_becomes(std::int32_t x, std::int32_t y, platform::NativeWindow pin,
                         std::optional<platform::PhysicalRect> expected) {
    for (int i = 0; i < 250; ++i) {
        std::optional<platform::PhysicalRect> seen;
        if (auto top = platform::top_level_at_point(x, y); top && *top) {
            if (auto facts = platform::read_layered_window(**top);
                facts && facts->class_name == kPinShadowClass && facts->owner == pin && facts->depth == 32) {
                seen = facts->rect;
            }
        }
        if (seen == expected) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST_F(PinProcessTest, ShadowEdgesFollowThePinAndHideWhenTurnedOff) {
    // The edges show only where a compositor blends them.
    if (!std::filesystem::exists("/usr/bin/xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    auto compositor = platform::Process::spawn({"/usr/bin/xcompmgr", {}, {}});
    ASSERT_TRUE(compositor);
    for (int i = 0; i < 500 && !platform::compositing_manager_running().value_or(false); ++i) std::this_thread::sleep_for(10ms);
    auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    // The shadow is made once the pin's first frame is on screen, not before it.
    bool owned = false;
    for (int i = 0; i < 250 && !owned; ++i) {
        owned = platform::window_system().get_window_property(pin->id, kPinShadowOwnerProperty).value_or(0) != 0;
        if (!owned) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(owned);
    // The right edge: 10 pixels wide beside the 120 × 80 pin.
    EXPECT_TRUE(shadow_edge_becomes(425, 240, pin->id, platform::PhysicalRect{420, 200, 10, 80}));

    // The pin moves by ten pixels: the edge moves with it.
    key(pin->id, "shift+Right");
    EXPECT_TRUE(shadow_edge_becomes(435, 240, pin->id, platform::PhysicalRect{430, 200, 10, 80}));

    // Y turns the shadow off: the edges hide; again, they come back.
    key(pin->id, "y");
    EXPECT_TRUE(shadow_edge_becomes(435, 240, pin->id, std::nullopt));
    key(pin->id, "y");
    EXPECT_TRUE(shadow_edge_becomes(435, 240, pin->id, platform::PhysicalRect{430, 200, 10, 80}));
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
    (void)compositor->kill(SIGTERM);
    (void)compositor->wait(5000);
}

TEST_F(PinProcessTest, UnderACompositorTheGlowBlendsBesideThePin) {
    if (!std::filesystem::exists("/usr/bin/xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    auto compositor = platform::Process::spawn({"/usr/bin/xcompmgr", {}, {}});
    ASSERT_TRUE(compositor);
    for (int i = 0; i < 500 && !platform::compositing_manager_running().value_or(false); ++i) std::this_thread::sleep_for(10ms);
    auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    ASSERT_TRUE(shadow_edge_becomes(425, 240, pin->id, platform::PhysicalRect{420, 200, 10, 80}));
    // Two pixels right of the pin: the glow over the desktop, then the desktop alone. What the
    // user sees is the root as the server has it; our own grab leaves the glow out.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> screen(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(screen.get())).data->root;
    auto pixel_at = [&](std::int32_t x, std::int32_t y) {
        std::array<int, 3> colour{-1, -1, -1};
        const auto cookie = xcb_get_image(screen.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y), 1, 1, ~0u);
        if (auto* image = xcb_get_image_reply(screen.get(), cookie, nullptr)) {
            const auto* p = xcb_get_image_data(image);
            colour = {p[0], p[1], p[2]};
            std::free(image);
        }
        return colour;
    };
    auto grabbed_at = [](std::int32_t x, std::int32_t y) {
        std::array<int, 3> colour{-1, -1, -1};
        if (auto shot = platform::snapshot_screen_rect({x, y, 1, 1})) {
            const auto* p = (*shot)->row(0);
            colour = {p[0], p[1], p[2]};
        }
        return colour;
    };
    std::array<int, 3> glowing{};
    for (int i = 0; i < 100; ++i) {
        glowing = pixel_at(422, 240);
        if (glowing != pixel_at(431, 240)) break;  // the compositor has drawn the edge
        std::this_thread::sleep_for(20ms);
    }
    const std::array<int, 3> grabbed_beside = grabbed_at(422, 240);
    key(pin->id, "y");
    ASSERT_TRUE(shadow_edge_becomes(425, 240, pin->id, std::nullopt));
    std::array<int, 3> bare{};
    for (int i = 0; i < 100; ++i) {
        bare = pixel_at(422, 240);
        if (bare == pixel_at(431, 240)) break;
        std::this_thread::sleep_for(20ms);
    }
    // The glow's alpha at 2.5 pixels of the 10-pixel reach, its colour the theme's (0x667482) or,
    // while the pin is active, blue (0x4691CD), laid premultiplied over the desktop.
    const double u = 2.5 / 10;
    const int alpha = static_cast<int>(std::lround(92 * std::pow(1 - u, 3) * (1 + 2 * u)));
    auto blended_matches = [&](std::uint32_t rgb) {
        for (std::size_t c = 0; c < 3; ++c) {
            const int channel = static_cast<int>((rgb >> (8 * c)) & 0xFF);  // B, G, R
            const int expected = (channel * alpha + 127) / 255 + bare[c] * (255 - alpha) / 255;
            if (std::abs(glowing[c] - expected) > 2) return false;
        }
        return true;
    };
    EXPECT_TRUE(blended_matches(0x667482) || blended_matches(0x4691CD))
        << "glow " << glowing[2] << "," << glowing[1] << "," << glowing[0] << " over " << bare[2] << "," << bare[1]
        << "," << bare[0];
    // Our own grab showed the desktop there while the glow was on the screen.
    EXPECT_EQ(grabbed_beside, bare);
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
    (void)compositor->kill(SIGTERM);
    (void)compositor->wait(5000);
}

// Pixels of the screen row `y` between x0 and x1 that differ from the fixture under a pin at
// (left, top) shown one to one.
int pixels_off_fixture(std::int32_t left, std::int32_t top, std::int32_t y, std::int32_t x0, std::int32_t x1) {
    const auto expected = fixture_image();
    auto shot = platform::snapshot_screen_rect({x0, y, x1 - x0, 1});
    if (!shot) return -1;
    int off = 0;
    for (std::int32_t x = x0; x < x1; ++x) {
        const auto* got = (*shot)->row(0) + (x - x0) * 4;
        const auto* want = &expected.pixels[static_cast<std::size_t>(((y - top) * 120 + (x - left)) * 4)];
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++off;
    }
    return off;
}

bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 250; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST_F(PinProcessTest, DrawingThenUndoWalksAnnotationAdjustmentSnapshotOneStepPerPress) {
    auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    // A pen stroke along row 240 in annotation mode.
    key(pin->id, "space");
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "315", "240"});
    run_tool("/usr/bin/xdotool", {"mousedown", "1"});
    for (const char* x : {"330", "350", "370", "390", "405"}) run_tool("/usr/bin/xdotool", {"mousemove", "--sync", x, "240"});
    run_tool("/usr/bin/xdotool", {"mouseup", "1"});
    auto stroke_shown = [] { return pixels_off_fixture(300, 200, 240, 330, 390) >= 50; };
    auto stroke_gone = [] { return pixels_off_fixture(300, 200, 240, 330, 390) == 0; };
    // Row 205 is far from the stroke: it shows only the adjustments.
    auto untouched = [] { return pixels_off_fixture(300, 200, 205, 305, 415) == 0; };
    auto brightened = [] { return pixels_off_fixture(300, 200, 205, 305, 415) >= 100; };
    ASSERT_TRUE(eventually(stroke_shown));
    EXPECT_TRUE(untouched());

    // A copy carries the stroke.
    key(pin->id, "ctrl+c");
    const auto pasted = folder_.path() / "drawn.png";
    bool copied = false;
    for (int i = 0; i < 120 && !copied; ++i) {
        copied = paste_png(pasted) && std::filesystem::file_size(pasted) > 0;
        if (!copied) std::this_thread::sleep_for(250ms);
    }
    ASSERT_TRUE(copied);
    auto drawn = image::load_image_file(pasted);
    ASSERT_TRUE(drawn) << drawn.error().message().en;
    ASSERT_EQ(drawn->width, 120u);
    const auto fixture = fixture_image();
    int stroke_pixels = 0;
    for (std::size_t x = 30; x < 90; ++x) {
        const std::size_t at = (40 * 120 + x) * 4;
        if (drawn->pixels[at] != fixture.pixels[at] || drawn->pixels[at + 2] != fixture.pixels[at + 2]) ++stroke_pixels;
    }
    EXPECT_GE(stroke_pixels, 50);

    // Brightness +10 flattens the stroke into the image first.
    key(pin->id, "7");
    ASSERT_TRUE(eventually(brightened));
    EXPECT_TRUE(stroke_shown());

    // One press, one history: the adjustment, then the content before the flatten (the stroke
    // still there, on its layer), then the stroke itself.
    key(pin->id, "ctrl+z");
    ASSERT_TRUE(eventually(untouched));
    EXPECT_TRUE(stroke_shown());
    key(pin->id, "ctrl+z");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(stroke_shown());
    key(pin->id, "ctrl+z");
    ASSERT_TRUE(eventually(stroke_gone));
    EXPECT_TRUE(untouched());
    // Redo brings the stroke back.
    key(pin->id, "ctrl+shift+z");
    EXPECT_TRUE(eventually(stroke_shown));
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
}

TEST_F(PinProcessTest, ToolbarChoosesAToolUndoesAndFinishes) {
    auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    key(pin->id, "space");
    std::optional<platform::TopLevelWindow> bar;
    ASSERT_TRUE(eventually([&] {
        if (auto windows = platform::window_system().top_level_windows()) {
            for (const auto& w : *windows) {
                if (w.pid == studio.pid() && w.title == "Lumetra · Pin annotation toolbar" && w.visible) bar = w;
            }
        }
        return bar.has_value();
    }));
    // Its buttons take clicks once a frame of it is on screen.
    ASSERT_TRUE(eventually([&] {
        return platform::window_system().get_window_property(bar->id, platform::kSurfacePresentSerialProperty).value_or(0) != 0;
    }));
    // Below the pin, as wide as its buttons allow.
    EXPECT_GE(bar->rect.y, 280);
    EXPECT_GT(bar->rect.width, 400);
    // Buttons are 32 px with 2 px gaps inside a 10 px padding; separators are 7 px wide.
    auto click_button = [&](int left_px) {
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", std::to_string(bar->rect.x + left_px + 16),
                                      std::to_string(bar->rect.y + 26)});
        run_tool("/usr/bin/xdotool", {"click", "1"});
    };
    click_button(10 + 2 * 34);  // the third button: the rectangle
    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "315", "225"});
    run_tool("/usr/bin/xdotool", {"mousedown", "1"});
    for (const char* at : {"340 235", "370 245", "405 255"}) {
        const std::string point(at);
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", point.substr(0, 3), point.substr(4)});
    }
    run_tool("/usr/bin/xdotool", {"mouseup", "1"});
    // A rectangle, not a stroke: its top edge is drawn, its inside left alone.
    auto top_edge = [] { return pixels_off_fixture(300, 200, 225, 320, 400) >= 50; };
    ASSERT_TRUE(eventually(top_edge));
    EXPECT_LE(pixels_off_fixture(300, 200, 240, 325, 395), 4);

    click_button(10 + 10 * 34 + 9);  // undo
    EXPECT_TRUE(eventually([] { return pixels_off_fixture(300, 200, 225, 320, 400) == 0; }));
    click_button(10 + 10 * 34 + 9 + 34);  // redo
    EXPECT_TRUE(eventually(top_edge));
    click_button(10 + 14 * 34 + 18);  // finish: the toolbar goes
    EXPECT_TRUE(eventually([&] {
        auto windows = platform::window_system().top_level_windows();
        if (!windows) return false;
        for (const auto& w : *windows) {
            if (w.id == bar->id) return !w.visible;
        }
        return true;
    }));
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
}

// "More drawing tools" opens the picker under the toolbar; Esc closes it, and choosing a tool
// there returns to the pin drawing with that tool.
TEST_F(PinProcessTest, ToolPickerChoosesAToolAndEscapeClosesIt) {
    auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
    const auto pin = prepared_pin_of(studio.pid());
    ASSERT_TRUE(pin);
    key(pin->id, "space");
    auto window_titled = [&](const std::string& title) -> std::optional<platform::TopLevelWindow> {
        if (auto windows = platform::window_system().top_level_windows()) {
            for (const auto& w : *windows) {
                if (w.pid == studio.pid() && w.title == title && w.visible) return w;
            }
        }
        return std::nullopt;
    };
    std::optional<platform::TopLevelWindow> bar;
    ASSERT_TRUE(eventually([&] { return (bar = window_titled("Lumetra · Pin annotation toolbar")).has_value(); }));
    ASSERT_TRUE(eventually([&] {
        return platform::window_system().get_window_property(bar->id, platform::kSurfacePresentSerialProperty).value_or(0) != 0;
    }));
    auto click = [&](std::int32_t x, std::int32_t y) {
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        run_tool("/usr/bin/xdotool", {"click", "1"});
    };
    // The tenth button: after drag, edit and the seven default tools.
    auto click_more = [&] { click(bar->rect.x + 10 + 9 * 34 + 16, bar->rect.y + 26); };
    const std::string title = "Lumetra · More drawing tools";

    click_more();
    std::optional<platform::TopLevelWindow> picker;
    ASSERT_TRUE(eventually([&] { return (picker = window_titled(title)).has_value(); }));
    EXPECT_GE(picker->rect.y, bar->rect.y + bar->rect.height) << "under the toolbar";
    run_tool("/usr/bin/xdotool", {"windowactivate", "--sync", std::to_string(picker->id)});
    run_tool("/usr/bin/xdotool", {"key", "--clearmodifiers", "Escape"});
    ASSERT_TRUE(eventually([&] { return !window_titled(title).has_value(); }));
    EXPECT_TRUE(window_titled("Lumetra · Pin annotation toolbar").has_value()) << "Esc closes only the picker";

    // The third item of the first section is the rectangle: three 108 px items to a row, 4 px apart.
    click_more();
    ASSERT_TRUE(eventually([&] { return (picker = window_titled(title)).has_value(); }));
    ASSERT_TRUE(eventually([&] {
        return platform::window_system().get_window_property(picker->id, platform::kSurfacePresentSerialProperty).value_or(0) != 0;
    }));
    // Any other key typed into the picker is the pin's: Shift+arrows move the pin 10 px.
    run_tool("/usr/bin/xdotool", {"windowactivate", "--sync", std::to_string(picker->id)});
    run_tool("/usr/bin/xdotool", {"key", "--clearmodifiers", "shift+Right"});
    EXPECT_TRUE(eventually([&] { return window_now(pin->id) && window_now(pin->id)->rect.x == 310; }));
    run_tool("/usr/bin/xdotool", {"key", "--clearmodifiers", "shift+Left"});
    ASSERT_TRUE(eventually([&] { return window_now(pin->id) && window_now(pin->id)->rect.x == 300; }));
    EXPECT_TRUE(window_titled(title).has_value()) << "the picker stays open";
    click(picker->rect.x + 7 + 2 * 112 + 54, picker->rect.y + 37 + 28 + 16);
    ASSERT_TRUE(eventually([&] { return !window_titled(title).has_value(); }));

    run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "315", "225"});
    run_tool("/usr/bin/xdotool", {"mousedown", "1"});
    for (const char* at : {"340 235", "370 245", "405 255"}) {
        const std::string point(at);
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", point.substr(0, 3), point.substr(4)});
    }
    run_tool("/usr/bin/xdotool", {"mouseup", "1"});
    // A rectangle's top edge along row 225, where a pen's diagonal would touch only a few pixels.
    EXPECT_TRUE(eventually([] { return pixels_off_fixture(300, 200, 225, 320, 400) >= 50; }));
    EXPECT_EQ(close_with_escape(pin->id, studio), 0);
}

// The drawing is kept in the record as the pin's annotation document: killed, the pin comes back
// with its stroke, which one undo takes away again.
TEST_F(PinProcessTest, SessionRestoreBringsTheDrawingBackWithItsHistory) {
    {
        auto studio = start({"--pin-file", png_.string(), "--at", "300,200"});
        const auto pin = prepared_pin_of(studio.pid());
        ASSERT_TRUE(pin);
        key(pin->id, "space");
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "315", "240"});
        run_tool("/usr/bin/xdotool", {"mousedown", "1"});
        for (const char* x : {"330", "350", "370", "390", "405"}) run_tool("/usr/bin/xdotool", {"mousemove", "--sync", x, "240"});
        run_tool("/usr/bin/xdotool", {"mouseup", "1"});
        ASSERT_TRUE(eventually([] { return pixels_off_fixture(300, 200, 240, 330, 390) >= 50; }));
        // The record takes the document soon after the stroke.
        ASSERT_TRUE(eventually([&] {
            auto workspace = pin::open_and_load_pin_workspace(workspace_root());
            return workspace && workspace->pins.size() == 1 && workspace->pins.front().raster_document &&
                   workspace->pins.front().original_file;
        }));
        ASSERT_TRUE(studio.kill(SIGKILL));
        ASSERT_TRUE(studio.wait(10'000).value_or(std::nullopt));
    }
    auto session = start({"--pin-session-restore"});
    const auto pin = prepared_pin_of(session.pid());
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->rect, (platform::PhysicalRect{300, 200, 120, 80}));
    EXPECT_TRUE(eventually([] { return pixels_off_fixture(300, 200, 240, 330, 390) >= 50; }));
    // Far from the stroke the image is the file's own: the drawing lies over the original.
    EXPECT_EQ(pixels_off_fixture(300, 200, 205, 305, 415), 0);
    key(pin->id, "ctrl+z");
    EXPECT_TRUE(eventually([] { return pixels_off_fixture(300, 200, 240, 330, 390) == 0; }));
    EXPECT_EQ(close_with_escape(pin->id, session), 0);
}

// Puts `text` on the clipboard; xclip stays behind as the selection's owner and ends with the X
// server.
void put_clipboard_text(const std::string& text, const std::filesystem::path& folder) {
    const auto source = folder / "text.txt";
    std::ofstream(source, std::ios::binary) << text;
    const int in = ::open(source.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    auto xclip = platform::Process::spawn({"/usr/bin/xclip", {"-selection", "clipboard"}, {}, in, -1});
    ::close(in);
    ASSERT_TRUE(xclip);
}

// Dark pixels (text ink) in the screen rectangle; -1 when the screen cannot be read.
int dark_pixels(platform::PhysicalRect rect) {
    auto shot = platform::snapshot_screen_rect(rect);
    if (!shot) return -1;
    int dark = 0;
    for (std::int32_t y = 0; y < rect.height; ++y) {
        for (std::int32_t x = 0; x < rect.width; ++x) {
            const auto* p = (*shot)->row(static_cast<std::uint32_t>(y)) + x * 4;
            if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++dark;
        }
    }
    return dark;
}

// Text on the clipboard becomes a text pin: white canvas, dark text, its text selected and copied
// back whole; killed, the pin comes back from its record as text, not as a picture of it.
TEST_F(PinProcessTest, ClipboardTextBecomesATextPinThatComesBackAsText) {
    const std::string text = "Lumetra 文字贴图\nsecond line";
    ASSERT_NO_FATAL_FAILURE(put_clipboard_text(text, folder_.path()));
    ASSERT_TRUE(eventually([&] { return clipboard_text() == text; }));
    const auto copy_all = [&](platform::NativeWindow pin) {
        run_tool("/usr/bin/xclip", {"-selection", "clipboard", "/dev/null"});
        key(pin, "ctrl+a");
        key(pin, "ctrl+c");
        return eventually([&] { return clipboard_text() == text; });
    };
    const auto stored_text = [&]() -> std::optional<std::string> {
        auto workspace = pin::open_and_load_pin_workspace(workspace_root());
        if (!workspace || workspace->pins.size() != 1 || !workspace->pins.front().text_document) return std::nullopt;
        const auto& objects = workspace->pins.front().text_document->objects;
        if (objects.size() != 1) return std::nullopt;
        return objects.front().text;
    };
    platform::PhysicalRect shown{};
    {
        auto studio = start({"--pin-clipboard", "--at", "300,300"});
        const auto pin = prepared_pin_of(studio.pid());
        ASSERT_TRUE(pin);
        shown = pin->rect;
        EXPECT_EQ(shown.x, 300);
        EXPECT_EQ(shown.y, 300);
        EXPECT_EQ(shown.width, 700);
        EXPECT_GE(shown.height, 72);
        EXPECT_TRUE(eventually([&] { return dark_pixels({300, 300, 700, shown.height}) > 200; })) << "the text is drawn";
        EXPECT_EQ(dark_pixels({300 + 500, 300, 200, shown.height}), 0) << "right of the text the canvas is blank";
        EXPECT_TRUE(copy_all(pin->id));
        ASSERT_TRUE(eventually([&] { return stored_text() == text; })) << "the record keeps the text itself";
        ASSERT_TRUE(studio.kill(SIGKILL));
        ASSERT_TRUE(studio.wait(10'000).value_or(std::nullopt));
    }
    auto session = start({"--pin-session-restore"});
    const auto pin = prepared_pin_of(session.pid());
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->rect, shown);
    EXPECT_TRUE(eventually([&] { return dark_pixels({300, 300, 700, shown.height}) > 200; }));
    EXPECT_TRUE(copy_all(pin->id)) << "the restored pin's text is text again";
    EXPECT_EQ(stored_text(), text);
    // Ctrl moves by word, and to the text's ends; Shift extends.
    const auto copy_after = [&](std::vector<std::string> keys) {
        run_tool("/usr/bin/xclip", {"-selection", "clipboard", "/dev/null"});
        for (const auto& k : keys) key(pin->id, k);
        key(pin->id, "ctrl+c");
        std::string copied;
        eventually([&] { return !(copied = clipboard_text()).empty(); });
        return copied;
    };
    EXPECT_EQ(copy_after({"ctrl+Home", "ctrl+shift+Right"}), "Lumetra");
    EXPECT_EQ(copy_after({"ctrl+End", "ctrl+shift+Left"}), "line");
    EXPECT_EQ(close_with_escape(pin->id, session), 0);
}

// A stroke drawn on a text pin makes its record keep the whole vector document; killed, the pin
// still comes back as a text pin whose text copies.
TEST_F(PinProcessTest, ATextPinWithADrawingComesBackAsATextPin) {
    const std::string text = "drawn over";
    ASSERT_NO_FATAL_FAILURE(put_clipboard_text(text, folder_.path()));
    ASSERT_TRUE(eventually([&] { return clipboard_text() == text; }));
    const auto mixed_stored = [&] {
        auto workspace = pin::open_and_load_pin_workspace(workspace_root());
        return workspace && workspace->pins.size() == 1 && workspace->pins.front().text_document &&
               workspace->pins.front().text_document->version == 2;
    };
    {
        auto studio = start({"--pin-clipboard", "--at", "300,300"});
        const auto pin = prepared_pin_of(studio.pid());
        ASSERT_TRUE(pin);
        key(pin->id, "space");
        run_tool("/usr/bin/xdotool", {"mousemove", "--sync", "600", "330"});
        run_tool("/usr/bin/xdotool", {"mousedown", "1"});
        for (const char* x : {"620", "640", "660", "680"}) run_tool("/usr/bin/xdotool", {"mousemove", "--sync", x, "335"});
        run_tool("/usr/bin/xdotool", {"mouseup", "1"});
        ASSERT_TRUE(eventually(mixed_stored));
        ASSERT_TRUE(studio.kill(SIGKILL));
        ASSERT_TRUE(studio.wait(10'000).value_or(std::nullopt));
    }
    auto session = start({"--pin-session-restore"});
    const auto pin = prepared_pin_of(session.pid());
    ASSERT_TRUE(pin);
    run_tool("/usr/bin/xclip", {"-selection", "clipboard", "/dev/null"});
    key(pin->id, "ctrl+a");
    key(pin->id, "ctrl+c");
    EXPECT_TRUE(eventually([&] { return clipboard_text() == text; }));
    EXPECT_TRUE(mixed_stored());
    // The stroke came back with its step: undone, the record keeps the text alone on the canvas,
    // still as a mixed document while the stroke waits to be redone.
    key(pin->id, "ctrl+z");
    EXPECT_TRUE(eventually([&] {
        auto workspace = pin::open_and_load_pin_workspace(workspace_root());
        if (!workspace || workspace->pins.size() != 1 || !workspace->pins.front().text_document) return false;
        const auto& stored = *workspace->pins.front().text_document;
        return stored.version == 2 && stored.mixed_document && stored.mixed_document->objects.size() == 1 &&
               stored.mixed_document->history && stored.mixed_document->history->redo.size() == 1;
    }));
    EXPECT_EQ(close_with_escape(pin->id, session), 0);
}

TEST_F(PinProcessTest, AFileThatIsNoImageEndsWithStatusOne) {
    const auto text = folder_.path() / "note.png";
    {
        std::FILE* file = std::fopen(text.c_str(), "w");
        std::fputs("not an image", file);
        std::fclose(file);
    }
    auto studio = start({"--pin-file", text.string(), "--at", "100,100"});
    // The error box of a failed start waits for the user.
    std::optional<int> status;
    for (int i = 0; i < 100 && !status; ++i) {
        run_tool("/usr/bin/xdotool", {"key", "Return"});
        status = studio.wait(100).value_or(std::nullopt);
    }
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
}

} // namespace
} // namespace brivanta::pin_window
