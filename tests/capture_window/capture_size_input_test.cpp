/*
 * Exercises the typed position and size of a capture area, from text to applied rectangle. A field
 * is parsed to an integer, four fields are validated together against the desktop, and the panel
 * hands the resulting rectangle to a callback. Fields hold desktop coordinates while the rectangle
 * is relative to the desktop's top-left corner, so the two differ whenever the desktop does not
 * start at zero.
 */
#include "capture_window/capture_size_input.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

// The origin is negative, so a missing offset shows up: x runs from -1920 to the exclusive right
// edge 1920.
constexpr core::DesktopRect kDesktop{-1920, 0, 3840, 1080};

TEST(CaptureSizeInput, ParsesSignedIntegersOnly) {
    struct Case { const char* text; std::optional<std::int64_t> want; };
    // The twenty-digit value exceeds the 64-bit range and must give no value instead of wrapping.
    for (const Case c : {Case{" 100 ", 100}, Case{"+100", 100}, Case{"-5", -5}, Case{"1e3", std::nullopt},
                         Case{"100px", std::nullopt}, Case{"", std::nullopt}, Case{"-", std::nullopt},
                         Case{"+", std::nullopt}, Case{"+-1", std::nullopt}, Case{"99999999999999999999", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_size_field(c.text), c.want);
    }
}

TEST(CaptureSizeInput, ValidatesInTheReportedOrder) {
    const auto check = [](std::array<std::string, 4> fields, std::array<bool, 4> composing = {}) {
        return validate_size_input(fields, composing, kDesktop);
    };
    EXPECT_EQ(*check({"-1920", "0", "100", "50"}), (PixelRect{0, 0, 100, 50}));
    EXPECT_EQ(*check({"1820", "0", "100", "1080"}), (PixelRect{3740, 0, 100, 1080}));  // ends at the right edge
    // One pixel further than the case above: 1821 + 100 = 1921, past the edge at 1920.
    EXPECT_EQ(check({"1821", "0", "100", "1080"}).error().message().zh, "选区超出桌面范围，请调整坐标或尺寸");
    EXPECT_EQ(check({"0", "0", "0", "5"}).error().message().en, "Width and height must be greater than 0");
    // Both X and the width are bad here; the integer check on X is the one reported.
    EXPECT_EQ(check({"x", "0", "0", "5"}).error().message().en, "X must be an integer");
    EXPECT_EQ(check({"0", "0", "5", "5"}, {false, false, true, false}).error().message().en,
              "Confirm the IME candidate before applying");
    EXPECT_EQ(validate_size_input({"0", "0", "5", "5"}, {}, {0, 0, 0, 10}).error().message().zh, "桌面范围已失效，请重新截图");
}

TEST(CaptureSizeInput, ApplyClosesOnlyOnSuccess) {
    CaptureSizeInput panel({kDesktop, {0, 0, 10, 10}, {-1920, 0, 3840, 1080}, {}});
    panel.fields = {"-1900", "10", "200", "100"};
    // The callback's result has two levels: an empty outer optional means the window is gone, an
    // inner text is a refusal, and an empty inner one is success.
    panel.apply([](const SizeInputSnapshot&, const PixelRect&) { return std::nullopt; });
    EXPECT_EQ(panel.status()->en, "Capture window closed");
    EXPECT_FALSE(panel.closed());
    panel.apply([](const SizeInputSnapshot&, const PixelRect&) {
        return std::optional<std::optional<core::BilingualText>>{core::BilingualText{"选区已改变，请重新打开尺寸输入", "Selection changed; reopen the size input"}};
    });
    EXPECT_FALSE(panel.closed());
    PixelRect applied{};
    panel.apply([&](const SizeInputSnapshot&, const PixelRect& rect) {
        applied = rect;
        return std::optional<std::optional<core::BilingualText>>{std::optional<core::BilingualText>{}};
    });
    EXPECT_TRUE(panel.closed());
    // x is -1900 - (-1920) = 20.
    EXPECT_EQ(applied, (PixelRect{20, 10, 200, 100}));
    int calls = 0;
    panel.apply([&](const SizeInputSnapshot&, const PixelRect&) { ++calls; return std::nullopt; });
    EXPECT_EQ(calls, 0);  // a second Enter does nothing
}

}  // namespace
}  // namespace brivanta::capture_window
