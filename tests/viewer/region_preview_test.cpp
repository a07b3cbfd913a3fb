#include <gtest/gtest.h>

#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"
#include "viewer/image_viewer.hpp"

namespace brivanta::viewer {
namespace {

using namespace std::chrono_literals;

// A PNG wider than any decode allows is shown through a sampled preview; zoomed in to one source
// pixel per device pixel, the view gets the full pixels of what it shows.
TEST(RegionPreview, ZoomingInReadsTheFullPixelsOfTheVisiblePart) {
    testing::TempDataDir dir;
    const image::BgraImage wide = image::testing::pattern_image(70'000, 6, true);
    image::testing::write_png_file(dir.path() / "wide.png", wide);
    ImageViewer viewer(dir.path() / "Trash");
    viewer.set_area({0, 0, 800, 600});
    viewer.open_path(dir.path() / "wide.png", true);
    for (int i = 0; i < 400 && !std::holds_alternative<ViewerShowing>(viewer.mode()); ++i) {
        (void)viewer.wait_for_worker(50ms);
        (void)viewer.poll();
    }
    ASSERT_TRUE(std::holds_alternative<ViewerShowing>(viewer.mode()));
    const auto& image = *viewer.presentation().image;
    ASSERT_TRUE(image.preview);
    EXPECT_EQ(image.preview->source_width, 70'000u);
    EXPECT_LE(image.decoded.width, 2048u);
    EXPECT_FALSE(viewer.wanted_region()); // fitted: the preview's pixels suffice
    EXPECT_NE(viewer.status_text().find("70000 × 6"), std::string::npos);

    // 1 is one source pixel per device pixel, around the middle of the area (and of the picture).
    ui::KeyDownEvent one;
    one.key = "1";
    ASSERT_EQ(viewer.handle_key(one), KeyOutcome::Handled);
    EXPECT_NE(viewer.status_text().find("100%"), std::string::npos);
    const auto wanted = viewer.wanted_region();
    ASSERT_TRUE(wanted);
    EXPECT_EQ(wanted->first.height, 6u);
    EXPECT_NEAR(wanted->first.width, 804, 2); // the area's width and the margins
    EXPECT_EQ(wanted->second.width, wanted->first.width); // read at full resolution
    for (int i = 0; i < 400 && !viewer.presentation().region; ++i) {
        (void)viewer.poll();
        (void)viewer.wait_for_worker(50ms);
    }
    ASSERT_TRUE(viewer.presentation().region);
    const ShownRegion& region = *viewer.presentation().region;
    ASSERT_EQ(region.pixels->width, region.rect.width);
    ASSERT_EQ(region.pixels->height, 6u);
    // Every pixel is the source's own at its place.
    for (std::uint32_t y = 0; y < region.pixels->height; ++y)
        for (std::uint32_t x = 0; x < region.pixels->width; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                ASSERT_EQ(region.pixels->pixels[(std::size_t{y} * region.pixels->width + x) * 4 + c],
                          wide.pixels[(std::size_t{y} * wide.width + region.rect.x + x) * 4 + c])
                    << x << "," << y;
}

}  // namespace
}  // namespace brivanta::viewer
