/*
 * Puts a computed picture on the real desktop, grabs it back and compares the bytes, so one run
 * exercises windows, live capture, stitching, saving and undo together. LongSmokeFixture owns the
 * windows, long_smoke_pattern supplies both what is painted and what is expected, and read_fixture
 * turns each grab into a frame for the stitcher. The steps build on one another: offset 0 must be
 * read before the pattern scrolls, and the long image composed before undo drops the second frame.
 * A failing step returns its error and leaves the sink without a line.
 */
#include "selftest/long_smoke.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "grab/live_capture.hpp"
#include "grab/monitor_capture.hpp"
#include "image/save_by_extension.hpp"
#include "long_clip/long_document.hpp"
#include "long_clip/long_stitcher.hpp"
#include "long_clip/stitch_stream.hpp"
#include "platform/capture_exclusion.hpp"
#include "platform/layered_window.hpp"
#include "selftest/quality_sheet.hpp"

namespace brivanta::selftest {

namespace {

constexpr std::int32_t kFixtureInset = 40;
// Relative to the pattern's corner: the panel covers columns 80 to 179 and rows 40 to 109, wholly
// inside the 320 × 180 pattern. A panel that got into a grab would therefore change pixels that
// are compared.
constexpr platform::PhysicalRect kPanelOffset{80, 40, 100, 70};
constexpr auto kSettle = std::chrono::milliseconds(250);
// Fixed text, not built from the run: 225 is 180 + 45, so a change to the pattern's height or the
// scroll has to be repeated here.
constexpr std::string_view kSuccessLine =
    R"({"test":"dxgi_scroll_stitch_excluded_panel_undo","width":320,"height":225,"ok":true})";

core::Error failure(std::string text) { return core::Error::internal(std::move(text)); }

image::BgraImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (std::uint64_t i = 0; i < std::uint64_t{width} * height; ++i) image.pixels.insert(image.pixels.end(), {b, g, r, 255});
    return image;
}

// The two fixture windows. Both are override-redirect, so they stand exactly where they are put
// and take no focus; every request is checked, so once a call returns the server shows what it
// asked for. Closing them happens on every path, as the destructor does it.
class LongSmokeFixture {
public:
    static core::Result<std::unique_ptr<LongSmokeFixture>> open(std::int32_t monitor_x, std::int32_t monitor_y) {
        // The fixture exists before its windows, so an early return from a later step still runs
        // the destructor, which skips a handle that is still 0.
        auto fixture = std::unique_ptr<LongSmokeFixture>(new LongSmokeFixture);
        fixture->pattern_rect_ = {monitor_x + kFixtureInset, monitor_y + kFixtureInset,
                                  static_cast<std::int32_t>(kLongSmokeWidth), static_cast<std::int32_t>(kLongSmokeHeight)};
        BRIVANTA_TRY(fixture->pattern_, platform::create_layered_window("Brivanta.LongSmoke.Fixture", 0));
        // Uploads the first picture before the window is shown. It needs pattern_rect_, which is
        // why the rectangle is filled in first.
        BRIVANTA_TRY_VOID(fixture->show_offset(0));
        BRIVANTA_TRY_VOID(platform::show_layered_window_above(fixture->pattern_, 0));
        BRIVANTA_TRY(fixture->panel_, platform::create_layered_window("Brivanta.LongSmoke.Fixture", 0));
        // Excluded before it is shown, so there is no moment at which a grab could pick the panel
        // up.
        BRIVANTA_TRY_VOID(platform::set_window_capture_excluded(fixture->panel_, true));
        const platform::PhysicalRect panel{fixture->pattern_rect_.x + kPanelOffset.x,
                                           fixture->pattern_rect_.y + kPanelOffset.y, kPanelOffset.width,
                                           kPanelOffset.height};
        // Red 255, green 255, blue 0: a yellow that no pixel of the pattern can hide.
        const auto yellow = solid_image(kPanelOffset.width, kPanelOffset.height, 0, 255, 255);
        BRIVANTA_TRY_VOID(platform::upload_layered_window(fixture->panel_, panel, yellow.pixels));
        BRIVANTA_TRY_VOID(platform::show_layered_window_above(fixture->panel_, 0));
        return fixture;
    }

    LongSmokeFixture(const LongSmokeFixture&) = delete;
    LongSmokeFixture& operator=(const LongSmokeFixture&) = delete;
    ~LongSmokeFixture() {
        if (panel_ != 0) (void)platform::destroy_layered_window(panel_);
        if (pattern_ != 0) (void)platform::destroy_layered_window(pattern_);
    }

    // Paints the pattern scrolled by `offset`; returns once the server has taken it.
    core::Result<void> show_offset(std::uint32_t offset) {
        const auto pattern = long_smoke_pattern(offset);
        return platform::upload_layered_window(pattern_, pattern_rect_, pattern.pixels);
    }

    core::DesktopRect pattern_area() const {
        return {pattern_rect_.x, pattern_rect_.y, kLongSmokeWidth, kLongSmokeHeight};
    }

private:
    LongSmokeFixture() = default;
    platform::NativeWindow pattern_ = 0;
    platform::NativeWindow panel_ = 0;
    platform::PhysicalRect pattern_rect_;
};

core::Result<long_clip::LongFrame> read_fixture(grab::LiveCapture& live, const LongSmokeFixture& fixture) {
    // Waits before every grab, because a picture the server has accepted may not have reached the
    // captured desktop yet; reading at once could return the previous offset.
    std::this_thread::sleep_for(kSettle);
    BRIVANTA_TRY(auto read, live.read_region(fixture.pattern_area()));
    auto frame = std::make_shared<image::BgraImage>();
    frame->width = read.width;
    frame->height = read.height;
    frame->pixels = std::move(read.pixels);
    return long_clip::LongFrame(std::move(frame));
}

// Exact comparison of size and all four channels, alpha included, with no tolerance: one differing
// byte fails.
bool shows_pattern(const image::BgraImage& image, std::uint32_t offset) {
    const auto expected = long_smoke_pattern(offset);
    return image.width == expected.width && image.height == expected.height && image.pixels == expected.pixels;
}

}  // namespace

image::BgraImage long_smoke_pattern(std::uint32_t offset) {
    image::BgraImage image;
    image.width = kLongSmokeWidth;
    image.height = kLongSmokeHeight;
    image.pixels.resize(static_cast<std::size_t>(kLongSmokeWidth) * kLongSmokeHeight * 4);
    auto* out = image.pixels.data();
    for (std::uint32_t j = 0; j < kLongSmokeHeight; ++j) {
        // Only offset + j enters the formulas, so row 0 at offset 45 equals row 45 at offset 0,
        // which is the overlap the stitcher has to find. Row 0, column 1 at offset 0 gives B =
        // (113 ^ 71) % 251 = 54, G = 19, R = 41. The remainder keeps colours at 250 or less, so
        // the panel's 255 cannot occur.
        const std::uint32_t r = offset + j;
        for (std::uint32_t i = 0; i < kLongSmokeWidth; ++i) {
            *out++ = static_cast<std::uint8_t>(((17 * r + 113 * i) ^ (71 * i + 157 * r)) % 251);
            *out++ = static_cast<std::uint8_t>((13 * r + 19 * i) % 251);
            *out++ = static_cast<std::uint8_t>((r * r + 41 * i) % 251);
            *out++ = 255;
        }
    }
    return image;
}

core::Result<void> run_long_self_test(core::json::LineSink sink) {
    core::Point<std::int32_t> corner;
    {
        // Only the corner outlives the block; the monitor object is gone before the fixture
        // windows and the live capture are opened.
        BRIVANTA_TRY(auto monitor, grab::capture_monitor_under_cursor());
        corner = {monitor.frame.rect.x, monitor.frame.rect.y};
    }
    BRIVANTA_TRY(auto fixture, LongSmokeFixture::open(corner.x, corner.y));
    BRIVANTA_TRY(auto live, grab::LiveCapture::open_desktop());

    BRIVANTA_TRY(auto first, read_fixture(live, *fixture));
    if (!shows_pattern(*first, 0)) return failure("DXGI 首帧与自绘源图不一致，或排除面板进入了画面");
    auto stitcher = long_clip::LongStitcher::start(first, long_clip::LongStitchConfig{});
    if (!stitcher) return failure("invalid initial stitch frame");

    BRIVANTA_TRY_VOID(fixture->show_offset(kLongSmokeScroll));
    BRIVANTA_TRY(auto scrolled, read_fixture(live, *fixture));
    if (!shows_pattern(*scrolled, kLongSmokeScroll)) return failure("滚动后的实时源图不一致");
    BRIVANTA_TRY(const auto added, long_clip::push_stitch_frame(*stitcher, scrolled));
    // The second frame overlaps the first by 135 of its 180 rows, so it must add exactly 45 and
    // bring the document to 225.
    if (added != kLongSmokeScroll || stitcher->document_height() != kLongSmokeHeight + kLongSmokeScroll) {
        return failure("实际滚动图拼接偏移错误");
    }

    const std::filesystem::path folder = "target/qa";
    BRIVANTA_TRY_VOID(create_output_folder(folder));
    BRIVANTA_TRY(auto long_image, long_clip::compose_long_image(stitcher->document()));
    BRIVANTA_TRY_VOID(image::save_image_by_extension(std::move(long_image), folder / "v04-long.png"));

    if (!stitcher->undo()) return failure("实际长截图撤销失败");
    // Composes again instead of trusting undo's return value: the result must have shrunk to 180
    // rows and match the first frame byte for byte.
    BRIVANTA_TRY(auto restored, long_clip::compose_long_image(stitcher->document()));
    if (!shows_pattern(restored, 0)) return failure("实际长截图撤销失败");

    sink(std::string(kSuccessLine) + "\n");
    return core::ok();
}

}  // namespace brivanta::selftest
