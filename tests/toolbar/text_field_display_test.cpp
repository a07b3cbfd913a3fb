/*
 * Runs text fields inside real windows and checks the text, selection, clipboards and events that
 * come out. Input arrives by three routes: xdotool keystrokes through the desktop, events
 * dispatched straight into the window, and Qt input-method events. Only the first needs waiting
 * for, so those tests poll with wait_until, while the others check right after the call. A test
 * builds its fields, opens a window whose callback lays them out, and, where keys matter, focuses
 * a field and draws a frame before sending them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWindow>

#include <string>
#include <vector>

#include "toolbar/text_field.hpp"
#include "ui/display_fixture.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::toolbar {
namespace {

using TextFieldDisplay = ui::testing::UiDisplayTest;

using ui::testing::xdotool;

// A field with a clipboard, PRIMARY and event log of its own.
struct Owner {
    // The clipboard starts as an empty string, so a paste is offered that empty text and not a
    // missing clipboard.
    std::string clipboard, primary;
    std::vector<TextFieldEvent> events;
    // The closures hold this, so the Owner must stay where it is and outlive the fields built with
    // it. The reader looks at clipboard when called, which lets a test assign to it just before a
    // paste.
    TextFieldOwner hooks() {
        return {{[this](const std::string& t) { clipboard = t; }, [this] { return std::optional(clipboard); },
                 [this](const std::string& t) { primary = t; }},
                [this](TextFieldEvent e) { events.push_back(e); }};
    }
};

ui::Element column_of(ui::Window& w, const std::vector<std::shared_ptr<TextField>>& fields) {
    // The padding and gap of 10 fix where the fields land; the pointer and scroll tests rely on
    // these numbers.
    auto column = ui::div().flex_col().p(10).gap(10).size(300, 200);
    for (std::size_t i = 0; i < fields.size(); ++i)
        column = ui::Element(std::move(column).child(fields[i]->render(w, "field-" + std::to_string(i),
                                                                       theme::palette_for(true))));
    return column;
}

void send_preedit(ui::Window& w, const QString& text) {
    // The cursor attribute puts the caret behind the pre-edit: "ni" gives position 2. A length of
    // 1 keeps it visible, since Qt hides the cursor at length 0.
    QInputMethodEvent event(text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1)});
    // sendEvent delivers before it returns, so the event can live on the stack and callers can
    // check the model at once.
    QCoreApplication::sendEvent(w.qwindow(), &event);
}

TEST_F(TextFieldDisplay, RealKeysTypeSelectCopyPasteAndSubmit) {
    Owner owner;
    const auto field = TextField::create(TextFieldModel::plain("abc", "name"), owner.hooks());
    ui::Window& w = open({100, 100, 300, 200}, [&](ui::Window& window) { return column_of(window, {field}); });
    w.activate();
    // xdotool types into whichever window has the desktop's focus, so no key may be sent until the
    // activation has gone through.
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));
    w.focus(field->focus_handle());
    draw_frame(w);

    // The initial text starts selected, so typing replaces it.
    xdotool({"type", "--delay", "20", "hello"});
    ASSERT_TRUE(wait_until([&] { return field->model().text() == "hello"; })) << field->model().text();
    // With "hello" typed: shift+Home selects it, ctrl+c copies it, End drops the selection, ctrl+v
    // makes "hellohello" and BackSpace leaves "hellohell".
    xdotool({"key", "--delay", "20", "shift+Home", "ctrl+c", "End", "ctrl+v", "BackSpace", "Return"});
    // Return is the last key sent, so once Submit arrives the keys before it have been handled
    // too.
    ASSERT_TRUE(wait_until([&] { return !owner.events.empty() && owner.events.back() == TextFieldEvent::Submit; }));
    EXPECT_EQ(field->model().text(), "hellohell");
    EXPECT_EQ(owner.clipboard, "hello");
    EXPECT_EQ(owner.primary, "hello");  // the keyboard selection went to PRIMARY
    // Five typed letters, then one paste and one backspace. The "h" that replaces "abc" counts as
    // a single change, and moving, selecting and copying report none.
    EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), TextFieldEvent::Changed), 5 + 2);
}

// A field whose owner brings no clipboard copies, cuts and pastes through the window's shared one;
// a field with its own keeps its own.
TEST_F(TextFieldDisplay, FieldsWithoutAClipboardUseTheSharedOne) {
    Owner shared;
    // The hooks installed here refer to the local shared, so the clipboard they replace is kept
    // and put back at the end.
    const auto previous = set_shared_text_field_clipboard(shared.hooks().clipboard);
    Owner own;
    const auto bare = TextField::create(TextFieldModel::plain("alpha", ""), {});
    const auto owned = TextField::create(TextFieldModel::plain("beta", ""), own.hooks());
    ui::Window& w = open({100, 100, 300, 200}, [&](ui::Window& window) { return column_of(window, {bare, owned}); });
    w.activate();
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));

    w.focus(bare->focus_handle());
    draw_frame(w);
    xdotool({"key", "--delay", "20", "ctrl+a", "ctrl+x"});
    ASSERT_TRUE(wait_until([&] { return shared.clipboard == "alpha"; })) << shared.clipboard;
    EXPECT_EQ(bare->model().text(), "");
    // A text the field never held, so finding it there after the paste shows that it was read from
    // the shared clipboard.
    shared.clipboard = "gamma";
    xdotool({"key", "--delay", "20", "ctrl+v"});
    ASSERT_TRUE(wait_until([&] { return bare->model().text() == "gamma"; })) << bare->model().text();

    w.focus(owned->focus_handle());
    draw_frame(w);
    xdotool({"key", "--delay", "20", "ctrl+a", "ctrl+c"});
    ASSERT_TRUE(wait_until([&] { return own.clipboard == "beta"; })) << own.clipboard;
    EXPECT_EQ(shared.clipboard, "gamma") << "the owner's own clipboard took the copy";
    set_shared_text_field_clipboard(previous);
}

TEST_F(TextFieldDisplay, PointerDragSelectsAndOnlyUnmaskedFieldsOfferPrimary) {
    Owner plain_owner, masked_owner;
    const auto plain = TextField::create(TextFieldModel::plain("left right", ""), plain_owner.hooks());
    auto masked_model = TextFieldModel::form("secret", {"密钥", "Key"});
    masked_model.set_masked(true);
    const auto masked = TextField::create(std::move(masked_model), masked_owner.hooks());
    ui::Window& w = open({0, 0, 300, 200}, [&](ui::Window& window) { return column_of(window, {plain, masked}); });
    draw_frame(w);

    // The first field starts at the padding, 10. The heights 28 and 74 lie 46 apart, which fits
    // fields 36 high with the gap of 10: 10 + 18 and 56 + 18 are their middles.
    for (const auto& [field, y] : {std::pair{plain, 28.0f}, std::pair{masked, 74.0f}}) {
        w.dispatch_input(ui::MouseDownEvent{ui::MouseButton::left, {19, y}, {}, 1});
        w.dispatch_input(ui::MouseMoveEvent{{280, y}, ui::MouseButton::left, {}});
        // x = 400 lies beyond the 300-pixel window. The release still has to end the drag, or
        // dragging() would stay true below.
        w.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, {400, y}, {}, 1});  // released outside
        draw_frame(w);
        EXPECT_EQ(field->model().selection_start(), 0u);
        EXPECT_EQ(field->model().selection_end(), field->model().text().size());
        EXPECT_FALSE(field->model().dragging());
    }
    EXPECT_EQ(plain_owner.primary, "left right");
    EXPECT_EQ(masked_owner.primary, "");
    // The masked field shows and reports asterisks and copies nothing.
    w.dispatch_input(ui::KeyDownEvent{"c", "", {.control = true}, false});
    EXPECT_EQ(masked_owner.clipboard, "");
    EXPECT_EQ(masked->input_handler()->text_for_range({0, 6}), u"******");
}

TEST_F(TextFieldDisplay, InputMethodPreeditCommitsAndFocusLossRestoresTheFormText) {
    Owner owner;
    const auto form = TextField::create(TextFieldModel::form("ab", {"模板", "Template"}), owner.hooks());
    const auto other = TextField::create(TextFieldModel::plain("", ""), owner.hooks());
    form->set_tab_group({form, other});
    ui::Window& w = open({0, 0, 300, 200}, [&](ui::Window& window) { return column_of(window, {form, other}); });
    w.activate();
    ASSERT_TRUE(wait_until([&] { return w.is_active(); }));
    w.focus(form->focus_handle());
    draw_frame(w);

    // "ab" starts selected: the pre-edit replaces it, underlined and marked, and the commit keeps it.
    send_preedit(w, QStringLiteral("ni"));
    EXPECT_TRUE(form->model().composing());
    EXPECT_EQ(form->model().text(), "ni");
    // Marked ranges in the model count bytes, half-open: "ni" took the place of "ab" and covers 0
    // to 2.
    EXPECT_EQ(form->model().marked(), (std::pair<std::size_t, std::size_t>{0, 2}));
    // The bounds asked for next belong to the new text, so a frame is drawn first to lay it out.
    draw_frame(w);
    const auto candidate = form->input_handler()->bounds_for_range({0, 2});
    ASSERT_TRUE(candidate);
    // A range of two letters has to come out wider than a bare caret line.
    EXPECT_GT(candidate->size.width, 1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(w.qwindow(), &commit);
    EXPECT_FALSE(form->model().composing());
    EXPECT_EQ(form->model().text(), "你");

    // A composition abandoned by focus moving on brings back the text from before it; while it is
    // open, Tab does nothing.
    send_preedit(w, QStringLiteral("hao"));
    // The commit left the caret behind "你", so the new pre-edit is added there and replaces
    // nothing.
    EXPECT_EQ(form->model().text(), "你hao");
    w.dispatch_input(ui::KeyDownEvent{"tab", "", {}, false});
    EXPECT_TRUE(form->focus_handle().is_focused(w));
    // Moving the focus ends the composition by itself: the checks below run without another frame.
    w.focus(other->focus_handle());
    EXPECT_FALSE(form->model().composing());
    EXPECT_EQ(form->model().text(), "你");
    // Tab from the form field reaches its peer.
    w.focus(form->focus_handle());
    draw_frame(w);
    w.dispatch_input(ui::KeyDownEvent{"tab", "", {}, false});
    EXPECT_TRUE(other->focus_handle().is_focused(w));
}

TEST_F(TextFieldDisplay, MultilineFieldsBreakLinesScrollToTheCaretAndMapPointsPerLine) {
    Owner owner;
    owner.clipboard = "a\tb\r\nc";
    const auto field = TextField::create(TextFieldModel::multiline("", "Markdown / LaTeX"), owner.hooks());
    ui::Window& w = open({0, 0, 300, 200}, [&](ui::Window& window) { return column_of(window, {field}); });
    w.focus(field->focus_handle());
    draw_frame(w);
    // Dispatches directly, so the window need not be active here. A key that types carries its
    // character in text; the others work by name alone.
    const auto key = [&](std::string name, std::string text = "", ui::Modifiers m = {}) {
        w.dispatch_input(ui::KeyDownEvent{std::move(name), std::move(text), m, false});
    };
    key("x", "x");
    key("enter");
    key("v", "", {.control = true});  // controls kept: tab, carriage return, line feed
    EXPECT_EQ(field->model().text(), "x\na\tb\r\nc");
    key("enter", "", {.control = true});
    EXPECT_EQ(owner.events.back(), TextFieldEvent::Submit);
    key("up");  // consumed even here, caret to the line above
    // The paste left the caret behind "c", at column 1 of the last line. One line up, column 1 is
    // behind "a", which is byte 3.
    EXPECT_EQ(field->model().head(), std::string("x\na").size());
    draw_frame(w);

    // Line 1 ("a\tb") sits one 22-pixel line below the first; a point on it maps into it.
    const auto box = *field->bounds_for_bytes(2, 3);
    const auto first = *field->bounds_for_bytes(0, 1);
    EXPECT_FLOAT_EQ(box.origin.y - first.origin.y, 22);
    // One pixel right of the letter's left edge and halfway down its 22-pixel line, the nearest
    // boundary is the one before "a".
    EXPECT_EQ(field->index_for_point({box.origin.x + 1, box.origin.y + 11}), 2u);

    // Twenty lines: the caret at the end stays in view, and the wheel scrolls back to the top.
    key("end", "", {.control = true});
    for (int i = 0; i < 20; ++i) key("enter");
    draw_frame(w);
    // An empty range yields the box of the caret itself.
    const auto caret = *field->bounds_for_bytes(field->model().head(), field->model().head());
    EXPECT_LE(caret.origin.y + caret.size.height, 10 + 150 - 4);  // inside the 150-pixel box
    w.dispatch_input(ui::ScrollWheelEvent{{100, 80}, {}, false, {0, 20}});
    draw_frame(w);
    EXPECT_FLOAT_EQ(field->bounds_for_bytes(0, 1)->origin.y, first.origin.y);
}

}  // namespace
}  // namespace brivanta::toolbar
