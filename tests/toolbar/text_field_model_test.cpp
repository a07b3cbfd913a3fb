/*
 * Checks the text field's model and its input-method adapter without opening a window. Keys enter
 * through key_down and text through insert_text or a TextFieldInput wrapped around a shared model;
 * results are read back as text, selection, key results and queued events. The controlled events
 * are handed over by a take, so a comparison covers what was queued since the one before. The
 * model counts in UTF-8 bytes while the input-method contract counts in UTF-16 units, and the
 * first test pins down the conversion the two depend on.
 */
#include <gtest/gtest.h>

#include "support/language_scope.hpp"
#include "toolbar/text_field_input.hpp"
#include "toolbar/utf16_offsets.hpp"

namespace brivanta::toolbar {
namespace {

using Events = std::vector<TextFieldEvent>;

// The text member stays empty, so these events act by name and modifiers only; tests that type use
// insert_text. Setting repeat imitates a key held down.
ui::KeyDownEvent key(std::string name, ui::Modifiers modifiers = {}, bool repeat = false) {
    return {std::move(name), "", modifiers, repeat};
}

// An input method that composes and commits as the platform's would, through the contract.
struct FakeInputMethod {
    ui::TextInputHandler& handler;
    // No range is given, so the handler picks what to replace: the marked text if there is any,
    // otherwise the selection. After "ab", composing "n" and then "你" gives "ab你". The caret is
    // passed relative to the new text, in UTF-16 units, and sits at its end.
    void compose(std::u16string_view text) {
        handler.replace_and_mark_text_in_range(std::nullopt, text, ui::Utf16Range{text.size(), text.size()});
    }
    // Replaces the marked text in the same way, but leaves it as ordinary text and closes the
    // composition.
    void commit(std::u16string_view text) { handler.replace_text_in_range(std::nullopt, text); }
};

struct Clipboard {
    std::string copied;
    // Kept apart from copied, so a copy in a test never changes what a paste gets. While it is
    // unset, the clipboard has nothing to offer.
    std::optional<std::string> offered;
    std::string primary;
    TextFieldClipboard hooks() {
        return {[this](const std::string& t) { copied = t; }, [this] { return offered; },
                [this](const std::string& t) { primary = t; }};
    }
};

// In bytes the characters start at 0, 1, 3 and 7 and the text ends at 8; in UTF-16 units they
// start at 0, 1, 2 and 4 and it ends at 5.
TEST(Utf16Offsets, SurrogatePairsAndCharacterStarts) {
    const std::string text = "a\u00E9\U0001F600b";  // 1 + 2 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
    EXPECT_EQ(to_utf16(text).size(), 5u);
    EXPECT_EQ(to_utf8(to_utf16(text)), text);
    // The ends may come in either order. Unit 3 is the second half of the emoji's surrogate pair
    // and falls back to the emoji's start, byte 3; unit 1 is byte 1.
    EXPECT_EQ(utf16_range_to_byte_range(text, 3, 1), (std::pair<std::size_t, std::size_t>{1, 3}));
    // An end past the text stops at its last byte: 99 becomes 8.
    EXPECT_EQ(utf16_range_to_byte_range(text, 4, 99), (std::pair<std::size_t, std::size_t>{7, 8}));
    EXPECT_EQ(byte_offset_to_utf16(text, 5), 2u);  // inside the emoji: its start
    EXPECT_EQ(byte_offset_to_utf16(text, 99), 5u);
    // Half a surrogate pair has no UTF-8 form and turns into the replacement character.
    EXPECT_EQ(to_utf8(u"\xD800x"), "\uFFFDx");
}

TEST(TextFieldModel, TypingReplacesTheInitialSelection) {
    auto field = TextFieldModel::plain("abc", "");
    // A plain field starts with its whole text selected. Replacing it is one edit with one
    // Changed, not a deletion followed by an insertion.
    field.insert_text("x");
    EXPECT_EQ(field.text(), "x");
    EXPECT_EQ(field.take_events(), (Events{TextFieldEvent::Changed}));
}

TEST(TextFieldModel, ControlsAreDroppedExceptLineBreaksInMultiLine) {
    const std::string pasted = "a\tb\r\nc";
    Clipboard clipboard;
    clipboard.offered = pasted;
    auto single = TextFieldModel::plain("", "");
    single.key_down(key("v", {.control = true}), clipboard.hooks());
    EXPECT_EQ(single.text(), "abc");
    auto multi = TextFieldModel::multiline("", "");
    multi.key_down(key("v", {.control = true}), clipboard.hooks());
    // The multi-line field keeps the tab as well as the carriage return and line feed.
    EXPECT_EQ(multi.text(), pasted);
    auto nul = TextFieldModel::plain("", "");
    // The length is spelled out because the zero byte would otherwise end the string. The bytes C2
    // 85 encode one control character, U+0085, and both have to go.
    nul.insert_text(std::string("x\0\x1B\xC2\x85y", 6));
    EXPECT_EQ(nul.text(), "xy");
}

TEST(TextFieldModel, BudgetCutsCommitsAndRefusesCompositions) {
    auto field = TextFieldModel::form(std::string(kSingleLineBudget, 'a'), {"", ""});
    // Puts the caret at the end; with the initial selection in place, "b" would replace the full
    // text and fit.
    field.select_range(kSingleLineBudget, kSingleLineBudget);
    field.insert_text("b");
    EXPECT_EQ(field.text().size(), kSingleLineBudget);
    // The adapter works on a copy of the field. Its first hook answers that the field has the
    // focus, because a form field ignores the input method without it and the refusal below would
    // then say nothing about the budget.
    TextFieldInput input(std::make_shared<TextFieldModel>(field), {[] { return true; }, {}, {}, {}});
    FakeInputMethod{input}.compose(u"c");
    // A composition that does not fit is refused whole, while committed text is cut to what fits.
    EXPECT_FALSE(input.marked_range());
    // One character of room: "e" with a combining accent is one cluster of two characters.
    auto room = TextFieldModel::plain(std::string(kSingleLineBudget - 1, 'a'), "");
    room.select_range(room.text().size(), room.text().size());
    room.insert_text("e\u0301");
    // The cut falls between clusters: "e" alone would fit, but it is not split from its accent.
    EXPECT_EQ(room.text().size(), kSingleLineBudget - 1);
    // "z" takes the last free place and "é" is dropped.
    room.insert_text("z\u00E9");
    EXPECT_EQ(room.text().back(), 'z');
}

TEST(TextFieldModel, DeletionTakesWholeClusters) {
    const std::string thumbs = "\U0001F44D\U0001F3FD";  // a skin-tone modifier: one cluster
    // Ctrl+backspace is held to the same result: it takes the emoji with its modifier and leaves
    // the "a" before it.
    for (const auto modifiers : {ui::Modifiers{}, ui::Modifiers{.control = true}}) {
        auto field = TextFieldModel::plain("a" + thumbs, "");
        field.select_range(field.text().size(), field.text().size());
        field.key_down(key("backspace", modifiers), {});
        EXPECT_EQ(field.text(), "a");
    }
    auto forward = TextFieldModel::plain(thumbs + "b", "");
    forward.select_range(0, 0);
    forward.key_down(key("delete"), {});
    EXPECT_EQ(forward.text(), "b");
}

TEST(TextFieldModel, MaskedFieldsHideTheirText) {
    auto field = TextFieldModel::form("\u00E9", {"密钥", "Key"});
    field.set_masked(true);
    // One asterisk stands for each byte, and "é" has two. Offsets into the text therefore fit the
    // shown text unchanged.
    EXPECT_EQ(field.shown_text(), "**");
    ui::Utf16Range range{0, 1};
    EXPECT_EQ(field.text_for_range(range), u"*");
    Clipboard clipboard;
    field.key_down(key("a", {.control = true}), clipboard.hooks());
    // Copy and cut are consumed although they do nothing here; cut does not delete the text
    // either.
    EXPECT_EQ(field.key_down(key("c", {.control = true}), clipboard.hooks()), KeyResult::Handled);
    EXPECT_EQ(field.key_down(key("x", {.control = true}), clipboard.hooks()), KeyResult::Handled);
    EXPECT_EQ(clipboard.copied, "");
    EXPECT_EQ(clipboard.primary, "");
    EXPECT_EQ(field.text(), "\u00E9");
    EXPECT_FALSE(field.primary_selection());
    // An ordinary field offers its selection as PRIMARY.
    auto plain = TextFieldModel::form("hello", {"", ""});
    plain.key_down(key("a", {.control = true}), clipboard.hooks());
    EXPECT_EQ(clipboard.primary, "hello");
}

TEST(TextFieldModel, CompositionRestoresOnAbandonAndCommitsThroughTheContract) {
    auto model = std::make_shared<TextFieldModel>(TextFieldModel::form("ab", {"名称", "Name"}));
    model->select_range(2, 2);
    bool active = true;
    TextFieldInput input(model, {[&] { return active; }, {}, {}, {}});
    FakeInputMethod ime{input};
    ime.compose(u"n");
    ime.compose(u"\u4F60");
    EXPECT_TRUE(model->composing());
    EXPECT_EQ(model->text(), "ab\u4F60");
    // Counted in UTF-16 units: "ab" is two and "你" one, although it takes three bytes in the
    // model.
    EXPECT_EQ(input.marked_range(), (ui::Utf16Range{2, 3}));
    EXPECT_EQ(input.selected_range(), (ui::Utf16Range{3, 3}));
    // Keys are swallowed while composing.
    EXPECT_EQ(model->key_down(key("left"), {}), KeyResult::Handled);
    model->abandon_composition();  // focus moved to another window's field
    EXPECT_EQ(model->text(), "ab");
    // The caret from before the composition comes back along with the text.
    EXPECT_EQ(model->selection_start(), 2u);
    ime.compose(u"n");
    ime.commit(u"\u4F60\u597D");
    EXPECT_EQ(model->text(), "ab\u4F60\u597D");
    EXPECT_FALSE(model->composing());
    // Not focused: form fields ignore the input method.
    active = false;
    ime.commit(u"x");
    EXPECT_EQ(model->text(), "ab\u4F60\u597D");
    EXPECT_EQ(model->placeholder(), "名称");
    // The placeholder is chosen when it is asked for, so the same model answers in the new
    // language.
    testing::LanguageScope english{settings::UiLanguage::english};
    EXPECT_EQ(model->placeholder(), "Name");
}

TEST(TextFieldModel, PlainFieldLosesItsMarkedTextOnEmptyComposition) {
    auto model = std::make_shared<TextFieldModel>(TextFieldModel::plain("", ""));
    // The hook reports no focus, yet the composition below goes through: a plain field does not
    // ask for it, unlike a form field.
    TextFieldInput input(model, {[] { return false; }, {}, {}, {}});
    FakeInputMethod ime{input};
    ime.compose(u"ka");
    EXPECT_EQ(model->text(), "ka");
    // A plain field passes keys on while composing, where the form field above swallows them.
    EXPECT_EQ(model->key_down(key("left"), {}), KeyResult::NotHandled);
    // Composing an empty text removes the marked text and closes the composition.
    ime.compose(u"");
    EXPECT_EQ(model->text(), "");
    EXPECT_FALSE(model->composing());
}

TEST(TextFieldModel, KeysByFieldKind) {
    auto single = TextFieldModel::plain("ab", "");
    EXPECT_EQ(single.key_down(key("enter"), {}), KeyResult::Handled);
    // A held Enter is consumed but submits only once, as the single Submit below shows.
    EXPECT_EQ(single.key_down(key("enter", {}, true), {}), KeyResult::Handled);
    EXPECT_EQ(single.take_events(), (Events{TextFieldEvent::Submit}));
    EXPECT_EQ(single.key_down(key("up"), {}), KeyResult::NotHandled);
    EXPECT_EQ(single.key_down(key("escape"), {}), KeyResult::NotHandled);
    EXPECT_EQ(single.key_down(key("tab"), {}), KeyResult::NotHandled);
    single.select_range(2, 2);
    single.key_down(key("home", {.shift = true}), {});
    EXPECT_EQ(single.selection_start(), 0u);
    EXPECT_EQ(single.selection_end(), 2u);
    // The selection grew from its anchor at 2 back to 0, so the moving end is the start.
    EXPECT_TRUE(single.reversed());

    auto form = TextFieldModel::form("", {"", ""});
    EXPECT_EQ(form.key_down(key("tab", {.shift = true}), {}), KeyResult::FocusPrevious);
    EXPECT_EQ(form.key_down(key("tab", {.control = true}), {}), KeyResult::NotHandled);

    auto multi = TextFieldModel::multiline("ab\ncdef", "");
    // A multi-line field starts with the caret at the end and nothing selected, so Enter adds a
    // line and does not replace the text.
    multi.key_down(key("enter"), {});
    EXPECT_EQ(multi.text(), "ab\ncdef\n");
    multi.key_down(key("enter", {.control = true}), {});
    EXPECT_EQ(multi.take_events(), (Events{TextFieldEvent::Changed, TextFieldEvent::Submit}));
    multi.select_range(6, 6);  // "cde|f"
    multi.key_down(key("up"), {});
    EXPECT_EQ(multi.head(), 2u);  // column 3 of "ab" is its end
    // On the first line, up is still consumed and the caret stays where it is.
    EXPECT_EQ(multi.key_down(key("up"), {}), KeyResult::Handled);
    EXPECT_EQ(multi.head(), 2u);

    auto disabled = TextFieldModel::plain("ab", "");
    disabled.set_enabled(false);
    // A disabled field consumes the key without acting on it.
    EXPECT_EQ(disabled.key_down(key("backspace"), {}), KeyResult::Handled);
    EXPECT_EQ(disabled.text(), "ab");
}

TEST(TextFieldModel, CutCopiesWholeClustersThenDeletes) {
    Clipboard clipboard;
    auto field = TextFieldModel::plain("xe\u0301y", "");
    // Byte 2 lies between "e" and its accent. The cut takes bytes 1 to 4, so no stray accent is
    // left on the "x".
    field.select_range(1, 2);  // inside the cluster "é"
    field.key_down(key("x", {.control = true}), clipboard.hooks());
    EXPECT_EQ(clipboard.copied, "e\u0301");
    EXPECT_EQ(field.text(), "xy");
    field.press_at(0, false);
    field.drag_to(2);
    field.release();
    EXPECT_EQ(field.primary_selection(), "xy");
}


using Kind = ControlledTextEvent::Kind;
using Reports = std::vector<ControlledTextEvent>;

// A controlled field reports every edit, and its committed text only when that changes; an
// abandoned composition brings the committed text back.
TEST(TextFieldModel, ControlledFieldReportsEditsAndCommits) {
    auto model = std::make_shared<TextFieldModel>(TextFieldModel::controlled("wm", "输入水印文字"));
    TextFieldInput input(model, {[] { return false; }, {}, {}, {}});
    FakeInputMethod ime{input};
    EXPECT_EQ(model->selection_start(), 0u);
    EXPECT_EQ(model->selection_end(), 2u);

    model->insert_text("a");
    // The flag in a report depends on its kind: for Edited it tells whether a composition is open,
    // for Finished whether Escape ended the edit, and for FocusChanged whether the field has the
    // focus.
    EXPECT_EQ(model->take_controlled_events(), (Reports{{Kind::Edited, "a", false}, {Kind::Committed, "a", false}}));
    ime.compose(u"n");
    ime.compose(u"ni");
    EXPECT_EQ(model->take_controlled_events(), (Reports{{Kind::Edited, "an", true}, {Kind::Edited, "ani", true}}));
    // The reported text is the committed one, so it stays "a" while the field itself shows "ani".
    EXPECT_EQ(model->reported_text(), "a");
    model->abandon_composition();
    EXPECT_EQ(model->text(), "a");
    // Going back to "a" is an edit, but "a" was already the committed text, so no Committed
    // follows.
    EXPECT_EQ(model->take_controlled_events(), (Reports{{Kind::Edited, "a", false}}));

    ime.compose(u"ni");
    ime.commit(u"\u4F60");
    EXPECT_EQ(model->take_controlled_events(),
              (Reports{{Kind::Edited, "ani", true}, {Kind::Edited, "a\u4F60", false}, {Kind::Committed, "a\u4F60", false}}));
    // The same text again commits nothing.
    model->select_range(0, model->text().size());
    model->insert_text("a\u4F60");
    EXPECT_EQ(model->take_controlled_events(), (Reports{{Kind::Edited, "a\u4F60", false}}));

    // Line breaks and tabs become spaces, other controls go.
    model->select_range(0, model->text().size());
    model->insert_text("x\r\ny\tz\x07!");
    // The pair "\r\n" becomes one space, not two, and the bell character disappears.
    EXPECT_EQ(model->reported_text(), "x y z!");
    // Setting the text reports nothing and becomes the committed text.
    model->take_controlled_events();
    // The text goes through the same replacement of line breaks as typed text. The queue was
    // emptied just before, so a report found below could come only from this call.
    model->set_text("line\none");
    EXPECT_EQ(model->reported_text(), "line one");
    EXPECT_TRUE(model->take_controlled_events().empty());
}

TEST(TextFieldModel, ControlledFieldEndsWithEnterOrEscapeAndReportsFocusOnce) {
    struct Case {
        const char* key;
        ui::Modifiers modifiers;
        Reports reports;
        std::vector<TextFieldEvent> events;
    };
    ui::Modifiers alt;
    alt.alt = true;
    // Plain Enter finishes a controlled field without a Submit; that takes Alt. Finished carries
    // no text, and its flag separates Escape from Enter.
    const Case cases[] = {
        {"enter", {}, {{Kind::Finished, "", false}}, {}},
        {"escape", {}, {{Kind::Finished, "", true}}, {}},
        {"enter", alt, {}, {TextFieldEvent::Submit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << (c.modifiers.alt ? "+alt" : ""));
        auto model = TextFieldModel::controlled("wm", "");
        EXPECT_EQ(model.key_down(key(c.key, c.modifiers), {}), KeyResult::Handled);
        EXPECT_EQ(model.take_controlled_events(), c.reports);
        EXPECT_EQ(model.take_events(), c.events);
    }
    auto model = TextFieldModel::controlled("", "");
    model.report_focus(true);
    // The focus is already reported, so the second call adds nothing.
    model.report_focus(true);
    model.report_focus(false);
    EXPECT_EQ(model.take_controlled_events(),
              (Reports{{Kind::FocusChanged, "", true}, {Kind::FocusChanged, "", false}}));
}

}  // namespace
}  // namespace brivanta::toolbar
