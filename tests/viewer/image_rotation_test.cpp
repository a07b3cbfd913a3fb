#include "viewer/image_rotation.hpp"

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

// A W × H image whose every byte tells its pixel and channel apart.
image::BgraImage numbered(std::uint32_t w, std::uint32_t h) {
    image::BgraImage img{{}, 0, w, h};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (std::uint8_t c = 0; c < 4; ++c) img.pixels.push_back(static_cast<std::uint8_t>((y * w + x) * 4 + c));
    return img;
}

// One clockwise quarter turn written from its definition: the left column, read bottom to top,
// becomes the top row. Several turns are this one applied again.
image::BgraImage turned_once(const image::BgraImage& in) {
    image::BgraImage out{std::vector<std::uint8_t>(in.pixels.size()), 0, in.height, in.width};
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                out.pixels[((x * out.width) + (in.height - 1 - y)) * 4 + c] = in.pixels[(y * in.width + x) * 4 + c];
    return out;
}

TEST(ImageRotation, EveryTurnMatchesRepeatedQuarterTurns) {
    const image::BgraImage source = numbered(3, 2);
    image::BgraImage expected = source;
    for (std::uint8_t turns = 0; turns < 4; ++turns) {
        const RotationPlan plan{3, 2, turns};
        auto rotated = rotate_tile(plan, {0, 0, 3, 2}, source, kRotationBufferBudget, {});
        ASSERT_TRUE(rotated) << int(turns);
        EXPECT_EQ(rotated->pixels.width, expected.width) << int(turns);
        EXPECT_EQ(rotated->pixels.height, expected.height) << int(turns);
        EXPECT_EQ(rotated->pixels.pixels, expected.pixels) << int(turns);
        expected = turned_once(expected);
    }
    // One turn: the top-left pixel lands top right; two turns: bottom right.
    auto once = rotate_tile({3, 2, 1}, {0, 0, 3, 2}, source, kRotationBufferBudget, {});
    EXPECT_EQ(once->pixels.pixels[(0 * 2 + 1) * 4], 0);
    auto twice = rotate_tile({3, 2, 2}, {0, 0, 3, 2}, source, kRotationBufferBudget, {});
    EXPECT_EQ(twice->pixels.pixels[(1 * 3 + 2) * 4], 0);
}

TEST(ImageRotation, TilesOfTheImageLandWhereTheirPixelsGo) {
    struct Case {
        std::uint8_t turns;
        image::PixelRect tile;
        image::PixelRect expected;
    };
    const Case cases[] = {
        {1, {0, 0, 100, 50}, {150, 0, 50, 100}},
        {3, {0, 0, 100, 50}, {0, 200, 50, 100}},
        {2, {10, 20, 30, 40}, {260, 140, 30, 40}},
        {0, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) EXPECT_EQ(map_rect_to_rotation({300, 200, c.turns}, c.tile), c.expected) << int(c.turns);
    EXPECT_FALSE(map_rect_to_rotation({300, 200, 1}, {250, 0, 51, 10}));
    EXPECT_FALSE(map_rect_to_rotation({300, 200, 1}, {0, 0, 0, 10}));

    // A tile inside a larger image turns into the place the whole image's rotation puts it.
    const image::BgraImage whole = numbered(5, 3);
    const image::BgraImage whole_turned = turned_once(whole);
    image::BgraImage tile{{}, 0, 2, 2};
    for (std::uint32_t y = 1; y < 3; ++y)
        for (std::uint32_t x = 2; x < 4; ++x)
            for (std::uint32_t c = 0; c < 4; ++c) tile.pixels.push_back(whole.pixels[(y * 5 + x) * 4 + c]);
    auto rotated = rotate_tile({5, 3, 1}, {2, 1, 2, 2}, tile, kRotationBufferBudget, {});
    ASSERT_TRUE(rotated);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 2; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                EXPECT_EQ(rotated->pixels.pixels[(y * 2 + x) * 4 + c],
                          whole_turned.pixels[((rotated->rect.y + y) * 3 + rotated->rect.x + x) * 4 + c]);
}

TEST(ImageRotation, RefusesSizesAndTilesOutsideItsLimits) {
    EXPECT_TRUE(check_rotation_size(65'535, 488, 1));
    for (const auto& [w, h] : {std::pair{65'536u, 1u}, {0u, 10u}, {8'000u, 4'001u}}) {
        auto refused = check_rotation_size(w, h, 1);
        ASSERT_FALSE(refused) << w << "x" << h;
        EXPECT_EQ(refused.error().message().en, "Image rotation exceeds the viewing budget");
    }
    const image::BgraImage source = numbered(3, 2);
    auto short_buffer = rotate_tile({3, 2, 1}, {0, 0, 3, 1}, source, kRotationBufferBudget, {});
    EXPECT_EQ(short_buffer.error().message().en, "Rotated tile exceeds its budget or has incomplete pixels");
    auto over_budget = rotate_tile({3, 2, 1}, {0, 0, 3, 2}, source, 23, {});
    EXPECT_EQ(over_budget.error().message().en, "Rotated tile exceeds its budget or has incomplete pixels");
    core::CancelSource cancel;
    (void)cancel.cancel();
    auto canceled = rotate_tile({3, 2, 1}, {0, 0, 3, 2}, source, kRotationBufferBudget, cancel.token());
    EXPECT_EQ(canceled.error().message().en, "Image rotation canceled");
}

TEST(ImageRotation, ReanchoringKeepsTheCentredImagePointOrFits) {
    // A 400 × 100 image at zoom 0.5 centred in an 800 × 600 area: the area's centre shows image
    // point (200, 50), the image's middle.
    const RotationPlan plan{400, 100, 0};
    const image::PixelRect area{0, 0, 800, 600};
    ImageViewTransform view{300, 275, 0.5f};
    auto turned = reanchor_rotated_viewport(plan, 1, view, area, false);
    ASSERT_TRUE(turned);
    EXPECT_EQ(*turned, (RotationPlan{400, 100, 1}));
    // The turned image is 100 × 400 at zoom 0.5, so its middle (50, 200) sits on the centre.
    EXPECT_FLOAT_EQ(view.offset_x, 400 - 50 * 0.5f);
    EXPECT_FLOAT_EQ(view.offset_y, 300 - 200 * 0.5f);
    EXPECT_FLOAT_EQ(view.zoom, 0.5f);

    // An off-centre point: area centre on image point (100, 20) unturned; after three turns it is
    // displayed at (20, 300) of the 100 × 400 image.
    ImageViewTransform off{400 - 100 * 2.0f, 300 - 20 * 2.0f, 2.0f};
    ASSERT_TRUE(reanchor_rotated_viewport(plan, 3, off, area, false));
    EXPECT_FLOAT_EQ((400 - off.offset_x) / off.zoom, 20);
    EXPECT_FLOAT_EQ((300 - off.offset_y) / off.zoom, 300);

    ImageViewTransform fitted{};
    ASSERT_TRUE(reanchor_rotated_viewport(plan, 1, fitted, {10, 20, 800, 600}, true));
    EXPECT_FLOAT_EQ(fitted.zoom, 1.0f);  // 100 × 400 fits unscaled, never enlarged
    EXPECT_FLOAT_EQ(fitted.offset_x, 10 + 350);
    EXPECT_FLOAT_EQ(fitted.offset_y, 20 + 100);

    ImageViewTransform unchanged{1, 2, 1};
    auto empty = reanchor_rotated_viewport(plan, 1, unchanged, {0, 0, 0, 600}, true);
    EXPECT_EQ(empty.error().message().en, "Image viewing area is empty");
    EXPECT_EQ(unchanged, (ImageViewTransform{1, 2, 1}));
}

}  // namespace
}  // namespace brivanta::viewer
