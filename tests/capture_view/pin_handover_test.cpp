// What the pin command hands over: the drawing as an editable document over the capture while
// nothing frames or cuts the picture, else the rendered picture alone.
#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "capture_view/pin_handover.hpp"
#include "capture_view/finish_operations.hpp"
#include "selection_finish/style.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;

void draw_rectangle(CaptureView& view) {
    annotation::editor_set_tool(view.editor, annotation::Tool::Rectangle);
    annotation::editor_pointer_down(view.editor, {14, 12}, 3);
    annotation::editor_pointer_move(view.editor, {20, 15});
    annotation::editor_pointer_up(view.editor, {26, 17});
}

// The pin draws the finish frame itself: a framed drawing stays editable as well, and the
// rendered picture keeps the area's size.
TEST(PinHandover, TheDrawingTravelsAsADocumentAndTheFrameAsAStyle) {
    const PixelRect area{10, 10, 20, 10};
    struct Case {
        const char* what;
        bool drawn;
        std::optional<std::uint8_t> preset;
        bool editable;
    };
    const Case cases[] = {
        {"a drawing, plain finish", true, std::nullopt, true},
        {"nothing drawn", false, std::nullopt, false},
        {"a drawing, framed by a finish", true, 3, true},
    };
    for (const auto& c : cases) {
        auto view = pattern_view(area);
        if (c.drawn) draw_rectangle(view);
        if (c.preset) {
            ASSERT_TRUE(select_selection_finish_preset(view, *c.preset)) << c.what;
        }
        auto content = build_capture_pin_content(view, area);
        ASSERT_TRUE(content) << c.what << ": " << content.error().message().zh;
        ASSERT_EQ(content->document.has_value(), c.editable) << c.what;
        EXPECT_EQ(content->rendered.width, area.width) << c.what;
        EXPECT_EQ(selection_finish::selection_finish_has_effect(content->style), c.preset.has_value()) << c.what;
        if (!c.editable) continue;
        // The document covers the whole capture and names the area as the pin's content.
        EXPECT_EQ(content->document->width, 100u);
        EXPECT_EQ(content->document->height, 40u);
        ASSERT_TRUE(content->document->capture_source) << c.what;
        EXPECT_EQ(content->document->capture_source->content, (std::array<std::uint32_t, 4>{10, 10, 20, 10}));
        EXPECT_EQ(content->document->objects.size(), 1u);
        EXPECT_TRUE(testing::shows_pattern(content->pixels, {10, 10, 20, 10}));
        EXPECT_NE(content->rendered.pixels, content->pixels.pixels) << "the rendered picture shows the drawing";
    }
}

}  // namespace
}  // namespace brivanta::capture_view
