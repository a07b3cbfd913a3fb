/*
 * Checks how annotation text is edited by keys and by an input method. The input object does not
 * own the text: it reads, changes and finishes it, and reaches the clipboard, through the closures
 * of a TextEditTarget, which OpenEdit supplies. It does keep the selection and composition, so
 * tests that assign a new text call reset_text_input_composition before sending keys.
 */
#include <gtest/gtest.h>

#include "toolbar/text_input.hpp"

namespace brivanta::text_input {
namespace {

// A stand-in for the editor's open text edit.
struct OpenEdit {
    // An empty string is an open edit without text; no value at all means that no edit is open.
    std::optional<std::string> text = std::string();
    int finished = 0;
    std::string clipboard;
    TextEditTarget target() {
        // The range arrives as two ends, but std::string::replace wants a length. The closure
        // dereferences text, so an edit must be open when it runs.
        return {[this] { return text; },
                [this](std::size_t a, std::size_t b, std::string_view t) { text->replace(a, b - a, t); },
                [this] { ++finished; },
                [this](const std::string& t) { clipboard = t; },
                [this]() -> std::optional<std::string> { return clipboard; }};
    }
};

ui::KeyDownEvent key(std::string name, ui::Modifiers m = {}, bool repeat = false) { return {std::move(name), "", m, repeat}; }

TEST(AnnotationTextInput, ControlCharactersFromPasteAndImeAreDropped) {
    // The literal is split because "\x1Bc" would read as one hex escape. Its 11 characters and the
    // closing zero make 12 bytes; both zeros and the escape go, while tab, line breaks and 0x7F
    // stay.
    EXPECT_EQ(drop_control_characters(std::string("a\0b\x1B" "c\td\r\ne\x7F", 12)), "abc\td\r\ne\x7F");
    OpenEdit edit;
    AnnotationTextInput input(edit.target());
    input.replace_text_in_range(std::nullopt, std::string("x\0y", 3));
    EXPECT_EQ(*edit.text, "xy");
    // Nothing is left of the text once the control is dropped, so no composition opens.
    input.replace_and_mark_text_in_range(std::nullopt, "\x1B", std::nullopt);
    EXPECT_EQ(*edit.text, "xy");
    EXPECT_FALSE(input.composing());
    edit.clipboard = "1\x07\t2\n3";
    input.text_edit_key_down(key("v", {.control = true}));
    EXPECT_EQ(*edit.text, "xy1\t2\n3");
}

TEST(AnnotationTextInput, EnterFinishesShiftEnterBreaksAndCompositionSwallowsBoth) {
    OpenEdit edit;
    edit.text = "ab";
    AnnotationTextInput input(edit.target());
    input.reset_text_input_composition();
    // A reset selects the whole text.
    EXPECT_EQ(input.selection(), (std::pair<std::size_t, std::size_t>{0, 2}));
    input.text_edit_key_down(key("end"));
    EXPECT_TRUE(input.text_edit_key_down(key("enter", {.shift = true})));
    EXPECT_EQ(*edit.text, "ab\n");
    input.replace_and_mark_text_in_range(std::nullopt, "ni", ui::Utf16Range{2, 2});
    EXPECT_TRUE(input.composing());
    EXPECT_EQ(input.marked_range(), (ui::Utf16Range{3, 5}));
    // While composing, both forms of Enter are consumed without finishing the edit or breaking the
    // line.
    EXPECT_TRUE(input.text_edit_key_down(key("enter")));
    EXPECT_TRUE(input.text_edit_key_down(key("enter", {.shift = true})));
    EXPECT_EQ(edit.finished, 0);
    input.replace_text_in_range(std::nullopt, "\u4F60");
    EXPECT_EQ(*edit.text, "ab\n\u4F60");
    EXPECT_TRUE(input.text_edit_key_down(key("enter")));
    EXPECT_EQ(edit.finished, 1);
    EXPECT_FALSE(input.text_edit_key_down(key("x", {.alt = true})));
}

TEST(AnnotationTextInput, BackspaceOnEmptyTextFinishesAndBudgetRefusesBigCompositions) {
    OpenEdit edit;
    AnnotationTextInput input(edit.target());
    EXPECT_TRUE(input.text_edit_key_down(key("backspace")));
    EXPECT_EQ(edit.finished, 1);
    // A repeated backspace on empty text is consumed but does not finish, so holding the key down
    // cannot end the edit.
    EXPECT_TRUE(input.text_edit_key_down(key("backspace", {}, true)));
    EXPECT_EQ(edit.finished, 1);
    edit.text = std::string(kAnnotationTextBudget - 1, 'a');
    input.reset_text_input_composition();
    input.text_edit_key_down(key("end"));
    // One place is free and "bc" needs two: the composition is refused whole, while the commit
    // below is cut to "b".
    input.replace_and_mark_text_in_range(std::nullopt, "bc", std::nullopt);
    EXPECT_FALSE(input.composing());
    input.replace_text_in_range(std::nullopt, "bc");
    EXPECT_EQ(edit.text->size(), kAnnotationTextBudget);
    EXPECT_EQ(edit.text->back(), 'b');
    OpenEdit none;
    // With no edit open, keys are passed on and there is no selection to report.
    none.text.reset();
    AnnotationTextInput closed(none.target());
    EXPECT_FALSE(closed.text_edit_key_down(key("a")));
    EXPECT_FALSE(closed.selected_range());
}

}  // namespace
}  // namespace brivanta::text_input
