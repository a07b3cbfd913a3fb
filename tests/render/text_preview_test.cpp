/*
 * Checks how text gets its own display images at screen density. The first tests cover the
 * geometry: the document rectangle a text needs, its limit to the visible region, and surface
 * sizes held within a pixel budget. The fixture tests then call refresh_text_display_images
 * repeatedly on one cache, as successive frames would. Between calls the cache either keeps an
 * image or replaces it and moves the old one to to_release; image ids tell the two apart.
 */
#include <gtest/gtest.h>

#include "render/text_preview.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::render {
namespace {

TEST(TextPreview, PlansStayWithinTheDisplayBudget) {
    auto fits = plan_text_display_surfaces({{0, {0, 0, 100, 50}}}, 2.0F, 1.0F);
    ASSERT_TRUE(fits);
    EXPECT_EQ((*fits)[0].surface_width, 200u);
    EXPECT_EQ((*fits)[0].surface_height, 100u);

    // Two huge items at a high density: both scaled alike, the sum within the budget.
    std::vector<TextDisplayItem> items{{0, {0, 0, 4000, 4000}}, {1, {0, 0, 4000, 4000}}, {2, {0, 0, 1, 1}}};
    // At density 2 each large item would need 8000 × 8000 pixels, 128 million for the pair.
    auto plans = plan_text_display_surfaces(items, 2.0F, 1.0F);
    ASSERT_TRUE(plans);
    std::uint64_t total = 0;
    for (const auto& plan : *plans) {
        // One factor is widened before multiplying, so the product is formed in 64 bits.
        total += std::uint64_t{plan.surface_width} * plan.surface_height;
        // Scaling down must not shrink the 1 × 1 item to nothing.
        EXPECT_GE(plan.surface_width, 1u);
    }
    EXPECT_LE(total, kTextDisplayBudget);
    EXPECT_EQ((*plans)[0].surface_width, (*plans)[1].surface_width);

    // A density of zero comes back as an error value, and so does a rectangle without width below;
    // neither gives an empty plan.
    EXPECT_EQ(plan_text_display_surfaces(items, 0.0F, 1.0F).error().message().zh, "文字显示密度无效");
    EXPECT_EQ(plan_text_display_surfaces({{0, {0, 0, 0, 5}}}, 1.0F, 1.0F).error().message().zh, "文字显示区域为空");
}

TEST(TextPreview, RegionsAndSizes) {
    const DisplayRect document{0, 0, 1000, 800};
    // Half the size is added on each side: x is 100 − 100 = 0 with width 400, y is 100 − 50 = 50
    // with height 200. This lies within the document, so nothing is cut.
    EXPECT_EQ(grow_visible_region({100, 100, 200, 100}, document), (DisplayRect{0, 50, 400, 200}));
    // A side of 10000 × 2 = 20000 is capped at 16384, while the other keeps 3 × 2 = 6: the cap
    // works on each side alone.
    EXPECT_EQ(display_surface_size({0, 0, 10000, 3}, 2.0F, Rounding::up), (std::pair<std::uint32_t, std::uint32_t>{16384, 6}));

    annotation::AnnotationObject text = annotation::new_annotation_object(annotation::Tool::Text, {100, 100}, {});
    text.points.push_back({200, 150});
    text.text = "a";
    auto rect = text_display_rect(text, document, {0, 0, 150, 800}, 1.0F);
    // Two layers are unwrapped: the outer one tells whether the call failed, the inner one whether
    // there is anything to show.
    ASSERT_TRUE(rect);
    ASSERT_TRUE(*rect);
    EXPECT_EQ((*rect)->x, 91);  // 100 − (4 + 3 + 2) pixels of margin
    EXPECT_EQ(static_cast<std::int64_t>((*rect)->x) + (*rect)->width, 150);  // clipped to the visible region
    auto hidden = text_display_rect(text, document, {500, 500, 10, 10}, 1.0F);
    // A text out of view is a success with an empty inner value, not an error.
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(*hidden);

    // Finite coordinates far beyond any pixel grid: a box around the whole document covers all of
    // it, one far off covers nothing.
    struct Case {
        const char* name;
        annotation::Point from, to;
        std::optional<DisplayRect> want;
    };
    // These values exceed every integer type used for pixels, and C++ leaves converting such a
    // float undefined, so they have to be limited before the conversion.
    const Case far[] = {
        {"around the document", {-1e20F, -1e20F}, {1e20F, 1e20F}, DisplayRect{0, 0, 150, 800}},
        {"far right", {1e20F, 0}, {2e20F, 10}, std::nullopt},
        {"far left", {-2e20F, 0}, {-1e20F, 10}, std::nullopt},
    };
    for (const Case& c : far) {
        annotation::AnnotationObject huge = annotation::new_annotation_object(annotation::Tool::Text, c.from, {});
        huge.points.push_back(c.to);
        huge.text = "a";
        auto result = text_display_rect(huge, document, {0, 0, 150, 800}, 1.0F);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(*result, c.want) << c.name;
    }
}

class TextDisplayCacheTest : public ::testing::Test {
protected:
    // Runs once before the first test of this suite, so its tests share one Qt setup.
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }

    // A 400 × 300 window at scale 1 over a 2000 × 2000 document, showing `visible` at `density`.
    static TextDisplayView view_of(DisplayRect visible, float density = 1.0F) {
        TextDisplayView view;
        view.logical_width = 400;
        view.logical_height = 300;
        view.density = density;
        // This field has three states: a region, a success with no region, and an error. The
        // explicit optional picks the first.
        view.visible_region = std::optional<DisplayRect>{visible};
        view.document_width = 2000;
        view.document_height = 2000;
        return view;
    }

    // One image layer per object, as the scene builder makes for text.
    static render::Scene scene_of(std::vector<annotation::AnnotationObject> objects) {
        render::Scene scene;
        // Layers and objects are matched by index, so their counts must agree. The count is read
        // before the objects are moved away below.
        for (std::size_t i = 0; i < objects.size(); ++i) scene.layers.emplace_back(render::ImageLayer{});
        scene.objects = std::move(objects);
        return scene;
    }

    static annotation::AnnotationObject object_of(annotation::Tool tool, annotation::Point from, annotation::Point to) {
        annotation::AnnotationObject object = annotation::new_annotation_object(tool, from, {});
        object.points.push_back(to);
        object.text = "text";
        return object;
    }

    // Ids stand for identity here: an equal id in a later frame means that the image was kept and
    // not drawn again.
    static std::vector<std::uint64_t> image_ids(const std::vector<ui::RenderImage>& images) {
        std::vector<std::uint64_t> ids;
        for (const auto& image : images) ids.push_back(image.id());
        return ids;
    }
    static std::vector<std::uint64_t> image_ids(const TextDisplayCache& cache) {
        std::vector<std::uint64_t> ids;
        for (const auto& entry : cache.entries) ids.push_back(entry.image.id());
        return ids;
    }
};

TEST_F(TextDisplayCacheTest, ZoomRedrawsAndQueuesTheOldImages) {
    const auto scene = scene_of({object_of(annotation::Tool::Text, {100, 100}, {200, 150}), object_of(annotation::Tool::Watermark, {0, 0}, {90, 40}),
                                 object_of(annotation::Tool::Serial, {300, 100}, {330, 130})});
    TextDisplayCache cache;
    ASSERT_TRUE(refresh_text_display_images(cache, view_of({0, 0, 400, 300}), scene));
    // Layer 1 is skipped, yet the serial keeps index 2: a plan names the layer's place in the
    // scene, not its place in the cache.
    ASSERT_EQ(cache.entries.size(), 2u) << "the watermark gets no display image";
    EXPECT_EQ(cache.entries[0].plan.layer, 0u);
    EXPECT_EQ(cache.entries[1].plan.layer, 2u);
    const auto first = image_ids(cache);

    ASSERT_TRUE(refresh_text_display_images(cache, view_of({0, 0, 400, 300}), scene));
    EXPECT_EQ(image_ids(cache), first) << "an unchanged frame reuses every image";
    EXPECT_TRUE(cache.to_release.empty());

    // Zooming to density 2 halves the part of the document that the 400 × 300 window shows. The
    // surfaces need twice the pixels per document unit, so the old images no longer fit.
    ASSERT_TRUE(refresh_text_display_images(cache, view_of({0, 0, 200, 150}, 2.0F), scene));
    EXPECT_EQ(cache.entries[0].plan.surface_width, cache.entries[0].plan.rect.width * 2);
    EXPECT_NE(image_ids(cache)[0], first[0]);
    EXPECT_EQ(image_ids(cache.to_release), first) << "both old images are released once";
    ASSERT_TRUE(refresh_text_display_images(cache, view_of({0, 0, 200, 150}, 2.0F), scene));
    // A repeated frame queues nothing more, and refreshing does not empty the queue either: the
    // same two images are still waiting.
    EXPECT_EQ(cache.to_release.size(), 2u);
}

TEST_F(TextDisplayCacheTest, SmallPansReuseTheEnlargedImage) {
    // A text wider than the view: its image is cut at the visible edge.
    const auto scene = scene_of({object_of(annotation::Tool::Text, {100, 100}, {900, 150})});
    TextDisplayCache cache;
    ASSERT_TRUE(refresh_text_display_images(cache, view_of({0, 0, 400, 300}), scene));
    // The first frame cuts the image exactly at the view's right edge, with no reserve for
    // panning.
    EXPECT_EQ(cache.entries[0].plan.rect.x + std::int64_t{cache.entries[0].plan.rect.width}, 400);

    // The first pan redraws over half a view beyond each side of the new visible region.
    ASSERT_TRUE(refresh_text_display_images(cache, view_of({100, 0, 400, 300}), scene));
    const DisplayRect grown = cache.entries[0].plan.rect;
    // The new view ends at 100 + 400 = 500, and half its width adds 200. The text runs on past
    // 900, so it is this region that sets the edge.
    EXPECT_EQ(grown.x + std::int64_t{grown.width}, 700);
    const auto enlarged = image_ids(cache);

    // Pans that stay within it reuse it.
    for (std::int32_t x : {150, 250, 300}) {
        // The last pan ends at 300 + 400 = 700, exactly the edge of the enlarged image, so the
        // limit itself still counts as covered.
        ASSERT_TRUE(refresh_text_display_images(cache, view_of({x, 0, 400, 300}), scene));
        EXPECT_EQ(image_ids(cache), enlarged) << "pan to " << x;
    }
}

TEST_F(TextDisplayCacheTest, NothingToShowEmptiesTheCache) {
    const auto scene = scene_of({object_of(annotation::Tool::Text, {100, 100}, {200, 150})});
    auto zero_window = view_of({0, 0, 400, 300});
    // A width of 0.2 is above zero but still counts as no window.
    zero_window.logical_width = 0.2F;
    auto inactive_pin = view_of({0, 0, 400, 300});
    inactive_pin.pin_annotations_active = false;
    auto nothing_visible = view_of({0, 0, 400, 300});
    // Nothing visible is a valid answer and gives no error, unlike the failed region below.
    nothing_visible.visible_region = std::optional<DisplayRect>{};
    auto failed_region = view_of({0, 0, 400, 300});
    failed_region.visible_region = core::Error::internal("区域失败");
    struct Case {
        const char* name;
        TextDisplayView view;
        std::string error;
    };
    const Case cases[] = {
        {"text outside the visible region", view_of({1000, 1000, 400, 300}), ""},
        {"window of zero size", zero_window, ""},
        {"inactive pin annotations", inactive_pin, ""},
        {"nothing visible", nothing_visible, ""},
        {"visible region failed", failed_region, "区域失败"},
    };
    for (const Case& c : cases) {
        TextDisplayCache cache;
        // Each case starts by filling a fresh cache, so there is an image to lose and the queue
        // afterwards holds that image alone.
        ASSERT_TRUE(refresh_text_display_images(cache, view_of({0, 0, 400, 300}), scene));
        const auto shown = image_ids(cache);
        auto result = refresh_text_display_images(cache, c.view, scene);
        EXPECT_EQ(result ? "" : result.error().message().zh, c.error) << c.name;
        // Even when the refresh returns an error the entries are dropped and their images queued,
        // so a failed frame leaves no stale text on show.
        EXPECT_TRUE(cache.entries.empty()) << c.name;
        EXPECT_EQ(image_ids(cache.to_release), shown) << c.name;
    }
}

}  // namespace
}  // namespace brivanta::render
