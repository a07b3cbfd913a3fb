/*
 * Checks how the area to export is worked out from the canvas, the selection, the pasted content
 * and a lasso's bounds. The area is the selection, the content, or their intersection when both
 * are given, and a mask then cuts it further. Where nothing usable is left, the result carries an
 * error whose message tells the user which input was at fault.
 */
#include "capture_window/output_area.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

// The far edges are part of the range: a selection from 900 that is 100 wide ends at 1000 and is
// accepted, and one of 101 is refused.
constexpr CanvasBounds kCanvas{0, 0, 1000, 800};
constexpr const char* kSelectFirst = "请先选择截图范围";

TEST(ResolveOutputArea, PicksSelectionOrContent) {
    struct Case {
        const char* name;
        std::optional<PixelRect> selection, content;
        std::optional<PixelRect> want;
        const char* error;
    };
    // A case with an error leaves `want` empty, and one without leaves `error` null; the loop
    // chooses its checks by `error`.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, std::nullopt, kSelectFirst},
        {"zero width", PixelRect{10, 10, 0, 5}, std::nullopt, std::nullopt, kSelectFirst},
        {"ends at the edge", PixelRect{900, 700, 100, 100}, std::nullopt, PixelRect{900, 700, 100, 100}, nullptr},
        {"one pixel beyond", PixelRect{900, 700, 101, 100}, std::nullopt, std::nullopt, kSelectFirst},
        {"content only", std::nullopt, PixelRect{5, 6, 7, 8}, PixelRect{5, 6, 7, 8}, nullptr},
        {"intersected", PixelRect{10, 10, 100, 100}, PixelRect{50, 50, 200, 200}, PixelRect{50, 50, 60, 60}, nullptr},
        {"disjoint", PixelRect{0, 0, 10, 10}, PixelRect{20, 20, 5, 5}, std::nullopt, "选区与贴图内容没有交集"},
        {"touching", PixelRect{0, 0, 10, 10}, PixelRect{10, 0, 5, 5}, std::nullopt, "选区与贴图内容没有交集"},
        {"bad content", PixelRect{0, 0, 10, 10}, PixelRect{990, 0, 50, 5}, std::nullopt, "贴图内容范围无效，请重新选择"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto area = resolve_output_area(kCanvas, c.selection, c.content);
        if (c.error) {
            ASSERT_FALSE(area.has_value());
            EXPECT_EQ(area.error().message().zh, c.error);
        } else {
            ASSERT_TRUE(area.has_value());
            EXPECT_EQ(*area, *c.want);
        }
    }
}

// Fractional mask bounds grow outwards to whole pixels: 10.5 to 15.5 becomes 10 to 16, so 6 wide.
// The mask from −50 to −30 ends left of the selection. Without a selection, that error comes
// first, mask or not.
TEST(ResolveMaskedOutputArea, CutsToTheMaskBounds) {
    const PixelRect selection{0, 0, 100, 100};
    EXPECT_EQ(*resolve_masked_output_area(kCanvas, selection, std::nullopt, core::RectF{10.5f, 10.5f, 5, 5}),
              (PixelRect{10, 10, 6, 6}));
    EXPECT_EQ(*resolve_masked_output_area(kCanvas, selection, std::nullopt, std::nullopt), selection);
    const auto left = resolve_masked_output_area(kCanvas, selection, std::nullopt, core::RectF{-50, 10, 20, 20});
    ASSERT_FALSE(left.has_value());
    EXPECT_EQ(left.error().message().en, "The lasso does not overlap the selection");
    EXPECT_EQ(resolve_masked_output_area(kCanvas, std::nullopt, std::nullopt, core::RectF{0, 0, 5, 5})
                  .error().message().zh, kSelectFirst);
}

}  // namespace
}  // namespace brivanta::capture_window
