/*
 * Checks the conversions between live annotation documents and the stored WireTextDocument, in
 * both directions. Stored JSON is parsed, checked and restored to a live document; live objects or
 * a whole editor go the other way and are refused when they do not qualify. The version ties the
 * cases together: 1 is plain text, 3 is plain text with rich runs, and 2 keeps its content in a
 * nested vector document and leaves the outer object list empty. Size limits are tested on both
 * sides of their edge, and refusals are mostly compared by their exact Chinese message.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/text/rich_text.hpp"
#include "pin/style_wire.hpp"
#include "pin/text_pin/text_pin_document.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;
using core::json::read_document;
using core::json::read_value;

// Stands in for the font lookup that restoring needs: whatever name is stored, the result is
// family 0. object_json writes the name of that same family, so a restored object can be written
// back unchanged.
annotation::FontFamily any_font(std::string_view) { return annotation::FontFamily{0}; }

// A style where every stored value differs from its default, so a value lost or swapped shows.
annotation::AnnotationObject styled_text() {
    annotation::AnnotationStyle style;
    style.color = 0x123456;
    style.width = 7.5F;
    style.opacity = 0.4F;
    style.font_size = 31;
    style.bold = true;
    style.text.italic = true;
    style.text.strike = true;
    style.text.alignment = annotation::TextAlignment::Right;
    style.text.outline = true;
    style.text.outline_color = 0xA1B2C3;
    style.text.outline_width = 2.5F;
    style.text.background = true;
    style.text.background_color = 0x0F1E2D;
    style.text.background_opacity = 0.3F;
    style.text.background_radius = 9;
    style.block_size = 9;
    style.filled = true;
    style.radius = 3;
    style.arrow_head = annotation::ArrowHead::Triangle;
    style.arrow_start = true;
    style.arrow_end = false;
    style.dashed = true;
    style.pencil_smooth = false;
    style.polyline_smooth = true;
    style.highlighter_blend = annotation::HighlighterBlend::Multiply;
    style.highlighter_shape = annotation::HighlighterShape::Line;
    // A text object has exactly two points, stored as `start` and `end`. This call sets the first
    // and the push below adds the second, which the test reads back as `end.y` 95.25.
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {12.5F, 40}, style);
    annotation::annotation_push_point(object, {300, 95.25F});
    // Multi-byte characters and a line break are included so that the text is compared beyond
    // plain ASCII.
    object.text = "Lumetra 文字贴图\nsecond line";
    object.rotation = 12.5F;
    return object;
}

// Goes live to stored to live. The single field checks pin the stored spelling, such as "right"
// and "triangle"; the comparison of whole objects then covers the values not named one by one.
TEST(TextPinDocument, TextObjectsComeBackWithEveryStyleValue) {
    const auto object = styled_text();
    auto stored = text_object_from_annotation(object);
    ASSERT_TRUE(stored) << stored.error().message().zh;
    EXPECT_EQ(stored->style.color, 0x123456u);
    EXPECT_EQ(stored->style.alignment, "right");
    ASSERT_TRUE(stored->style.extras);
    EXPECT_EQ(stored->style.extras->arrow_head, "triangle");
    EXPECT_EQ(stored->end.y, 95.25F);
    auto live = annotation_from_text_object(*stored, any_font);
    ASSERT_TRUE(live) << live.error().message().zh;
    EXPECT_TRUE(annotation::annotation_equals(*live, object));

    // Stored data without extras keeps the defaults of the tool values text does not use.
    auto bare = *stored;
    // The extras are optional in stored data. Without them block_size falls from 9 back to 16 and
    // the arrow head from Triangle to Open, while the colour stays 0x123456 because it is stored
    // outside the extras.
    bare.style.extras.reset();
    auto defaulted = annotation_from_text_object(bare, any_font);
    ASSERT_TRUE(defaulted);
    EXPECT_EQ(defaulted->style.block_size, 16u);
    EXPECT_EQ(defaulted->style.arrow_head, annotation::ArrowHead::Open);
    EXPECT_TRUE(defaulted->style.arrow_end);
    EXPECT_EQ(defaulted->style.color, 0x123456u);
}

TEST(TextPinDocument, RefusesWhatIsNoTextObject) {
    struct Case {
        std::string name;
        // Each function breaks one condition on a fresh styled_text, which converts without error
        // when left alone, so the refusal can only come from that change. A plain function pointer
        // is enough because the lambdas capture nothing.
        void (*spoil)(annotation::AnnotationObject&);
    };
    const Case cases[] = {
        {"a rectangle", [](annotation::AnnotationObject& o) { o.tool = annotation::Tool::Rectangle; }},
        {"three points", [](annotation::AnnotationObject& o) { o.points.push_back({1, 2}); }},
        {"effect regions", [](annotation::AnnotationObject& o) { o.effect_regions = annotation::EffectRegions{}; }},
    };
    for (const Case& c : cases) {
        auto object = styled_text();
        c.spoil(object);
        const auto stored = text_object_from_annotation(object);
        ASSERT_FALSE(stored) << c.name;
        EXPECT_EQ(stored.error().message().zh, "纯文字历史包含非文字对象或复合效果") << c.name;
    }
    auto far = styled_text();
    // Only the end point is moved, so the range check has to cover more than the start.
    far.points[1].x = 2'000'000;
    EXPECT_FALSE(text_object_from_annotation(far)) << "coordinates beyond a million";
}

// Parses and restores in one go. A JSON error is wrapped into a core::Error, so callers handle one
// error type whichever stage refused.
core::Result<annotation::AnnotationDocument> restore(std::string_view json) {
    auto document = read_document<WireTextDocument>(json, InputKind::bytes, read_value<WireTextDocument>);
    if (!document) return core::Error::bad_input(core::BilingualText::untranslated(document.error().text()));
    return restore_text_pin_document(*document, any_font);
}

// Builds one stored object without style extras. `text` is pasted in unescaped, so it must not
// contain quotes, backslashes or line breaks. `rich` is a raw fragment that is either empty or
// starts with its own comma, since it follows the closed style record.
std::string object_json(std::string_view text, std::string_view rich) {
    return R"({"text":")" + std::string(text) + R"(","start":{"x":18.0,"y":18.0},"end":{"x":680.0,"y":54.0},)"
           R"("rotation":0.0,"style":{"color":2106667,"width":4.0,"opacity":1.0,"fontSize":22.0,"bold":false,)"
           R"("fontName":")" + wire_font_name(annotation::FontFamily{0}) + R"(","italic":false,"underline":false,)"
           R"("strike":false,"alignment":"left","outline":false,"outlineColor":16777215,"outlineWidth":3.0,)"
           R"("background":false,"backgroundColor":16777215,"backgroundOpacity":0.85,"backgroundRadius":4.0})" +
           std::string(rich) + "}";
}

TEST(TextPinDocument, EveryStoredVersionRestoresOrIsRefused) {
    const std::string rich = R"(,"rich":{"runs":[{"start":0,"end":2,"bold":true}]})";
    struct Case {
        std::string name;
        std::string json;
        // Compared only for documents that restore; refused cases carry 0 as a filler.
        std::size_t objects;
        std::string refusal;
    };
    // The mixed cases differ from the accepted last one by a single property each: a nested height
    // of 73 against 72, a crop ending at 71 instead of 72, or no history. Rich text is refused
    // under version 1 and accepted under version 3 with the same object.
    const Case cases[] = {
        {"plain", R"({"version":1,"width":700,"height":72,"objects":[)" + object_json("ab", "") + "," + object_json("cd", "") + "]}",
         2, ""},
        {"plain with rich text", R"({"version":3,"width":700,"height":72,"objects":[)" + object_json("ab", rich) + "]}", 1, ""},
        {"rich text under version 1", R"({"version":1,"width":700,"height":72,"objects":[)" + object_json("ab", rich) + "]}",
         0, "纯文字贴图来源版本、尺寸或内容超过限制"},
        {"mixed without its vector document", R"({"version":2,"width":700,"height":72,"objects":[]})", 0,
         "混合文字贴图缺少矢量文档"},
        {"mixed of another size",
         R"({"version":2,"width":700,"height":72,"objects":[],"mixedDocument":{"version":1,"width":700,"height":73,"objects":[]}})",
         0, "混合文字贴图版本、尺寸、重复载荷或字节容量无效"},
        {"mixed cropped short of its canvas",
         R"({"version":2,"width":700,"height":72,"objects":[],"mixedDocument":{"version":1,"width":700,"height":72,"crop":[0,0,700,71],"objects":[],"history":{"version":1,"ids":[],"nextId":0,"nextGroup":0,"undo":[],"redo":[]}}})",
         0, "矢量文字文档需要完整画布且没有裁剪遮罩"},
        {"mixed without its history",
         R"({"version":2,"width":700,"height":72,"objects":[],"mixedDocument":{"version":1,"width":700,"height":72,"crop":[0,0,700,72],"objects":[]}})",
         0, "矢量文字文档缺少身份与历史字段"},
        {"mixed", R"({"version":2,"width":700,"height":72,"objects":[],"mixedDocument":{"version":1,"width":700,"height":72,"crop":[0,0,700,72],"objects":[],"history":{"version":1,"ids":[],"nextId":0,"nextGroup":0,"undo":[],"redo":[]}}})",
         0, ""},
    };
    for (const Case& c : cases) {
        const auto live = restore(c.json);
        // An empty refusal means the document must restore. The assertion ends the test on a
        // mismatch, so the code below reads an error or a document only when there is one.
        ASSERT_EQ(live.has_value(), c.refusal.empty()) << c.name << ": " << (live ? "" : live.error().message().zh);
        if (!live) {
            EXPECT_EQ(live.error().message().zh, c.refusal) << c.name;
            continue;
        }
        ASSERT_EQ(live->entries.size(), c.objects) << c.name;
        // These plain documents store no ids, so restoring numbers the objects from 1 in list
        // order: "ab" gets 1 and "cd" gets 2.
        for (std::size_t i = 0; i < live->entries.size(); ++i) EXPECT_EQ(live->entries[i].id, i + 1) << c.name;
    }
}

// Runs the check that works on the stored form alone, without restoring a live document or looking
// up fonts.
TEST(TextPinDocument, KeptDocumentsOfEveryVersionPassTheirOwnChecks) {
    // The result is dereferenced without a test, so the JSON passed in must parse.
    const auto read = [](std::string_view json) {
        return *read_document<WireTextDocument>(json, InputKind::bytes, read_value<WireTextDocument>);
    };
    const std::string mixed =
        R"({"version":2,"width":700,"height":72,"objects":[],"mixedDocument":{"version":1,"width":700,"height":72,"crop":[0,0,700,72],"objects":[],"history":{"version":1,"ids":[],"nextId":0,"nextGroup":0,"undo":[],"redo":[]}}})";
    struct Case {
        std::string name;
        WireTextDocument document;
        std::string refusal;
    };
    auto beside = read(mixed);
    // Version 2 content belongs in the vector document only. An object in the outer list as well
    // would be a second payload, and the document is refused for it.
    beside.objects.push_back(*text_object_from_annotation(styled_text()));
    auto plain_as_mixed = read(R"({"version":1,"width":700,"height":72,"objects":[)" + object_json("ab", "") + "]}");
    // Only the number changes. The document now claims to be mixed but has no vector document,
    // which must be refused even though its object list is sound.
    plain_as_mixed.version = 2;
    const Case cases[] = {
        {"plain", read(R"({"version":1,"width":700,"height":72,"objects":[)" + object_json("ab", "") + "]}"), ""},
        {"mixed", read(mixed), ""},
        {"mixed with objects beside it", beside, "混合文字贴图版本、尺寸、重复载荷或字节容量无效"},
        {"version 2 without a vector document", plain_as_mixed, "混合文字贴图缺少矢量文档"},
    };
    for (const Case& c : cases) {
        const auto checked = check_stored_text_pin_document(c.document);
        EXPECT_EQ(checked ? "" : checked.error().message().zh, c.refusal) << c.name;
    }
}

TEST(TextPinDocument, AStoredPlainDocumentWritesBackAsItWasRead) {
    const std::string rich = R"(,"rich":{"runs":[{"start":0,"end":2,"bold":true}]})";
    // Version 3 is needed as soon as one object has rich text: in the second document "ab" has
    // none and "xyz" has a bold run over its first two characters. Both pairs must have the same
    // type for the braced list to be deduced, hence the unsigned suffixes.
    for (const auto& [json, version] : {std::pair{R"({"version":1,"width":700,"height":90,"objects":[)" + object_json("ab", "") + "]}", 1u},
                                        std::pair{R"({"version":3,"width":700,"height":90,"objects":[)" + object_json("ab", "") +
                                                      "," + object_json("xyz", rich) + "]}",
                                                  3u}}) {
        const auto read = read_document<WireTextDocument>(json, InputKind::bytes, read_value<WireTextDocument>);
        ASSERT_TRUE(read);
        auto live = restore_text_pin_document(*read, any_font);
        ASSERT_TRUE(live) << live.error().message().zh;
        const auto objects = annotation::document_objects(*live);
        // The list of objects says nothing about the canvas, so the size from the JSON is passed
        // in again. The version is not passed; it is derived from the objects and checked below.
        auto again = plain_text_pin_document(objects, 700, 90);
        ASSERT_TRUE(again) << again.error().message().zh;
        EXPECT_EQ(again->version, version);
        // The written form always carries the extras; everything else is as read.
        for (auto& object : again->objects) object.style.extras.reset();
        // Compares the whole stored document, so a lost rich run, a changed font name or a shifted
        // coordinate fails here.
        EXPECT_EQ(*again, *read);
    }
    EXPECT_FALSE(plain_text_pin_document({}, 700, 90)) << "a plain document needs an object without a history";
}

// A mixed document whose vector history holds `steps` inserts of 10,000-byte texts, each text
// starting with its step's number, over one rectangle on the canvas.
WireTextDocument mixed_with_steps(std::size_t steps, std::size_t current_text) {
    WireRasterDocument vector;
    vector.width = 700;
    vector.height = 300;
    // The crop covers the full canvas, the form a mixed document needs in order to be restored.
    vector.crop = std::array<std::uint32_t, 4>{0, 0, 700, 300};
    WireObject current;
    current.tool = "text";
    // This text belongs to the current content, not to a step. Dropping history cannot shrink it,
    // which the last part of the size test relies on.
    current.text = std::string(current_text, 'c');
    vector.objects.push_back(current);
    WireHistory history;
    // The current object has id 1. Step i inserts an object with id i + 2, so the steps use 2, 3,
    // 4 and so on and never share an id with it.
    history.ids = {1};
    for (std::size_t i = 0; i < steps; ++i) {
        WireObject drawn;
        drawn.tool = "text";
        drawn.text = std::to_string(i) + std::string(10'000, 'x');
        history.undo.push_back({WireInsertCommand{0, {i + 2, drawn}}});
    }
    vector.history = history;
    WireTextDocument document;
    document.version = 2;
    document.width = 700;
    document.height = 300;
    document.mixed_document = vector;
    return document;
}

// The limit is 480 * 1024 = 491,520 bytes of written JSON, not of raw text. Sixty steps of 10,000
// bytes start at over 600,000 bytes, and at most 49 of them can fit.
TEST(TextPinDocument, AMixedPinOver480KiBLosesItsOldestStepsUntilItFits) {
    auto large = mixed_with_steps(60, 0);
    ASSERT_GT(core::json::write_text(large).size(), 491'520u);
    ASSERT_TRUE(fit_mixed_text_pin_document(large));
    EXPECT_LE(core::json::write_text(large).size(), 491'520u);
    const auto& undo = large.mixed_document->history->undo;
    // Every step but the newest ones that fit is gone, the oldest first.
    const std::size_t kept = undo.size();
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, 60u);
    // If k steps are kept, those numbered 0 to 59 - k are gone and the front one is number 60 - k.
    // With 48 kept, for example, its text would start with "12".
    EXPECT_TRUE(std::get<WireInsertCommand>(undo.front().kind).object.annotation.text.starts_with(std::to_string(60 - kept)));
    auto one_more = large;
    // Puts back the newest of the dropped steps, which has index 59 - kept in a freshly built
    // history. If the document still fitted with it, too much would have been dropped.
    one_more.mixed_document->history->undo.insert(one_more.mixed_document->history->undo.begin(),
                                                  mixed_with_steps(60, 0).mixed_document->history->undo[59 - kept]);
    EXPECT_GT(core::json::write_text(one_more).size(), 491'520u) << "the kept steps are as many as fit";

    // Three steps take about 30,000 bytes, far below the limit, so the call must succeed and leave
    // the document untouched.
    auto small = mixed_with_steps(3, 0);
    const auto before = small;
    ASSERT_TRUE(fit_mixed_text_pin_document(small));
    EXPECT_EQ(small, before);

    // The current text alone is 491,600 bytes, 80 over the limit before any JSON around it. There
    // is no step to drop, so the only outcome left is a refusal.
    auto content_alone = mixed_with_steps(0, 491'600);
    auto refused = fit_mixed_text_pin_document(content_alone);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "混合文字贴图当前文档超过480KiB保存容量");
}

}  // namespace
}  // namespace brivanta::pin

namespace brivanta::pin {
namespace {

annotation::AnnotationObject plain_text(float y, std::string text) {
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {10, y}, {});
    annotation::annotation_push_point(object, {200, y + 30});
    object.text = std::move(text);
    return object;
}

// Spreads the bytes evenly over the objects. The division drops a remainder, so callers pick sizes
// that divide exactly: 65,536 over 64 gives 1024 each, 65 over 65 gives 1, and 10 over 2 gives 5.
// The canvas starts at the origin and the area covers it fully, so the editor can be stored until
// a case changes it.
annotation::AnnotationEditor text_canvas(std::size_t objects, std::size_t text_bytes) {
    auto editor = annotation::new_annotation_editor({0, 0, 320, 240}, annotation::EditorRect{0, 0, 320, 240});
    for (std::size_t i = 0; i < objects; ++i) {
        annotation::document_insert_object(editor.document,
                                           plain_text(static_cast<float>(i), std::string(text_bytes / objects, 'a')));
    }
    return editor;
}

// Takes the snapshot from an editor rather than from a bare document, so the canvas, the area and
// an open text edit count too. The content decides which refusal is given: text only gets the
// plain message, anything else the mixed one.
TEST(TextPinDocument, OnlyAWholeIdleCanvasIsStored) {
    constexpr const char* kPlain = "纯文字贴图快照需要完整纯文字画布和已完成的草稿";
    constexpr const char* kMixed = "矢量文字快照需要完整画布和已完成的草稿";
    // Each helper takes the editor by value and returns a changed copy, so they can be nested, as
    // in editing(drawn(...)).
    const auto drawn = [](annotation::AnnotationEditor editor) {
        auto box = annotation::new_annotation_object(annotation::Tool::Rectangle, {5, 5}, {});
        annotation::annotation_push_point(box, {60, 40});
        annotation::document_insert_object(editor.document, box);
        return editor;
    };
    const auto editing = [](annotation::AnnotationEditor editor) {
        // The typed text is not yet an entry of the document, so a snapshot taken now would lose
        // it.
        editor.text_edit = annotation::TextEdit{false, 0, plain_text(100, "typing"), true};
        return editor;
    };
    const auto moved = [](annotation::AnnotationEditor editor) {
        editor.canvas.x = 1;
        return editor;
    };
    const auto part_area = [](annotation::AnnotationEditor editor) {
        // One unit short in height is enough for the area to no longer cover the canvas.
        editor.area = annotation::EditorRect{0, 0, 320, 239};
        return editor;
    };
    // Each limit is crossed alone: 65 objects hold only 65 bytes of text, and 65,537 bytes sit in
    // a single object. In the size case the editor stays at 240 and the requested height is 241.
    const struct {
        const char* why;
        annotation::AnnotationEditor editor;
        std::uint32_t width, height;
        const char* refusal;  // none: stored, as a plain document unless `mixed`
        bool mixed;
    } cases[] = {
        {"64 objects with 64 KiB of text", text_canvas(64, 65'536), 320, 240, nullptr, false},
        {"65 objects", text_canvas(65, 65), 320, 240, kPlain, false},
        {"one byte over 64 KiB", text_canvas(1, 65'537), 320, 240, kPlain, false},
        {"a text being edited", editing(text_canvas(2, 10)), 320, 240, kPlain, false},
        {"another size", text_canvas(2, 10), 320, 241, kPlain, false},
        {"a canvas off the origin", moved(text_canvas(2, 10)), 320, 240, kPlain, false},
        {"an area short of the canvas", part_area(text_canvas(2, 10)), 320, 240, kPlain, false},
        {"text and a rectangle", drawn(text_canvas(2, 10)), 320, 240, nullptr, true},
        {"a rectangle while a text is edited", editing(drawn(text_canvas(2, 10))), 320, 240, kMixed, true},
    };
    for (const auto& row : cases) {
        const auto stored = snapshot_text_pin_document(row.editor, row.width, row.height);
        if (row.refusal) {
            ASSERT_FALSE(stored) << row.why;
            EXPECT_EQ(stored.error().message().zh, row.refusal) << row.why;
            continue;
        }
        ASSERT_TRUE(stored) << row.why << ": " << stored.error().message().zh;
        EXPECT_EQ(stored->version == 2, row.mixed) << row.why;
        // A mixed document keeps its objects in the vector document, so the outer list must be
        // empty even though the editor has entries.
        EXPECT_EQ(stored->objects.size(), row.mixed ? 0u : row.editor.document.entries.size()) << row.why;
        EXPECT_EQ(stored->mixed_document.has_value(), row.mixed) << row.why;
    }
}

}  // namespace
}  // namespace brivanta::pin
