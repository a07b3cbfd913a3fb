#include <gtest/gtest.h>

#include "annotation/text_press.hpp"

namespace brivanta::annotation {
namespace {

AnnotationObject text_box() {
    AnnotationObject object = new_annotation_object(Tool::Text, {0, 0}, {});
    object.points.push_back({100, 40});
    object.text = "hello";
    return object;
}

TEST(TextPress, BodyHandlesAndRegions) {
    const auto text = text_box();
    EXPECT_TRUE(text_body_contains_point(text, {50, 20}, 4, 1));
    EXPECT_FALSE(text_body_contains_point(text, {1, 1}, 4, 1));      // a corner handle
    EXPECT_FALSE(text_body_contains_point(text, {50, 2}, 1, 1));     // inside the box, outside the shrunk body
    EXPECT_TRUE(point_near_object_points({100, 41}, 2, text));
    EXPECT_FALSE(point_outside_region({10.4F, 10}, {10, 10, 5, 5}, 100, 100));
    EXPECT_TRUE(point_outside_region({9.4F, 10}, {10, 10, 5, 5}, 100, 100));
    EXPECT_TRUE(point_outside_region({12, 12}, {90, 90, 20, 20}, 100, 100));  // region beyond the image

    std::vector<DocumentEntry> entries(2);
    entries[0].object = text;
    entries[0].id = 1;
    entries[1].object = new_annotation_object(Tool::Rectangle, {0, 0}, {});
    entries[1].object.points.push_back({100, 40});
    entries[1].id = 2;
    EXPECT_TRUE(any_text_object_hit(entries, 2, {50, 20}, 0));
    EXPECT_FALSE(any_text_object_hit(entries, 1, {50, 20}, 0));
}

}  // namespace
}  // namespace brivanta::annotation
