/*
 * Checks the swap between the text colour kept in storage and the one shown in a dark look.
 * text_pin_document_for_look changes a document for display and text_pin_document_for_store
 * changes it back, both in place. Only text objects without a card that have the default colour
 * take part; cards, rectangles and other colours pass through unchanged. The stored direction is
 * also followed into the undo and redo steps.
 */
#include <gtest/gtest.h>

#include <memory>

#include "annotation/document_fixtures.hpp"
#include "annotation/text/rich_text.hpp"
#include "pin/text_pin/text_pin_look.hpp"

namespace brivanta::pin {
namespace {

annotation::AnnotationObject text_in(std::uint32_t colour) {
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {18, 18}, annotation::AnnotationStyle{});
    annotation::annotation_push_point(object, {680, 60});
    object.text = "Lumetra";
    object.style.color = colour;
    return object;
}

// The same text with a card fill added. The card alone exempts it from recolouring, even when its
// text has the default colour.
annotation::AnnotationObject carded(std::uint32_t colour) {
    auto object = text_in(colour);
    annotation::RichText rich;
    rich.card_fill = 0x335577;
    object.rich = std::make_shared<const annotation::RichText>(std::move(rich));
    return object;
}

annotation::AnnotationObject rectangle_in(std::uint32_t colour) {
    auto object = annotation::testing::rectangle(4);
    object.style.color = colour;
    return object;
}

annotation::DocumentEntry entry(annotation::AnnotationObject object, annotation::ObjectId id) {
    annotation::DocumentEntry e;
    e.object = std::move(object);
    e.id = id;
    return e;
}

TEST(TextPinLook, OnlyLookColouredTextOfTheDefaultColourChanges) {
    struct Case {
        const char* name;
        annotation::AnnotationObject object;
        bool light;
        std::uint32_t shown;
    };
    // The default colour changes only in the dark look; in the light look the stored colour is
    // shown as it is.
    const Case cases[] = {
        {"plain text, dark", text_in(kStoredTextColour), false, kDarkTextColour},
        {"plain text, light", text_in(kStoredTextColour), true, kStoredTextColour},
        {"another colour, dark", text_in(0xC0392B), false, 0xC0392B},
        {"a card keeps its colours", carded(kStoredTextColour), false, kStoredTextColour},
        {"no text object", rectangle_in(kStoredTextColour), false, kStoredTextColour},
    };
    for (const Case& c : cases) {
        annotation::AnnotationDocument document;
        document.entries = {entry(c.object, 1)};
        document.id_clock = 1;
        text_pin_document_for_look(document, c.light);
        EXPECT_EQ(document.entries[0].object.style.color, c.shown) << c.name;
        // Stored again, every object has the colour it had.
        text_pin_document_for_store(document, c.light);
        EXPECT_EQ(document.entries[0].object.style.color, c.object.style.color) << c.name;
    }
}

TEST(TextPinLook, StepsAreRecolouredAtAnyDepth) {
    annotation::AnnotationDocument document;
    document.entries = {entry(text_in(kDarkTextColour), 1)};
    // An insert and a replace sit inside a batch, so recolouring has to descend into it. The two
    // sides of the replace are judged separately: the plain `before` changes, the carded `after`
    // does not.
    document.undo_stack = {
        {annotation::BatchCommand{{{annotation::InsertCommand{entry(text_in(kDarkTextColour), 2), 0}},
                                   {annotation::ReplaceCommand{text_in(kDarkTextColour), carded(kDarkTextColour), 0}}}}}};
    // The redo stack needs the same treatment, or redoing after a restore would bring back objects
    // in the dark colour. The clear mixes a text and a rectangle to show that each entry is judged
    // alone.
    document.redo_stack = {{annotation::ClearCommand{{entry(text_in(kDarkTextColour), 3), entry(rectangle_in(kDarkTextColour), 4)}}}};
    text_pin_document_for_store(document, false);
    EXPECT_EQ(document.entries[0].object.style.color, kStoredTextColour);
    const auto& batch = std::get<annotation::BatchCommand>(document.undo_stack[0].kind);
    EXPECT_EQ(std::get<annotation::InsertCommand>(batch.commands[0].kind).entry.object.style.color, kStoredTextColour);
    const auto& replace = std::get<annotation::ReplaceCommand>(batch.commands[1].kind);
    EXPECT_EQ(replace.before.style.color, kStoredTextColour);
    EXPECT_EQ(replace.after.style.color, kDarkTextColour) << "a card keeps its colour";
    const auto& clear = std::get<annotation::ClearCommand>(document.redo_stack[0].kind);
    EXPECT_EQ(clear.entries[0].object.style.color, kStoredTextColour);
    EXPECT_EQ(clear.entries[1].object.style.color, kDarkTextColour) << "a rectangle keeps its colour";
}

}  // namespace
}  // namespace brivanta::pin
