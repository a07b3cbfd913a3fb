/*
 * Covers two separate helpers: one turns decoded codes into labels placed at their centres, the
 * other decides whether a set of text annotations fits inside a pin image. The second is driven by
 * a table of accepted and refused layouts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/code_labels.hpp"
#include "ocr/find/text_pin_layout_check.hpp"

namespace brivanta::ocr {
namespace {

using annotation::AnnotationObject;
using annotation::Tool;

TEST(CodeLabels, CentreOfTheQuadMovedByTheOrigin) {
    const std::vector<DecodedCode> codes = {
        {"square", {OcrPoint{0, 0}, OcrPoint{10, 0}, OcrPoint{10, 10}, OcrPoint{0, 10}}},
        {"tilted", {OcrPoint{4, 2}, OcrPoint{20, 6}, OcrPoint{16, 22}, OcrPoint{0, 18}}},
    };
    // The origin is added to each centre: the tilted quad has its centre at (10, 12), which gives
    // (110, 62).
    const auto labels = code_label_points(codes, 100, 50);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "square");
    EXPECT_FLOAT_EQ(labels[0].x, 105);
    EXPECT_FLOAT_EQ(labels[0].y, 55);
    EXPECT_FLOAT_EQ(labels[1].x, 110);
    EXPECT_FLOAT_EQ(labels[1].y, 62);
    EXPECT_TRUE(code_label_points({}, 3, 4).empty());
}

// The two points are opposite corners of the unrotated box; rotation is in degrees.
AnnotationObject text_box(float x, float y, float w, float h, std::string text = "t", float rotation = 0) {
    AnnotationObject object;
    object.tool = Tool::Text;
    object.points = {{x, y}, {x + w, y + h}};
    object.text = std::move(text);
    object.rotation = rotation;
    return object;
}

TEST(TextPinLayoutCheck, Cases) {
    constexpr PinImageRect kPin{0, 0, 200, 100};
    AnnotationObject rectangle = text_box(150, 10, 20, 20);
    // It lies inside the pin and clear of the text box it is paired with, so only its tool can
    // cause the refusal.
    rectangle.tool = Tool::Rectangle;
    struct Case {
        const char* name;
        std::vector<AnnotationObject> objects;
        bool fits;
    };
    // Boxes may touch but not overlap: 0 to 50 and 50 to 100 share only an edge. The box from 170
    // to 198 fits upright, but turned by 45 degrees about its centre at 184 it reaches 184 + (14 +
    // 10) × 0.707, about 201, past the edge at 200.
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"65 objects", std::vector<AnnotationObject>(65, text_box(0, 0, 1, 1)), false},
        {"64 KiB of text", {text_box(0, 0, 50, 20, std::string(65'536, 'a'))}, true},
        {"one byte more", {text_box(0, 0, 50, 20, std::string(65'537, 'a'))}, false},
        {"a rectangle among them", {text_box(0, 0, 50, 20), rectangle}, false},
        {"shared edge", {text_box(0, 0, 50, 20), text_box(50, 0, 50, 20)}, true},
        {"one pixel overlap", {text_box(0, 0, 50, 20), text_box(49, 0, 50, 20)}, false},
        {"turned across the edge", {text_box(170, 40, 28, 20, "t", 45)}, false},
        {"upright, the same box", {text_box(170, 40, 28, 20)}, true},
        {"turned inside", {text_box(80, 40, 40, 20, "t", 45)}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(text_pin_annotations_fit(c.objects, kPin), c.fits) << c.name;
}

}  // namespace
}  // namespace brivanta::ocr
