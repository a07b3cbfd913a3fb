#include <gtest/gtest.h>

#include "annotation/editor/text_edit.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/view_fixture.hpp"
#include "capture_window/capture_text_entry.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::capture_window {
namespace {

using capture_view::testing::pattern_view;
using capture_view::testing::RecordingHost;

ui::KeyDownEvent key(std::string name, std::string text = {}, bool shift = false, bool ctrl = false) {
    ui::KeyDownEvent k;
    k.key = std::move(name);
    k.text = std::move(text);
    k.modifiers.shift = shift;
    k.modifiers.control = ctrl;
    return k;
}

// What the window does with a key: the view first, then the open text edit.
bool press(capture_view::CaptureView& view, CaptureTextEntry& entry, const ui::KeyDownEvent& k) {
    RecordingHost host;
    const auto outcome = capture_view::capture_view_key_down(view, k, host);
    return outcome.consumed || entry.key_down(k);
}

capture_view::CaptureView view_with_open_text() {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    auto view = pattern_view(image::PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Text);
    view.editing.apply(annotation::editor_begin_text_edit, false, 0, {10, 20});
    return view;
}

// Typed text, caret keys, deletions and Shift+Enter edit the open text; Enter commits it as one
// object and the keys after it reach the view again.
TEST(CaptureTextEntry, KeysEditTheOpenTextAndEnterCommitsIt) {
    auto view = view_with_open_text();
    CaptureTextEntry entry(view, {});
    entry.sync();
    for (const char* c : {"a", "b", "c"}) EXPECT_TRUE(press(view, entry, key(c, c)));
    EXPECT_TRUE(press(view, entry, key("left")));
    EXPECT_TRUE(press(view, entry, key("backspace")));      // removes "b"
    EXPECT_TRUE(press(view, entry, key("enter", "\r", true)));  // a line break before "c"
    EXPECT_TRUE(press(view, entry, key("end")));
    EXPECT_TRUE(press(view, entry, key("v", "v")));         // typed, not a tool shortcut
    ASSERT_TRUE(view.editing.editor().text_edit);
    EXPECT_EQ(view.editing.editor().text_edit->object.text, "a\ncv");
    EXPECT_EQ(view.editing.editor().tool, annotation::Tool::Text);
    EXPECT_TRUE(view.editing.editor().document.entries.empty());

    EXPECT_TRUE(press(view, entry, key("enter", "\r")));
    EXPECT_FALSE(view.editing.editor().text_edit);
    ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view.editing.editor().document.entries[0].object.text, "a\ncv");
    press(view, entry, key("v", "v"));
    EXPECT_EQ(view.editing.editor().tool, annotation::Tool::Edit);
}

// Escape ends the edit (keeping what was typed) instead of cancelling the capture; Backspace
// on an empty text ends it too.
TEST(CaptureTextEntry, EscapeAndBackspaceOnEmptyTextEndTheEdit) {
    {
        auto view = view_with_open_text();
        CaptureTextEntry entry(view, {});
        press(view, entry, key("x", "x"));
        RecordingHost host;
        EXPECT_TRUE(press(view, entry, key("escape")));
        EXPECT_FALSE(view.editing.editor().text_edit);
        EXPECT_FALSE(view.session.closing());
        ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
        EXPECT_EQ(view.editing.editor().document.entries[0].object.text, "x");
    }
    {
        auto view = view_with_open_text();
        CaptureTextEntry entry(view, {});
        EXPECT_TRUE(press(view, entry, key("backspace")));
        EXPECT_FALSE(view.editing.editor().text_edit);
        EXPECT_TRUE(view.editing.editor().document.entries.empty());
    }
}

// A caret the pointer placed is where typing goes.
TEST(CaptureTextEntry, TypingGoesWhereThePointerPutTheCaret) {
    auto view = view_with_open_text();
    CaptureTextEntry entry(view, {});
    for (const char* c : {"a", "b", "c"}) press(view, entry, key(c, c));
    view.pointer.place_caret(1, 2);
    entry.sync();
    press(view, entry, key("z", "z"));
    EXPECT_EQ(view.editing.editor().text_edit->object.text, "azc");
}

// Ctrl+C and Ctrl+X give the selected text to the clipboard, Ctrl+X removes it, Ctrl+V types the
// clipboard's text; none of them reaches the view's own copy of the capture.
TEST(CaptureTextEntry, ClipboardKeysUseTheTextClipboard) {
    auto view = view_with_open_text();
    std::vector<std::string> copied;
    TextEntryClipboard clipboard;
    clipboard.copy = [&copied](const std::string& text) { copied.push_back(text); };
    clipboard.paste = [] { return std::optional<std::string>("XY"); };
    CaptureTextEntry entry(view, clipboard);
    entry.sync();
    for (const char* c : {"a", "b", "c", "d"}) press(view, entry, key(c, c));
    view.pointer.place_caret(1, 3);
    entry.sync();
    RecordingHost host;
    EXPECT_TRUE(press(view, entry, key("c", "", false, true)));
    EXPECT_TRUE(press(view, entry, key("x", "", false, true)));
    EXPECT_EQ(copied, (std::vector<std::string>{"bc", "bc"}));
    EXPECT_EQ(view.editing.editor().text_edit->object.text, "ad");
    EXPECT_TRUE(press(view, entry, key("v", "", false, true)));
    EXPECT_EQ(view.editing.editor().text_edit->object.text, "aXYd");
    EXPECT_TRUE(view.editing.editor().text_edit.has_value());
    EXPECT_FALSE(view.session.closing());
}

// The input method's composition goes through the handler the window registers: while it is
// marked the view knows it composes (and a press on the canvas is swallowed); the commit ends it.
TEST(CaptureTextEntry, CompositionIsTheViewsComposingFlag) {
    auto view = view_with_open_text();
    CaptureTextEntry entry(view, {});
    entry.sync();
    press(view, entry, key("a", "a"));
    const auto handler = entry.input_handler();
    handler->replace_and_mark_text_in_range(std::nullopt, u"ni", ui::Utf16Range{2, 2});
    EXPECT_TRUE(view.input_holds.composing());
    EXPECT_EQ(handler->marked_range(), (ui::Utf16Range{1, 3}));
    EXPECT_EQ(handler->text_length(), 3u);

    RecordingHost host;
    const auto entries = view.editing.editor().document.entries.size();
    capture_view::PointerEvent down{{90, 35}, ui::MouseButton::left, 1, {}};
    EXPECT_TRUE(capture_view::capture_view_pointer_down(view, down, host));
    EXPECT_TRUE(view.editing.editor().text_edit.has_value());  // the press did not commit the edit
    EXPECT_EQ(view.editing.editor().document.entries.size(), entries);
    EXPECT_FALSE(view.pointer_press.active());

    handler->replace_text_in_range(std::nullopt, u"你");
    EXPECT_FALSE(view.input_holds.composing());
    EXPECT_EQ(view.editing.editor().text_edit->object.text, "a你");
}

}  // namespace
}  // namespace brivanta::capture_window
