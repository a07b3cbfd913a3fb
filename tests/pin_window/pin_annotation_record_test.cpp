// The drawing of a pin in its stored form: written from the layer's editor and read back into a
// layer, it keeps its objects and its undo history, and its drawing is rendered again.
#include <gtest/gtest.h>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/object.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/object_restore.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin_window/pin_annotation.hpp"

namespace brivanta::pin_window {
namespace {

using annotation::Tool;

std::shared_ptr<const image::BgraImage> grey_image(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0x80);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return std::make_shared<const image::BgraImage>(std::move(image));
}

void drag(annotation::AnnotationEditor& editor, annotation::Point from, annotation::Point to) {
    annotation::editor_pointer_down(editor, from, 3);
    annotation::editor_pointer_move(editor, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    annotation::editor_pointer_up(editor, to);
}

TEST(PinAnnotationRecord, TheStoredDrawingComesBackWithItsHistory) {
    // Not square, so a swapped width and height would show.
    const auto frame = grey_image(160, 90);
    auto empty = pin_annotation_layer_with(frame, {});
    ASSERT_TRUE(empty) << empty.error().message().en;
    EXPECT_FALSE(pin_annotation_layer_has_content(**empty));
    EXPECT_EQ((*empty)->frame, nullptr) << "nothing drawn, nothing rendered";

    auto& editor = (*empty)->editor;
    annotation::editor_set_tool(editor, Tool::Rectangle);
    drag(editor, {10, 10}, {60, 40});
    annotation::editor_set_tool(editor, Tool::Pen);
    drag(editor, {20, 70}, {150, 80});
    // The pen stroke undone: one step waits on the redo side.
    annotation::editor_undo(editor);
    ASSERT_EQ(editor.document.entries.size(), 1u);
    EXPECT_TRUE(pin_annotation_layer_has_content(**empty));

    auto stored = pin::snapshot_document_for_pin(editor, 160, 90, std::nullopt);
    ASSERT_TRUE(stored) << stored.error().message().en;
    auto document = pin::restore_pin_raster_document(*stored, pin::installed_font_family);
    ASSERT_TRUE(document) << document.error().message().en;
    auto restored = pin_annotation_layer_with(frame, std::move(*document));
    ASSERT_TRUE(restored) << restored.error().message().en;

    auto& again = (*restored)->editor;
    ASSERT_EQ(again.document.entries.size(), 1u);
    EXPECT_TRUE(annotation::annotation_equals(again.document.entries[0].object, editor.document.entries[0].object));
    ASSERT_NE((*restored)->frame, nullptr);
    EXPECT_EQ((*restored)->frame->width, 160u);
    EXPECT_EQ((*restored)->frame->height, 90u);
    // Redo brings the stroke back, undo twice leaves nothing: the history came along.
    annotation::editor_redo(again);
    EXPECT_EQ(again.document.entries.size(), 2u);
    annotation::editor_undo(again);
    annotation::editor_undo(again);
    EXPECT_TRUE(again.document.entries.empty());
}

}  // namespace
}  // namespace brivanta::pin_window
