/*
 * Tests the checks that pin data must pass before it is used: global rectangles, raw pixels,
 * documents, presentation styles, edit sources and processing histories. Most cases start from a
 * valid value, change one part and compare the resulting message, with an empty string standing
 * for success. Where a value has two faults, the expected message also fixes the order of the
 * checks. The history tests share turned_history and kTurnedHost, which agree with each other
 * until a case edits one of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annotation/document_fixtures.hpp"
#include "pin/content/content_checks.hpp"
#include "pin/content/processing_history_checks.hpp"
#include "pin/document_wire.hpp"
#include "pin/object_restore.hpp"

namespace brivanta::pin {
namespace {

// 64-bit copies of the 32-bit limits, so that kMinI32 - 1 and kMaxI32 + 1 are ordinary values
// here.
constexpr std::int64_t kMinI32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxI32 = std::numeric_limits<std::int32_t>::max();

std::string error_text(const core::Result<void>& result) { return result ? "" : result.error().message().zh; }

TEST(CapturePinGlobalRect, FirstFailingEdgeWins) {
    struct Case {
        std::int64_t x, y;
        std::uint32_t width, height;
        const char* error;
    };
    // Emptiness is reported before a far-off position, left before top, and right before bottom.
    // The right and bottom edges are exclusive and must fit as well: y = kMaxI32 - 9 with height
    // 10 ends at kMaxI32 + 1 and fails, while kMaxI32 - 10 ends exactly on the limit.
    const Case cases[] = {
        {kMaxI32, 0, 1, 1, "截图贴图右边界溢出"},
        {kMinI32, kMinI32, 1, 1, ""},
        {1'000'000'000'000, 0, 0, 5, "截图贴图全局物理范围为空"},
        {0, 1'000'000'000'000, 5, 0, "截图贴图全局物理范围为空"},
        {kMaxI32 + 1, kMaxI32 + 1, 1, 1, "截图贴图左边界溢出"},
        {0, kMinI32 - 1, 1, 1, "截图贴图上边界溢出"},
        {-10, kMaxI32 - 9, 4'000'000'000u, 10, "截图贴图右边界溢出"},
        {-10, kMaxI32 - 9, 10, 10, "截图贴图下边界溢出"},
        {-10, kMaxI32 - 10, 10, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        const auto checked = check_capture_pin_global_rect(c.x, c.y, c.width, c.height);
        EXPECT_EQ(checked ? "" : checked.error().message().zh, c.error);
        if (checked) {
            // The casts lose nothing, because an accepted position lies within 32 bits.
            EXPECT_EQ(*checked, (GlobalPhysicalRect{static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y),
                                                    c.width, c.height}));
        }
    }
}

TEST(CapturePinRawPixels, MustBeTheSelectionPacked) {
    struct Case {
        std::uint32_t width, height;
        std::size_t bytes;
        std::uint32_t selection_width, selection_height;
        const char* error;
    };
    constexpr const char* kMismatch = "截图贴图 raw 像素与选区尺寸不一致";
    // In the last case 2^31 * 2^31 * 4 is 2^64, which wraps to 0 in 64 bits. It would then equal
    // the empty buffer, so the overflow has to be detected before the lengths are compared.
    const Case cases[] = {
        {1, 1, 4, 1, 1, ""},
        {1, 1, 5, 1, 1, kMismatch},
        {3, 2, 24, 2, 3, kMismatch},  // the right length, the sides swapped
        {3, 2, 24, 3, 2, ""},
        {1u << 31, 1u << 31, 0, 1u << 31, 1u << 31, "截图贴图像素尺寸溢出"},
    };
    for (const auto& c : cases) {
        image::BgraImage raw;
        raw.width = c.width;
        raw.height = c.height;
        raw.pixels.assign(c.bytes, 7);
        const auto checked = check_capture_pin_raw_pixels(std::move(raw), c.selection_width, c.selection_height);
        EXPECT_EQ(checked ? "" : checked.error().message().zh, c.error);
        if (checked) {
            EXPECT_EQ(checked->pixels.size(), c.bytes);
        }
    }
}

// A capture-backed document over a 300 x 200 domain whose visible range is 120 x 80 at (10, 20).
WireRasterDocument capture_document() {
    WireRasterDocument document;
    document.width = 300;
    document.height = 200;
    CaptureSourceMetadata source;
    source.version = 1;
    source.left = -50;
    source.top = 7;
    source.width = 300;
    source.height = 200;
    source.content = {10, 20, 120, 80};
    // A single plane covers the whole domain; a source without planes is refused.
    source.planes = {{0, 0, 300, 200}};
    document.capture_source = source;
    // An empty history is enough, but it has to be present when the document has a capture source.
    document.history = WireHistory{};
    return document;
}

TEST(RasterPinDocument, ContentSizeIsTheVisibleRangeOfACaptureElseTheCanvas) {
    WireRasterDocument plain;
    plain.width = 300;
    plain.height = 200;
    EXPECT_EQ(raster_pin_content_size(plain), (PixelSize{300, 200}));
    // The canvas is 300 x 200, yet a capture reports its content range of 120 x 80.
    EXPECT_EQ(raster_pin_content_size(capture_document()), (PixelSize{120, 80}));
}

TEST(RasterPinDocument, ValidationCoversRecordSourceAndDomain) {
    WireRasterDocument plain;
    plain.width = 300;
    plain.height = 200;
    EXPECT_TRUE(validate_raster_pin_document(plain));
    EXPECT_TRUE(validate_raster_pin_document(capture_document()));

    auto visible_only = capture_document();  // a canvas of the visible range, not of the domain
    visible_only.width = 120;
    visible_only.height = 80;
    EXPECT_EQ(error_text(validate_raster_pin_document(visible_only)), "截图贴图文档必须覆盖完整采样域");

    auto without_pixels = capture_document();
    without_pixels.capture_source->planes.clear();
    EXPECT_EQ(error_text(validate_raster_pin_document(without_pixels)), "截图贴图来源版本、可见范围或平面数量无效");

    auto without_history = capture_document();
    without_history.history.reset();
    // A plain document passes without a history, so the refusal comes from the capture source
    // being there.
    EXPECT_FALSE(validate_raster_pin_document(without_history));

    WireRasterDocument crowded = plain;  // two valid objects over the point budget together
    WireObject pen = wire_object_from_annotation(annotation::testing::rectangle(4), std::nullopt, {});
    // Each object passes its own check with 40,000 points; the two together bring 80,000 and
    // exceed what the document may hold.
    pen.points.resize(40'000, {3.0F, 4.0F});
    crowded.objects = {pen, pen};
    EXPECT_TRUE(check_wire_object(pen));
    EXPECT_EQ(error_text(validate_raster_pin_document(crowded)), "贴图历史超过对象、点数、文字或效果区域容量");
}

TEST(PresentationStyle, OnlyTheClampedFormPasses) {
    const WirePresentationStyle normal{};
    EXPECT_TRUE(check_presentation_style_normalised(normal));
    // Applies one edit to a copy of the default style, so the cases stay independent.
    const auto changed = [&](auto edit) {
        WirePresentationStyle style = normal;
        edit(style);
        return error_text(check_presentation_style_normalised(style));
    };
    constexpr std::string_view kRefused = "截图贴图外观必须是规范化参数";
    // Just above 48, which the last case accepts as the upper end together with a border of 8 and
    // a radius of 60.
    EXPECT_EQ(changed([](auto& s) { s.shadow_blur = 48.5f; }), kRefused);
    EXPECT_EQ(changed([](auto& s) { s.shadow_opacity = std::nanf(""); }), kRefused);
    // The comma makes two assignments in one statement. A radius of 0 is refused once corners are
    // enabled.
    EXPECT_EQ(changed([](auto& s) { s.corner_enabled = true, s.corner_radius = 0; }), kRefused);
    EXPECT_EQ(changed([](auto& s) { s.border_color = "white"; }), kRefused);
    EXPECT_EQ(changed([](auto& s) { s.shadow_blur = 48, s.border_thickness = 8, s.corner_radius = 60; }), "");
}

TEST(PinEditSource, FrameMustBeTheDocumentCanvasAndPacked) {
    WireRasterDocument document;
    document.width = 40;
    document.height = 30;
    image::BgraImage frame;
    frame.width = 40;
    frame.height = 30;
    // Packed means no row padding: 40 * 30 * 4 = 4800 bytes.
    frame.pixels.assign(40 * 30 * 4, 0);
    EXPECT_TRUE(check_pin_edit_source(frame, std::nullopt, document));

    constexpr std::string_view kMismatch = "贴图编辑来源与完整内容文档尺寸不匹配";
    auto short_frame = frame;
    // Drops one pixel, so the sides still match and the length alone is wrong.
    short_frame.pixels.resize(short_frame.pixels.size() - 4);
    EXPECT_EQ(error_text(check_pin_edit_source(short_frame, std::nullopt, document)), kMismatch);
    auto wider = frame;
    wider.width = 41;
    // This buffer is correctly packed for 41 x 30, which leaves the canvas width as the only
    // mismatch.
    wider.pixels.assign(41 * 30 * 4, 0);
    EXPECT_EQ(error_text(check_pin_edit_source(wider, std::nullopt, document)), kMismatch);
    auto empty = frame;
    empty.width = 0;
    EXPECT_EQ(error_text(check_pin_edit_source(empty, std::nullopt, document)), "文字贴图尺寸无效");

    WirePresentationStyle loose;
    loose.border_thickness = 9;
    // The frame is empty and the border of 9 is too thick; the style is the fault that gets
    // reported.
    EXPECT_EQ(error_text(check_pin_edit_source(empty, loose, document)), "截图贴图外观必须是规范化参数");
}

TEST(ProcessingAdjustments, TurnsBrightnessAndAdjustedSize) {
    struct Case {
        WireAdjustments adjustments;
        PixelSize base;
        const char* error;
    };
    // Turns run from 0 to 3 and brightness from -100 to 100. A side of 65535 is accepted and 70000
    // is not. The last case has short sides but 8000 * 4001 = 32,008,000 pixels, so the area is
    // limited too.
    const Case cases[] = {
        {{.turns = 3}, {70000, 10}, "贴图处理历史的图像尺寸无效"},
        {{.turns = 1}, {10, 65535}, ""},
        {{.brightness = -100}, {8, 8}, ""},
        {{.brightness = 100}, {8, 8}, ""},
        {{.brightness = -101}, {8, 8}, "贴图处理历史的旋转或亮度参数无效"},
        {{.turns = 4}, {8, 8}, "贴图处理历史的旋转或亮度参数无效"},
        {{}, {8000, 4001}, "贴图处理历史的图像尺寸无效"},
    };
    for (const auto& c : cases) {
        const auto checked = validate_pin_adjustments(c.adjustments, c.base);
        EXPECT_EQ(checked ? "" : checked.error().message().zh, c.error);
    }
}

// A history of a 300 x 200 original turned once (so 200 x 300) with `undo` and `redo` steps.
WireProcessingHistory turned_history(std::size_t undo, std::size_t redo) {
    WireProcessingHistory history;
    history.original_width = 300;
    history.original_height = 200;
    // One quarter turn swaps the sides of the original.
    history.width = 200;
    history.height = 300;
    history.current = {.turns = 1, .grayscale = true};
    WireProcessingStacks stacks;
    // Undo steps carry brightness 1, 2, 3 and redo steps -1, -2, -3, so a step can be recognised
    // by its value. Keep each stack to 100 steps at most, or the brightness leaves its range.
    for (std::size_t i = 0; i < undo; ++i) stacks.undo.push_back({.brightness = static_cast<std::int16_t>(i + 1)});
    // The index becomes an int before the subtraction, which would wrap around in an unsigned
    // type.
    for (std::size_t i = 0; i < redo; ++i) stacks.redo.push_back({.brightness = static_cast<std::int16_t>(-1 - static_cast<int>(i))});
    history.history = stacks;
    return history;
}

const ProcessingHost kTurnedHost{{.turns = 1, .grayscale = true}, {300, 200}, {200, 300}};

TEST(ProcessingHistoryHost, HistoryMustAgreeWithItsPin) {
    // The limit counts both stacks together: 40 + 24 = 64 steps pass and 40 + 25 = 65 do not.
    const auto stacks = check_processing_history_against_host(turned_history(40, 24), kTurnedHost);
    ASSERT_TRUE(stacks);
    EXPECT_EQ(stacks->undo.size(), 40u);
    EXPECT_EQ(error_text(validate_host_processing_history(turned_history(40, 25), kTurnedHost)),
              "贴图处理历史的版本或两栈总步数无效");

    auto bare = turned_history(0, 0);
    bare.history.reset();
    // A history without stacks is valid and yields two empty ones.
    EXPECT_EQ(check_processing_history_against_host(bare, kTurnedHost).value(), WireProcessingStacks{});

    // Takes the host by value and builds a new history, so an edit of either does not reach the
    // next case.
    const auto refused = [](auto edit, ProcessingHost host = kTurnedHost) {
        auto history = turned_history(2, 1);
        edit(history, host);
        return error_text(validate_host_processing_history(history, host));
    };
    // A zero side is reported as a bad size, although it also disagrees with the history.
    EXPECT_EQ(refused([](auto&, auto& h) { h.processed = {0, 300}; }), "贴图处理历史的图像尺寸无效");
    EXPECT_EQ(refused([](auto& s, auto&) { s.version = 2; }), "贴图处理历史的版本或源图尺寸与宿主不一致");
    EXPECT_EQ(refused([](auto& s, auto&) { s.original_width = 301; }), "贴图处理历史的版本或源图尺寸与宿主不一致");
    // 120 differs from the host as well, but the range is checked before the comparison.
    EXPECT_EQ(refused([](auto& s, auto&) { s.current.brightness = 120; }), "贴图处理历史的旋转或亮度参数无效");
    EXPECT_EQ(refused([](auto&, auto& h) { h.adjustments.invert = true; }),
              "贴图处理历史的当前参数或处理后尺寸与宿主不一致");
    // An even turn count keeps the original's orientation, which a 200 x 300 result lacks.
    EXPECT_EQ(refused([](auto& s, auto& h) { s.current.turns = 2, h.adjustments.turns = 2; }),
              "贴图处理历史的当前参数或处理后尺寸与宿主不一致");
    EXPECT_EQ(refused([](auto& s, auto&) { s.history->version = 2; }), "贴图处理历史的版本或两栈总步数无效");
    // Steps waiting in the stacks are checked too, not just the current adjustments.
    EXPECT_EQ(refused([](auto& s, auto&) { s.history->redo[0].turns = 5; }), "贴图处理历史的旋转或亮度参数无效");
}

TEST(ProcessingHistoryTrim, OldestStepOfTheLongerStackFirst) {
    auto history = turned_history(5, 2);
    std::vector<std::int16_t> dropped;
    for (;;) {
        // Copied before trimming, since the removed step can no longer be read from the history
        // afterwards.
        const auto before = *history.history;
        if (!trim_oldest_processing_step(history)) break;
        // If the undo stack did not shrink, the step came from redo. Starting at 5 and 2, three
        // undo steps go first; at 2 and 2 the tie falls to undo, then at 1 and 2 redo is longer.
        const bool from_undo = history.history->undo.size() < before.undo.size();
        dropped.push_back(from_undo ? before.undo.front().brightness : before.redo.front().brightness);
    }
    // undo, undo, undo, undo, redo, undo, redo; each the first (oldest) entry of its stack.
    EXPECT_EQ(dropped, (std::vector<std::int16_t>{1, 2, 3, 4, -1, 5, -2}));
    // Without stacks there is nothing to drop, and the call returns false just as it does for
    // empty ones.
    history.history.reset();
    EXPECT_FALSE(trim_oldest_processing_step(history));
}

}  // namespace
}  // namespace brivanta::pin
