/*
 * Covers the way from a frame and a stored wire document to an editor and back.
 * load_pin_edit_source builds the editor, and snapshot_document_for_pin must then give the same
 * crop and objects that went in. Refusals are compared by their exact message, so the tests also
 * fix which check answers first when an input breaks more than one limit.
 */
#include <gtest/gtest.h>

#include "annotation/document_fixtures.hpp"
#include "pin/content/pin_edit_handoff.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/document_wire.hpp"

namespace brivanta::pin {
namespace {

// Success gives "ok", so a load that should have been refused shows up as a plain string mismatch.
std::string error_text(const auto& result) { return result ? "ok" : result.error().message().zh; }

annotation::FontFamily any_font(std::string_view) { return {}; }

image::BgraImage frame_of(std::uint32_t width, std::uint32_t height) {
    image::BgraImage frame;
    frame.width = width;
    frame.height = height;
    // Four bytes a pixel with no row padding: 40 × 30 gives 4,800 bytes. Widening to size_t first
    // keeps the product out of 32-bit arithmetic.
    frame.pixels.assign(std::size_t{width} * height * 4, 0x33);
    return frame;
}

// Two rectangles on a 40 × 30 canvas, cropped to an area off the origin.
WireRasterDocument cropped_document() {
    WireRasterDocument document;
    document.width = 40;
    document.height = 30;
    // Position, then size: 2 + 30 = 32 and 3 + 20 = 23 both stay inside 40 × 30.
    document.crop = std::array<std::uint32_t, 4>{2, 3, 30, 20};
    for (const float x : {4.0f, 20.0f})
        document.objects.push_back(wire_object_from_annotation(annotation::testing::rectangle(x), std::nullopt, {}));
    return document;
}

TEST(PinEditHandoff, TheEditorHoldsTheDocumentOverTheWholeFrame) {
    const WireRasterDocument document = cropped_document();
    auto editor = load_pin_edit_source(frame_of(40, 30), std::nullopt, document, any_font);
    ASSERT_TRUE(editor) << error_text(editor);
    EXPECT_EQ(editor->canvas, (annotation::EditorRect{0, 0, 40, 30}));
    EXPECT_EQ(editor->area, (annotation::EditorRect{2, 3, 30, 20}));
    ASSERT_EQ(editor->document.entries.size(), 2U);

    // What the editor would store again is the document it was given.
    auto stored = snapshot_document_for_pin(*editor, 40, 30, std::nullopt);
    ASSERT_TRUE(stored) << error_text(stored);
    EXPECT_EQ(stored->crop, document.crop);
    EXPECT_EQ(stored->objects, document.objects);
}

TEST(PinEditHandoff, SizesAreCheckedBeforeTheDocumentLoads) {
    constexpr std::string_view kMismatch = "贴图编辑来源与完整内容文档尺寸不匹配";
    WireRasterDocument document = cropped_document();
    image::BgraImage short_frame = frame_of(40, 30);
    // One pixel short, 4,796 bytes, while width and height still agree with the document.
    short_frame.pixels.resize(short_frame.pixels.size() - 4);
    EXPECT_EQ(error_text(load_pin_edit_source(short_frame, std::nullopt, document, any_font)), kMismatch);
    EXPECT_EQ(error_text(load_pin_edit_source(frame_of(41, 30), std::nullopt, document, any_font)), kMismatch);

    document.crop = std::array<std::uint32_t, 4>{20, 3, 30, 20};  // past the canvas' right edge
    EXPECT_EQ(error_text(load_pin_edit_source(frame_of(40, 30), std::nullopt, document, any_font)),
              "截图贴图文档选区超出内容画布");

    // Objects over the restore's point budget are also over its 512 KiB of text, which is checked
    // first.
    WireRasterDocument crowded = cropped_document();
    // Two objects make 80,000 points. Written as [3.0,4.0] and a comma, a point takes ten bytes,
    // so the text comes to about 800,000 bytes against 524,288.
    for (auto& object : crowded.objects) object.points.resize(40'000, {3.0F, 4.0F});
    EXPECT_EQ(error_text(load_pin_edit_source(frame_of(40, 30), std::nullopt, crowded, any_font)), "贴图恢复文档超过字节容量");
}

}  // namespace
}  // namespace brivanta::pin
