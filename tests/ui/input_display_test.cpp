/*
 * Drives real windows with mouse, key, wheel and input-method events and checks what the elements,
 * the focus, the scroll offsets and the pixels make of them. Input enters in three ways:
 * post_input queues it, so a test must let the event loop run before it looks; dispatch_input
 * handles it before it returns; and Qt events sent to the window go through the translation from
 * Qt first. Handlers mostly append to a log that is compared as a whole, which checks order and
 * absence together. Field is a small text model that stands at the far end of the input-method
 * path.
 */
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

#include <string>
#include <vector>

#include "display_fixture.hpp"
#include "ui/keymap.hpp"
#include "ui/text_input.hpp"

namespace brivanta::ui {
namespace {

using InputDisplay = testing::UiDisplayTest;

// Tags posted input so that the log can tell it from input posted as kRealInput.
constexpr InputMarker kSelfTest = 0x5E1F;

// Turns an event into a short label, with a star in front if it carried the test's marker. A
// marked second press becomes "*down2", and a key shows both its name and its text, as in
// "key:a:a". Event kinds without a label of their own become "other", so they still show up in a
// log.
std::string describe(const InputEvent& e, InputMarker marker) {
    std::string m = marker == kSelfTest ? "*" : "";
    if (auto* d = std::get_if<MouseDownEvent>(&e))
        return m + "down" + std::to_string(d->click_count);
    if (auto* u = std::get_if<MouseUpEvent>(&e)) return m + "up" + std::to_string(u->click_count);
    if (std::holds_alternative<MouseMoveEvent>(e)) return m + "move";
    if (auto* k = std::get_if<KeyDownEvent>(&e)) return m + "key:" + k->key + ":" + k->text;
    return m + "other";
}

TEST_F(InputDisplay, PostedMarkedInputReachesHandlersInOrderAndTheFilterDropsUnmarkedMoves) {
    std::vector<std::string> log;
    int clicks = 0;
    Window& w = open({0, 0, 200, 200}, [&](Window& window) {
        // The event itself doesn't hold the marker; it is asked of the window while the handler
        // runs.
        const auto record = [&log, &window](const InputEvent& e, EventContext&) {
            log.push_back(describe(e, window.current_marker()));
        };
        return div().child(
            div()
                .size(100, 100)
                .on(EventType::mouse_down, record)
                .on(EventType::mouse_up, record)
                .on(EventType::mouse_move, record)
                .on(EventType::key_down, record)
                .on_click([&clicks](const MouseUpEvent&, EventContext&) { ++clicks; }));
    });
    // True lets an event through. Only a move marked kRealInput is refused, so of the two moves
    // below the one at (10, 10) arrives and the one at (12, 12) doesn't.
    w.set_input_filter([](const InputEvent& e, InputMarker marker) {
        return marker != kRealInput || !std::holds_alternative<MouseMoveEvent>(e);
    });
    post_input(w, MouseMoveEvent{{10, 10}, std::nullopt, {}}, kSelfTest);
    post_input(w, MouseMoveEvent{{12, 12}, std::nullopt, {}}, kRealInput); // dropped
    post_input(w, MouseDownEvent{MouseButton::left, {20, 20}, {}, 1}, kSelfTest);
    post_input(w, MouseUpEvent{MouseButton::left, {20, 20}, {}, 1}, kSelfTest);
    // The second press and release carry click count 2. Each release over the box still counts as
    // one click, so the double click raises clicks to 2 and not to 1.
    post_input(w, MouseDownEvent{MouseButton::left, {20, 20}, {}, 2}, kSelfTest);
    post_input(w, MouseUpEvent{MouseButton::left, {20, 20}, {}, 2}, kSelfTest);
    post_input(w, KeyDownEvent{"a", "a", {}, false}, kSelfTest);
    // Keys without a focused element go to the root only: not to the box.
    ASSERT_TRUE(wait_until([&] { return log.size() >= 5; }));
    // Five entries are what the test expects; running on a little gives a dropped move or the key
    // time to appear as a sixth, which would fail the comparison.
    spin(50);
    EXPECT_EQ(log, (std::vector<std::string>{"*move", "*down1", "*up1", "*down2", "*up2"}));
    EXPECT_EQ(clicks, 2);
}

TEST_F(InputDisplay, CaptureRunsBeforeBubbleAndStopPropagationEndsTheDispatch) {
    std::vector<std::string> log;
    Window& w = open({0, 0, 200, 200}, [&](Window&) {
        // Makes a handler that logs a name and, if asked, stops the event. Name and flag are
        // captured by copy because they are parameters that end when note returns, long before the
        // handler runs; the log is captured by reference so that all handlers write to the same
        // one.
        const auto note = [&log](std::string name, bool stop = false) {
            return [&log, name, stop](const InputEvent&, EventContext& c) {
                log.push_back(name);
                if (stop) c.stop_propagation();
            };
        };
        return div()
            .capture(EventType::mouse_down, note("root-capture"))
            .on(EventType::mouse_down, note("root-bubble"))
            .child(div()
                       .size(100, 100)
                       .capture(EventType::mouse_down, note("outer-capture"))
                       .on(EventType::mouse_down, note("outer-bubble"))
                       .child(div().size(50, 50).on(EventType::mouse_down,
                                                    note("inner-bubble", true))));
    });
    // (10, 10) lies in all three boxes. The captures run from the root inwards, then the innermost
    // handler stops the event, so neither "outer-bubble" nor "root-bubble" is logged.
    w.dispatch_input(MouseDownEvent{MouseButton::left, {10, 10}, {}, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture", "outer-capture", "inner-bubble"}));
    log.clear();
    // (80, 80) is inside the 100 pixel box but outside the 50 pixel one, so nothing stops the
    // event and it bubbles from the outer box to the root.
    w.dispatch_input(MouseDownEvent{MouseButton::left, {80, 80}, {}, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture", "outer-capture", "outer-bubble",
                                             "root-bubble"}));
}

TEST_F(InputDisplay, KeysGoToTheFocusedElementThenBubbleAndBindingsRunActions) {
    FocusHandle field;
    FocusHandle other;
    std::vector<std::string> log;
    // The last member limits a binding to a context: this one needs "Editor", which the root
    // element below declares, while the next has no context and applies anywhere. The parse result
    // is an optional, so the text must be a valid keystroke before it is dereferenced.
    app_->keymap().bind({*parse_keystroke("ctrl-s"), "editor::Save", "Editor"});
    app_->keymap().bind({*parse_keystroke("alt-backtick"), "app::Toggle", std::nullopt});
    Window& w = open({0, 0, 200, 200}, [&](Window&) {
        return div()
            .context("Editor")
            .on(EventType::key_down,
                [&log](const InputEvent& e, EventContext&) {
                    log.push_back("root:" + std::get<KeyDownEvent>(e).key);
                })
            .on_action("editor::Save", [&log](EventContext&) { log.push_back("save"); })
            .on_action("app::Toggle", [&log](EventContext&) { log.push_back("toggle"); })
            .child(div().size(50, 20).track_focus(field).tab_stop(0).on(
                EventType::key_down,
                [&log](const InputEvent& e, EventContext& c) {
                    const auto& key = std::get<KeyDownEvent>(e);
                    log.push_back("field:" + key.key);
                    if (key.key == "enter") c.stop_propagation();
                }))
            .child(div().size(50, 20).track_focus(other).tab_stop(1));
    });
    std::vector<bool> focus_changes;
    // Watches only the first field: it reports true when that field gains focus here and false
    // when Tab later takes it away.
    auto observer =
        w.on_focus_change(field, [&](bool focused, Window&) { focus_changes.push_back(focused); });
    w.focus(field);
    w.dispatch_input(KeyDownEvent{"x", "x", {}, false});
    // The field stops this key after logging it, so no "root:enter" follows "field:enter".
    w.dispatch_input(KeyDownEvent{"enter", "", {}, false});
    w.dispatch_input(KeyDownEvent{"s", "", {.control = true}, false});
    w.dispatch_input(KeyDownEvent{"backtick", "", {.alt = true}, false});
    {
        // The hook is registered only for this block. It claims the save action by returning true,
        // so the second ctrl-s logs the hook's entry and no second "save".
        ActionHookRegistration hook([&log](std::string_view action) {
            log.push_back("hook:" + std::string(action));
            return action == "editor::Save";
        });
        w.dispatch_input(KeyDownEvent{"s", "", {.control = true}, false});
    }
    // Tab has no binding, so it bubbles through both handlers like any other key, and it also
    // moves the focus from tab stop 0 to tab stop 1.
    w.dispatch_input(KeyDownEvent{"tab", "", {}, false});
    // A bound key is consumed by its action (or by a hook); only unbound keys bubble on.
    EXPECT_EQ(log, (std::vector<std::string>{"field:x", "root:x", "field:enter", "save", "toggle",
                                             "hook:editor::Save", "field:tab", "root:tab"}));
    EXPECT_TRUE(other.is_focused(w));
    EXPECT_EQ(focus_changes, (std::vector<bool>{true, false}));
}

// Keys of other layouts have no name of their own (ä, é, £, a Cyrillic letter, a character a tool
// injects); what they type still reaches the focused element, and a key that types nothing and
// has no name stays away.
TEST_F(InputDisplay, AKeyWithoutANameStillDeliversWhatItTypes) {
    FocusHandle field;
    std::vector<std::string> log;
    Window& w = open({0, 0, 200, 200}, [&](Window&) {
        return div().child(div().size(50, 20).track_focus(field).tab_stop(0).on(
            EventType::key_down, [&log](const InputEvent& e, EventContext&) {
                const auto& key = std::get<KeyDownEvent>(e);
                log.push_back(key.key + ":" + key.text);
            }));
    });
    w.focus(field);
    draw_frame(w);
    struct Press {
        int qt_key;
        QString text;
    };
    // Each row pairs a Qt key code with the text it types; for д and 世 the code is the character's
    // own Unicode value. The volume key is the one row without text, and the last row is a plain
    // key that has both a name and a text.
    const Press presses[] = {
        {Qt::Key_Adiaeresis, QStringLiteral("ä")}, {Qt::Key_Eacute, QStringLiteral("é")},
        {Qt::Key_sterling, QStringLiteral("£")},   {0x0434, QStringLiteral("д")},
        {0x4E16, QStringLiteral("世")},            {Qt::Key_VolumeUp, QString()},
        {Qt::Key_A, QStringLiteral("a")},
    };
    for (const auto& press : presses) {
        // Sent as a native Qt event, so that the translation of key codes into names is tested
        // too. sendEvent returns after delivery, so the log needs no wait.
        QKeyEvent down(QEvent::KeyPress, press.qt_key, Qt::NoModifier, press.text);
        QCoreApplication::sendEvent(w.qwindow(), &down);
    }
    // Seven presses give six entries: the volume key is missing, and the unnamed keys have nothing
    // before the colon.
    EXPECT_EQ(log, (std::vector<std::string>{":ä", ":é", ":£", ":д", ":世", "a:a"}));
}

// A one-line field over a UTF-16 string that serves the text-input contract.
class Field final : public TextInputHandler {
public:
    std::u16string text;
    // Counted in UTF-16 units with the end excluded; an empty range is a caret.
    Utf16Range selection;
    // The part of the text still being composed, or nothing when no composition is running.
    std::optional<Utf16Range> marked;

    std::u16string text_for_range(Utf16Range r) override {
        // Clamping the end first means that a range running past the text returns what exists. The
        // check below then also covers a start beyond the text, for which substr would throw.
        r.end = std::min(r.end, text.size());
        return r.start < r.end ? text.substr(r.start, r.end - r.start) : std::u16string{};
    }
    std::optional<Utf16Range> selected_range() override { return selection; }
    std::optional<Utf16Range> marked_range() override { return marked; }
    void unmark_text() override { marked.reset(); }
    void replace_text_in_range(std::optional<Utf16Range> r, std::u16string_view t) override {
        // An explicit range wins, then the running composition, then the selection. This order
        // lets a commit without a range replace the preedit text instead of being added after it.
        const Utf16Range at = r ? *r : marked ? *marked : selection;
        text.replace(at.start, at.end - at.start, t);
        selection = {at.start + t.size(), at.start + t.size()};
        // Committed text is final, so the composition ends here; a mark left behind would make the
        // next insertion overwrite it.
        marked.reset();
    }
    void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::u16string_view t,
                                        std::optional<Utf16Range> selected) override {
        const Utf16Range at = r ? *r : marked ? *marked : selection;
        text.replace(at.start, at.end - at.start, t);
        // The mark covers exactly the new text, so the next preedit replaces the whole of this
        // one: "n" at 2 marks {2, 3}, then "ni" replaces it and marks {2, 4}.
        marked = Utf16Range{at.start, at.start + t.size()};
        // The wanted selection counts from the start of the inserted text, not of the field, hence
        // the shift below: {2, 2} inside "ni" placed at 2 becomes {4, 4}. Without one the caret
        // goes to the end.
        const auto inner = selected.value_or(Utf16Range{t.size(), t.size()});
        selection = {at.start + inner.start, at.start + inner.end};
    }
    std::optional<Bounds> bounds_for_range(Utf16Range r) override {
        // Every unit is a cell 8 wide and 16 high, and only the start of the range decides the
        // place. The lookup by point divides by the same 8, so x = 17 gives index 2.
        return Bounds{{static_cast<float>(r.start) * 8, 0}, {8, 16}};
    }
    std::optional<std::size_t> character_index_for_point(Point p) override {
        return static_cast<std::size_t>(p.x / 8);
    }
    std::size_t text_length() override { return text.size(); }
};

TEST_F(InputDisplay, InputMethodPreeditAndCommitEditTheFocusedField) {
    // Shared, so that the test can inspect the same object that the element tree hands its input
    // to.
    auto field = std::make_shared<Field>();
    field->text = u"ab";
    field->selection = {2, 2};
    FocusHandle focus;
    Window& w = open({0, 0, 200, 100}, [&](Window&) {
        return div().child(div().size(100, 20).track_focus(focus).input_handler(field));
    });
    w.focus(focus);
    draw_frame(w); // the handler registers while the focused element paints

    // The answers are written into the query event itself and are read from it after the send.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImSurroundingText | Qt::ImCursorPosition);
    QCoreApplication::sendEvent(w.qwindow(), &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
    EXPECT_EQ(query.value(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
    EXPECT_EQ(query.value(Qt::ImCursorPosition).toInt(), 2);

    // Sends one composition step. The attribute places the caret inside the preedit text; its
    // length of 1 makes the caret visible, where 0 would hide it.
    const auto preedit = [&](const QString& text, int caret) {
        QInputMethodEvent event(
            text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, caret, 1)});
        QCoreApplication::sendEvent(w.qwindow(), &event);
    };
    preedit(QStringLiteral("n"), 1);
    preedit(QStringLiteral("ni"), 2);
    EXPECT_EQ(field->text, u"abni");
    EXPECT_EQ(field->marked, (Utf16Range{2, 4}));
    EXPECT_EQ(field->selection, (Utf16Range{4, 4}));

    // The event carries a commit string and an empty preedit, so the marked "ni" gives way to one
    // UTF-16 unit and the caret moves from 4 to 3.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(w.qwindow(), &commit);
    EXPECT_EQ(field->text, u"ab你");
    EXPECT_FALSE(field->marked);
    EXPECT_EQ(field->selection, (Utf16Range{3, 3}));

    // A composition that is cancelled leaves no trace.
    preedit(QStringLiteral("x"), 1);
    // With neither preedit nor commit text the event ends the composition, which removes the
    // marked "x" at {3, 4}.
    QInputMethodEvent cancel;
    QCoreApplication::sendEvent(w.qwindow(), &cancel);
    EXPECT_EQ(field->text, u"ab你");
    EXPECT_FALSE(field->marked);
}

TEST_F(InputDisplay, HoverGroupsAndTooltipsFollowPostedMoves) {
    int tooltip_builds = 0;
    Window& w = open({0, 0, 300, 200}, [&](Window&) {
        return div()
            .items(Align::start)
            .child(
                div()
                    .size(100, 100)
                    .group_name("card")
                    .bg(rgb(0xFFFFFF))
                    .child(
                        div().size(20, 20).bg(rgb(0x000000)).group_hover_bg("card", rgb(0x00FF00))))
            .child(div()
                       .size(60, 60)
                       .bg(rgb(0x0000FF))
                       .hover_bg(rgb(0xFF00FF))
                       .tooltip_with([&tooltip_builds](Window&) {
                           ++tooltip_builds;
                           return div().size(40, 20).bg(rgb(0xFFFF00));
                       }));
    });
    // Reads one pixel and turns its BGRA bytes into red, green, blue. If the read gives no pixel,
    // the result is -1 three times, which matches no colour.
    const auto pixel = [&](int x, int y) {
        const auto done = read_back(w, {x, y, 1, 1});
        return done.bgra.size() == 4 ? std::array<int, 3>{done.bgra[2], done.bgra[1], done.bgra[0]}
                                     : std::array<int, 3>{-1, -1, -1};
    };
    EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{0, 0, 0}));
    // The small square isn't under the pointer here; it turns green only because its group "card"
    // is.
    post_input(w, MouseMoveEvent{{80, 80}, std::nullopt, {}}, kSelfTest); // inside the group only
    spin(50);
    EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{0, 255, 0}));

    // The pointer leaves the card, which turns the square black again, and enters the box at x 100
    // to 160. The hover colour must show at once, while the tooltip waits.
    post_input(w, MouseMoveEvent{{120, 10}, std::nullopt, {}}, kSelfTest); // onto the tooltip owner
    spin(50);
    EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(150, 50), (std::array<int, 3>{255, 0, 255}));
    EXPECT_EQ(tooltip_builds, 0); // built only when it opens
    ASSERT_TRUE(wait_until([&] { return tooltip_builds > 0; }, 3'000));
    // The chip sits below the pointer: (120, 30) .. (160, 50).
    EXPECT_EQ(pixel(130, 35), (std::array<int, 3>{255, 255, 0}));

    // Away from both boxes the chip closes and the hover ends, so the place where the chip was
    // shows the plain blue box again.
    post_input(w, MouseMoveEvent{{250, 150}, std::nullopt, {}}, kSelfTest);
    spin(50);
    EXPECT_EQ(pixel(130, 35), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(150, 50), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(InputDisplay, WheelScrollsTheScrollAreaUnderThePointer) {
    // Two blocks of 100 pixels that may not shrink fill an area 60 pixels high, so the largest
    // offset is 200 - 60 = 140.
    Window& w = open({0, 0, 100, 100}, [&](Window&) {
        return div().flex_col().child(
            div()
                .id_as("area")
                .flex_col()
                .overflow_y_scroll()
                .h(Length::px(60))
                .child(div().h(Length::px(100)).shrink(0).bg(rgb(0xFF0000)))
                .child(div().h(Length::px(100)).shrink(0).bg(rgb(0x00FF00))));
    });
    // The flag after the modifiers tells pixels from lines. Here it is false, and two lines move
    // the area by 80 pixels, 40 for each.
    post_input(w, ScrollWheelEvent{{10, 10}, {}, false, {0, -2}}, kSelfTest); // two lines down
    ASSERT_TRUE(wait_until([&] { return w.scroll_offset("area") > 0; }));
    EXPECT_EQ(w.scroll_offset("area"), 80);
    // Now in pixels: 80 + 500 would be far past the end, so the offset stops at 140. The green
    // block then spans -40 to 60 and covers the pixel read below.
    post_input(w, ScrollWheelEvent{{10, 10}, {}, true, {0, -500}}, kSelfTest);
    spin(50);
    draw_frame(w);
    const auto done = read_back(w, {5, 5, 1, 1});
    ASSERT_EQ(done.bgra.size(), 4u);
    EXPECT_EQ(done.bgra[1], 255); // the green block, scrolled up to the end
    // Scrolling past the end keeps nothing in reserve: the way back starts at once.
    EXPECT_EQ(w.scroll_offset("area"), 140);
    post_input(w, ScrollWheelEvent{{10, 10}, {}, true, {0, 40}}, kSelfTest);
    ASSERT_TRUE(wait_until([&] { return w.scroll_offset("area") < 140; }));
    EXPECT_EQ(w.scroll_offset("area"), 100);
    // An offset asked for beyond the end is drawn at the end, and the way back starts there too.
    w.set_scroll_offset("area", 1e6f);
    draw_frame(w);
    // The 40 pixels come off the real end, 140, and not off the million asked for, so the offset
    // lands on 100.
    post_input(w, ScrollWheelEvent{{10, 10}, {}, true, {0, 40}}, kSelfTest);
    ASSERT_TRUE(wait_until([&] { return w.scroll_offset("area") < 1e6f; }));
    EXPECT_EQ(w.scroll_offset("area"), 100);
}

} // namespace
} // namespace brivanta::ui
