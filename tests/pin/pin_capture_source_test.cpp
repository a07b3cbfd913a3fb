/*
 * Checks what a screenshot's CPU pixel source may contain, how it is described as metadata, and
 * whether the two and a visible pixel range agree. The helpers build small planes whose pixels
 * carry their own coordinates and a tag, so a comparison shows which plane supplied a pixel. The
 * limit tests start from a valid value, change it towards a boundary and compare the exact error
 * text, with an empty text standing for success. The later tests describe a live source, match the
 * description against it, and compare composed rows with bytes built by hand.
 */
#include "pin/pin_capture_source.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace brivanta::pin {
namespace {

// Appends one B, G, R, A pixel. (Inserting a braced list trips a false -Wstringop-overflow of g++ 12
// in optimised builds.)
void append_pixel(std::vector<std::uint8_t>& pixels, int b, int g, int r, int a) {
    // The cast keeps the low eight bits, so coordinates from 256 on wrap; the tests that read
    // pixel values stay below that.
    for (const int v : {b, g, r, a}) pixels.push_back(static_cast<std::uint8_t>(v));
}

// A plane whose pixel at (x, y) of the domain is (x, y, tag, 255), so composition order shows.
SamplingPlane plane(SourceRect rect, std::uint8_t tag) {
    image::BgraImage frame;
    frame.width = rect.width;
    frame.height = rect.height;
    for (std::uint32_t y = 0; y < rect.height; ++y)
        for (std::uint32_t x = 0; x < rect.width; ++x)
            append_pixel(frame.pixels, static_cast<int>(rect.x + x), static_cast<int>(rect.y + y), tag, 255);
    return {ui::RenderImage::from_image(std::move(frame)), rect};
}

// The domain is 40 × 30 pixels with its origin at (-10, -20). Plane rectangles count from the
// domain's corner, not from that signed origin, so {0, 0, 40, 30} covers it whole.
PinCaptureSource source_of(std::vector<SamplingPlane> planes, std::optional<image::BgraColour> fill = std::nullopt) {
    return {std::move(planes), -10, -20, 40, 30, fill};
}

// The visible content equals the whole 40 × 30 domain here, so a test that wants a smaller or
// larger range has to set it itself.
CaptureSourceMetadata metadata_of(std::vector<std::array<std::uint32_t, 4>> planes) {
    CaptureSourceMetadata m;
    m.version = 1;
    m.width = 40;
    m.height = 30;
    m.content = {0, 0, 40, 30};
    m.planes = std::move(planes);
    return m;
}

// Success maps to an empty text, so one comparison checks both the outcome and the reason of a
// refusal.
std::string message(const core::Result<void>& result) { return result ? "" : result.error().message().zh; }

TEST(PinCaptureSource, LiveSourceLimits) {
    EXPECT_EQ(message(validate_pin_capture_source(source_of({}))), "截图 CPU 来源缺少有效像素平面");
    EXPECT_EQ(message(validate_pin_capture_source(source_of({}, image::BgraColour{1, 2, 3, 255}))), "");

    // 64 planes are the most that pass. They share one rectangle, which also shows that
    // overlapping planes are allowed.
    std::vector<SamplingPlane> many(64, plane({0, 0, 2, 2}, 1));
    EXPECT_EQ(message(validate_pin_capture_source(source_of(many))), "");
    many.push_back(plane({0, 0, 2, 2}, 1));
    EXPECT_EQ(message(validate_pin_capture_source(source_of(many))), "截图 CPU 来源缺少有效像素平面");

    // With a fill and no planes, nothing but the origin can be the reason for a refusal below.
    PinCaptureSource edge = source_of({}, image::BgraColour{});
    edge.left = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(message(validate_pin_capture_source(edge)), "");
    // The last column, 2,147,483,647, would still fit a signed 32-bit number, but the edge after
    // it does not, and that is enough for a refusal.
    edge.left = std::numeric_limits<std::int32_t>::max() - 39;  // left + width = 2^31
    EXPECT_EQ(message(validate_pin_capture_source(edge)), "截图采样域尺寸或有符号原点无效");

    // Columns 30 … 40 need a width of 41, one more than the domain has.
    SamplingPlane outside = plane({30, 0, 11, 2}, 1);
    EXPECT_EQ(message(validate_pin_capture_source(source_of({outside}))), "截图 CPU 平面尺寸、stride 或像素长度无效");
    SamplingPlane mismatched = plane({0, 0, 4, 4}, 1);
    // The image stays 4 pixels wide while its rectangle now says 3; the two must agree.
    mismatched.rect.width = 3;
    EXPECT_EQ(message(validate_pin_capture_source(source_of({mismatched}))), "截图 CPU 平面尺寸、stride 或像素长度无效");

    const auto frame = plane({0, 0, 2, 2}, 1).image.frame(0);
    SamplingPlane two_frames{ui::RenderImage::create({frame, frame}), {0, 0, 2, 2}};
    EXPECT_EQ(message(validate_pin_capture_source(source_of({two_frames}))), "截图CPU平面帧格式无效");
}

TEST(PinCaptureSource, PlaneByteBudget) {
    // One plane of 16,384 × 4,096 pixels is exactly 256 MiB; a second pixel elsewhere is one too many.
    auto big = std::make_shared<image::BgraImage>();
    big->width = 16'384;
    big->height = 4'096;
    big->pixels.resize(kMaxCapturePlaneBytes);
    // The domain is 4,097 rows high so that the extra pixel's plane, at row 4,096, lies inside it
    // and only the byte budget can refuse it.
    PinCaptureSource source{{{ui::RenderImage::create({big}), {0, 0, 16'384, 4'096}}}, 0, 0, 16'384, 4'097, {}};
    EXPECT_EQ(message(validate_pin_capture_source(source)), "");
    source.planes.push_back(plane({0, 4'096, 1, 1}, 1));
    EXPECT_EQ(message(validate_pin_capture_source(source)), "截图 CPU 采样上下文超过 256 MiB");
}

TEST(PinCaptureSource, MetadataChecksInOrder) {
    struct Case {
        const char* name;
        void (*change)(CaptureSourceMetadata&);
        const char* message;
    };
    // Each row changes a fresh valid description and names the first error expected. The lambdas
    // capture nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"valid", [](CaptureSourceMetadata&) {}, ""},
        {"no planes, no fill", [](CaptureSourceMetadata& m) { m.planes.clear(); }, "截图贴图来源版本、可见范围或平面数量无效"},
        {"no planes, a fill", [](CaptureSourceMetadata& m) { m.planes.clear(); m.fill = std::array<std::uint8_t, 4>{}; }, ""},
        {"version 2", [](CaptureSourceMetadata& m) { m.version = 2; }, "截图贴图来源版本、可见范围或平面数量无效"},
        {"zero width", [](CaptureSourceMetadata& m) { m.width = 0; }, "截图采样域尺寸或有符号原点无效"},
        {"plane outside", [](CaptureSourceMetadata& m) { m.planes.push_back({39, 0, 2, 1}); }, "截图采样平面超出完整来源域"},
        {"65 planes", [](CaptureSourceMetadata& m) { m.planes.assign(65, {0, 0, 1, 1}); }, "截图贴图来源版本、可见范围或平面数量无效"},
        {"cursor 128 × 128", [](CaptureSourceMetadata& m) {
             // The domain grows to 200 × 200 because a 128-pixel cursor would not fit 40 × 30. Its
             // 128 × 128 × 4 bytes are exactly 64 KiB.
             m.width = m.height = 200;
             m.cursor = CursorPixels{{0, 0, 128, 128}, std::vector<std::uint8_t>(128 * 128 * 4)};
         }, ""},
        {"cursor 128 × 129", [](CaptureSourceMetadata& m) {
             // One more row makes 66,048 bytes. The cursor still fits the domain and its length
             // matches its size, so the size limit alone refuses it.
             m.width = m.height = 200;
             m.cursor = CursorPixels{{0, 0, 128, 129}, std::vector<std::uint8_t>(128 * 129 * 4)};
         }, "截图独立光标尺寸、范围或像素长度无效"},
        {"cursor one byte short", [](CaptureSourceMetadata& m) {
             // A 2 × 2 cursor needs 16 bytes.
             m.cursor = CursorPixels{{0, 0, 2, 2}, std::vector<std::uint8_t>(15)};
         }, "截图独立光标尺寸、范围或像素长度无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureSourceMetadata m = metadata_of({{0, 0, 40, 30}});
        c.change(m);
        EXPECT_EQ(message(validate_capture_source(m)), c.message);
    }

    // The visible content may hold 32,000,000 pixels and no more.
    CaptureSourceMetadata wide = metadata_of({});
    wide.fill = std::array<std::uint8_t, 4>{};
    // The domain holds 64,000 × 501 = 32,064,000 pixels, more than the limit, yet passes: the
    // content's 64,000 × 500 is what counts.
    wide.width = 64'000;
    wide.height = 501;
    wide.content = {0, 0, 64'000, 500};
    EXPECT_EQ(message(validate_capture_source(wide)), "");
    wide.content = {0, 0, 32'000'001, 1};
    wide.width = 65'535;
    EXPECT_EQ(message(validate_capture_source(wide)), "截图贴图来源版本、可见范围或平面数量无效");
}

TEST(PinCaptureSource, DescribeAndMatch) {
    // The second plane lies inside the first, so their order decides which one shows.
    const PinCaptureSource source = source_of({plane({0, 0, 40, 30}, 1), plane({5, 5, 10, 10}, 2)});
    const std::vector<std::uint8_t> cursor_bytes(2 * 3 * 4, 7);
    auto described = describe_capture_source(source, {1, 2, 30, 20}, CursorImage{cursor_bytes, 2, 3, {4, 4, 2, 3}});
    ASSERT_TRUE(described.has_value());
    EXPECT_EQ(described->left, -10);
    EXPECT_EQ(described->content, (std::array<std::uint32_t, 4>{1, 2, 30, 20}));
    EXPECT_TRUE(capture_source_matches(*described, source));
    // The overlay's image rectangle starts at (0, 0) because it addresses the cursor's own pixels;
    // the placement keeps the position in the domain.
    const auto overlay = cursor_overlay_from_metadata(*described);
    ASSERT_TRUE(overlay.has_value());
    EXPECT_EQ(overlay->image, (SourceRect{0, 0, 2, 3}));
    EXPECT_EQ(overlay->placement, (SourceRect{4, 4, 2, 3}));

    // Plane order matters.
    CaptureSourceMetadata swapped = *described;
    std::swap(swapped.planes[0], swapped.planes[1]);
    EXPECT_NE(swapped, *described);
    EXPECT_FALSE(capture_source_matches(swapped, source));

    // The 24 bytes suit 3 × 2 as well as 2 × 3, so the length is right and only the disagreement
    // with the 2 × 3 placement is left to refuse.
    const auto bad_cursor = describe_capture_source(source, {0, 0, 1, 1}, CursorImage{cursor_bytes, 3, 2, {4, 4, 2, 3}});
    ASSERT_FALSE(bad_cursor.has_value());
    EXPECT_EQ(bad_cursor.error().message().zh, "截图独立光标无效或超出64 KiB预算");
}

TEST(PinCaptureSource, VisibleRangeComparison) {
    // The first plane covers columns 0 … 19, the second columns 10 … 19 of rows 0 … 4, and the
    // fill shows from column 20 on.
    const PinCaptureSource source = source_of({plane({0, 0, 20, 30}, 1), plane({10, 0, 10, 5}, 2)}, image::BgraColour{9, 9, 9, 255});
    // Columns 8 … 23 of row 3: the first plane, then the second over it, then the fill.
    std::vector<std::uint8_t> expected;
    for (std::uint8_t x = 8; x < 24; ++x) {
        if (x >= 20) append_pixel(expected, 9, 9, 9, 255);
        else append_pixel(expected, x, 3, x >= 10 ? 2 : 1, 255);
    }
    EXPECT_TRUE(capture_source_matches_visible(source, {8, 3, 16, 1}, expected));
    // Byte 22 is the red byte of the sixth pixel, column 13. One flipped bit must be enough for a
    // mismatch.
    expected[4 * 5 + 2] ^= 1;
    EXPECT_FALSE(capture_source_matches_visible(source, {8, 3, 16, 1}, expected));
    // Columns 30 … 45 run past the 40-column domain, which gives false.
    EXPECT_FALSE(capture_source_matches_visible(source, {30, 3, 16, 1}, expected));

    // Without planes the fill alone supplies the pixels, alpha included.
    const PinCaptureSource blank = source_of({}, image::BgraColour{1, 2, 3, 4});
    std::vector<std::uint8_t> filled;
    for (int i = 0; i < 6; ++i) append_pixel(filled, 1, 2, 3, 4);
    EXPECT_TRUE(capture_source_matches_visible(blank, {0, 0, 3, 2}, filled));
    filled[0] = 0;
    EXPECT_FALSE(capture_source_matches_visible(blank, {0, 0, 3, 2}, filled));
}

TEST(PinCaptureSource, SizeEquals) {
    EXPECT_TRUE(size_equals({3, 4}, 3, 4));
    // A zero side makes the answer false even when both sizes agree.
    EXPECT_FALSE(size_equals({0, 4}, 0, 4));
    EXPECT_FALSE(size_equals({3, 4}, 4, 3));
}

}  // namespace
}  // namespace brivanta::pin
