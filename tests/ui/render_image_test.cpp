/*
 * Builds images from solid-colour frames and checks two rules: each image built gets an id of its
 * own, and only well-formed frames are kept.
 */
#include "ui/render_image.hpp"

#include <gtest/gtest.h>

#include <set>

namespace brivanta::ui {
namespace {

image::BgraImage solid(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0x7F);
    return image;
}

TEST(RenderImage, EveryImageGetsItsOwnNonZeroIdAndCopiesShareIt) {
    std::set<std::uint64_t> ids;
    for (int i = 0; i < 100; ++i) {
        const auto image = RenderImage::from_image(solid(2, 2));
        EXPECT_NE(image.id(), 0u);
        EXPECT_TRUE(ids.insert(image.id()).second);
        const RenderImage copy = image;
        EXPECT_EQ(copy.id(), image.id());
        EXPECT_EQ(copy.frame(0).get(), image.frame(0).get());
    }
}

TEST(RenderImage, FramesWhoseBufferDoesNotMatchTheirSizeAreDropped) {
    auto broken = solid(4, 4);
    // A 4 by 4 frame needs 4 * 4 * 4 = 64 bytes. Cut to 10 it is dropped, and so is the null
    // pointer, so the 3 by 1 frame ends up at index 0.
    broken.pixels.resize(10);
    const auto image =
        RenderImage::create({std::make_shared<const image::BgraImage>(broken),
                             std::make_shared<const image::BgraImage>(solid(3, 1)), nullptr},
                            2.0f);
    ASSERT_EQ(image.frame_count(), 1u);
    EXPECT_EQ(image.frame(0)->width, 3u);
    EXPECT_EQ(image.scale(), 2.0f);
    EXPECT_TRUE(RenderImage().is_empty());
}

} // namespace
} // namespace brivanta::ui
