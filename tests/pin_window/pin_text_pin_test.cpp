/*
 * Builds a document with one text object, requests a text pin from it once in the light look and
 * once in the dark one, and compares the two requests. Both runs are handed the same stored
 * colour, so a difference in the result comes from the look alone. The checks stop at the returned
 * request; no pin is put on screen.
 */
#include <gtest/gtest.h>

#include "pin/text_pin/text_pin_look.hpp"
#include "pin_window/pin_text_pin.hpp"

namespace brivanta::pin_window {
namespace {

annotation::AnnotationDocument one_text(std::uint32_t colour) {
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {18, 18}, annotation::AnnotationStyle{});
    annotation::annotation_push_point(object, {680, 54});
    object.text = "Lumetra 文字贴图";
    object.style.color = colour;
    annotation::AnnotationDocument document;
    annotation::DocumentEntry entry;
    entry.object = std::move(object);
    entry.id = 1;
    document.entries.push_back(std::move(entry));
    document.id_clock = 1;
    return document;
}

// A text pin opens in the look it is given: its canvas and its default text colour follow it.
TEST(TextPinOpenRequest, TheCanvasAndTheDefaultTextFollowTheLook) {
    struct Case {
        bool light;
        std::array<std::uint8_t, 4> canvas;  // B, G, R, A
        std::uint32_t text;
    };
    // The light look leaves the stored text colour as it is, the dark one replaces it. The dark
    // canvas bytes 2A 22 1D read as 0x1D222A.
    for (const Case& c : {Case{true, {0xFF, 0xFF, 0xFF, 0xFF}, pin::kStoredTextColour},
                          Case{false, {0x2A, 0x22, 0x1D, 0xFF}, pin::kDarkTextColour}}) {
        auto request = text_pin_open_request(700, 72, one_text(pin::kStoredTextColour), c.light);
        ASSERT_TRUE(request) << request.error().message().en;
        ASSERT_TRUE(request->image);
        const auto& pixels = request->image->pixels;
        // The last four bytes are the final pixel of the buffer, away from the text that starts at
        // (18, 18), so they show the bare canvas.
        EXPECT_TRUE(std::equal(c.canvas.begin(), c.canvas.end(), pixels.end() - 4)) << c.light;
        ASSERT_TRUE(request->annotations);
        EXPECT_EQ(request->annotations->entries[0].object.style.color, c.text) << c.light;
        EXPECT_TRUE(request->setup.text_canvas);
        EXPECT_EQ(request->setup.text_light, c.light);
    }
}

}  // namespace
}  // namespace brivanta::pin_window
