/*
 * Sends single keys to clip_editor_key and checks which stage takes each one: an open text edit,
 * Escape and Enter, the window's own Control bindings, the tool keys, then the editing commands.
 * The Fixture draws two rectangles and supplies a host whose callbacks count their calls and
 * return preset answers, so a case can tell which stage saw the key. Each table row names a setup,
 * a key, the expected outcome and a check of the state left behind. A new fixture is made for
 * every row, so the order of the rows does not matter.
 */
#include "long_clip/clip_editor_keys.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object_geometry.hpp"
#include "long_clip/clip_annotation.hpp"
#include "long_clip/scrolled_page.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::long_clip {
namespace {

using annotation::KeyModifiers;
using annotation::Tool;

constexpr KeyModifiers kNone{};
// The flags are positional: Control, Alt, Shift.
constexpr KeyModifiers kShift{false, false, true};
constexpr KeyModifiers kControl{true};
constexpr KeyModifiers kControlShift{true, false, true};
constexpr KeyModifiers kAlt{false, true};

// A 200 × 3000 page at zoom 1 in a 1000 × 800 window (original (x, y) at window (370 + x, 48 + y))
// holding two rectangles drawn through the pointer: A at (10, 10, 40, 30), then B at
// (100, 100, 50, 50), which stays selected with the Select tool.
struct Fixture {
    LongClipView view;
    bool pointer_held = false;
    // The two counters record how often the key code asks the text input and the window's tool
    // keys, and the answers are what those callbacks return. By default text input takes a key
    // while the tool keys decline it, which lets a key go on to the commands.
    int text_keys = 0;
    bool text_answer = true;
    int tool_keys = 0;
    bool tool_answer = false;

    static Fixture make() {
        const auto page = testing::ScrolledPage::make(200, 3000);
        const image::BgraImage source{page.pixels, 0, 200, 3000};
        Fixture f{open_long_clip_view(source, false).value()};
        set_clip_window(f.view, {1000, 800, 1});
        fit_long_clip_view(f.view);
        annotation::editor_set_tool(f.view.editor, Tool::Rectangle);
        f.drag(10, 10, 50, 40);
        f.drag(100, 100, 150, 150);
        annotation::editor_set_tool(f.view.editor, Tool::Edit);
        // A click on B's left edge, x = 100, selects it, so the command keys act on B unless a
        // setup changes the selection.
        f.click(100, 125);
        return f;
    }

    static core::PointF at(float x, float y) { return {370 + x, 48 + y}; }
    // Outcomes are dropped here because clicks also serve for setups of several kinds; the table
    // loop checks instead that both rectangles really exist.
    void drag(float x0, float y0, float x1, float y1) {
        (void)clip_annotation_press(view, {at(x0, y0), ClipButton::left}, false, 1);
        (void)clip_annotation_move(view, {at(x1, y1), ClipButton::left});
        (void)clip_annotation_release(view, {at(x1, y1), ClipButton::left});
    }
    void click(float x, float y) { drag(x, y, x, y); }

    ClipEditorKeyOutcome key(const char* name, KeyModifiers m = {}, bool repeat = false) {
        // The host is built anew for each key, so it picks up the pointer_held value the setup has
        // just set. The callbacks read their answers from the fixture only when they are called.
        ClipEditorKeyHost host{pointer_held,
                               [this] {
                                   ++text_keys;
                                   return text_answer;
                               },
                               [this] {
                                   ++tool_keys;
                                   return tool_answer;
                               }};
        return clip_editor_key(view, {name, m, repeat}, host);
    }

    const annotation::AnnotationEditor& editor() const { return view.editor; }
    std::size_t count() const { return view.editor.document.entries.size(); }
    // Entries are listed in drawing order, A at 0 and B at 1, until a key changes it. Ctrl+[ puts
    // B first, which is why box(0).x turns from 10 to 100 in that case.
    annotation::Rect box(std::size_t i) const { return annotation::annotation_bounds(view.editor.document.entries[i].object); }
};

struct Case {
    const char* name;
    std::function<void(Fixture&)> setup;
    const char* key;
    KeyModifiers modifiers;
    ClipEditorKeyOutcome expected;
    std::function<void(const Fixture&)> check;
};

// For cases that start from the fixture as built, with B selected.
void nothing(Fixture&) {}

// Three clicks well below both rectangles leave the polyline unfinished, with three fixed points
// and one floating point that follows the pointer. Nothing is added to the document yet, so the
// count is still 2.
void start_polyline(Fixture& f) {
    annotation::editor_set_tool(f.view.editor, Tool::Polyline);
    f.click(20, 300);
    f.click(80, 320);
    f.click(60, 400);
}

// Both rectangles go into one group and the editor then works inside it, which gives a non-empty
// scope. Grouping needs the selection made by the line before. A failed ASSERT leaves only this
// helper, and the case then runs on without the group.
void enter_group(Fixture& f) {
    annotation::editor_select_all(f.view.editor);
    ASSERT_TRUE(annotation::editor_group(f.view.editor, true));
    ASSERT_TRUE(annotation::editor_enter_group(f.view.editor));
}

// The text edit is opened by the click and is not in the document's entries, so the count stays 2
// while typing.
void open_text(Fixture& f) {
    annotation::editor_set_tool(f.view.editor, Tool::Text);
    f.click(30, 500);
    ASSERT_TRUE(f.view.editor.text_edit);
}

TEST(ClipEditorKeys, EveryStageInItsOrder) {
    brivanta::testing::start_offscreen_qt();  // a text edit lays out its text
    // The outcome's first flag says whether the key was handled; {false, false} leaves it to the
    // window. The second flag is set in just three rows: Escape ending the polyline, Escape
    // leaving the group and Enter finishing the polyline.
    const Case cases[] = {
        // An open text edit: a drag over it keeps the keys, Ctrl+S reaches the window, the rest is typing.
        {"text edit during a drag", [](Fixture& f) { open_text(f); f.pointer_held = true; }, "a", kNone, {false, false},
         [](const Fixture& f) { EXPECT_EQ(f.text_keys, 0); }},
        {"Ctrl+S over a text edit", open_text, "s", kControl, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.text_keys, 0); }},
        {"typing into a text edit", open_text, "delete", kNone, {true, false}, [](const Fixture& f) {
             EXPECT_EQ(f.text_keys, 1);
             EXPECT_EQ(f.count(), 2u);  // Delete edits the text, never the objects
         }},
        {"a key the text input leaves", [](Fixture& f) { open_text(f); f.text_answer = false; }, "f5", kNone, {false, false},
         [](const Fixture& f) { EXPECT_EQ(f.text_keys, 1); }},
        // Escape: the pending gesture first, then an open palette inside a group, then the group.
        {"Escape ends the polyline", start_polyline, "escape", kNone, {true, true}, [](const Fixture& f) {
             // An empty gesture variant together with a count of 2 shows that Escape threw the
             // polyline away rather than adding it as Enter does.
             EXPECT_TRUE(std::holds_alternative<std::monostate>(f.editor().gesture));
             EXPECT_EQ(f.count(), 2u);
         }},
        {"Escape in a group closes the palette", [](Fixture& f) { enter_group(f); f.view.state.open_popup = 3; }, "escape", kNone,
         {true, false}, [](const Fixture& f) {
             EXPECT_EQ(f.view.state.open_popup, kNoClipPopup);
             // Escape undoes one level at a time: with the palette open it closes only that, and
             // the group stays entered until another Escape.
             EXPECT_FALSE(annotation::editor_current_scope(f.editor()).empty());
         }},
        {"Escape leaves the group", enter_group, "escape", kNone, {true, true}, [](const Fixture& f) {
             EXPECT_TRUE(annotation::editor_current_scope(f.editor()).empty());
             EXPECT_EQ(f.editor().tool, Tool::Edit);
             // The content of the group stays selected after leaving it. Either form of selection
             // is accepted, a single object or a multiple one.
             EXPECT_TRUE(f.editor().selected || !f.editor().multi_selection.empty());
         }},
        {"Escape in a group during a drag", [](Fixture& f) { enter_group(f); f.pointer_held = true; }, "escape", kNone, {false, false},
         [](const Fixture& f) { EXPECT_FALSE(annotation::editor_current_scope(f.editor()).empty()); }},
        {"Escape outside a group goes on", nothing, "escape", kNone, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        // Enter finishes the polyline as one step.
        {"Enter finishes the polyline", start_polyline, "enter", kNone, {true, true}, [](const Fixture& f) {
             // The two rectangles plus the finished polyline, which is added at the end of the
             // list.
             EXPECT_EQ(f.count(), 3u);
             EXPECT_EQ(f.editor().document.entries.back().object.tool, Tool::Polyline);
         }},
        {"Enter without a polyline goes on", nothing, "enter", kNone, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        // The window's own Control bindings.
        {"Ctrl+C", nothing, "c", kControl, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.tool_keys, 0); }},
        {"Ctrl+Z", nothing, "z", kControl, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        {"Ctrl+Shift+Z", nothing, "z", kControlShift, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        {"Ctrl+Y", nothing, "y", kControl, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        // Tool keys are the window's; a key they take is handled.
        {"a tool key taken", [](Fixture& f) { f.tool_answer = true; }, "x", kNone, {true, false},
         [](const Fixture& f) { EXPECT_EQ(f.tool_keys, 1); }},
        // The command keys.
        {"Delete", nothing, "delete", kNone, {true, false}, [](const Fixture& f) {
             // B was at index 1, so the entry left at index 0 is A with x = 10. The count is
             // asserted first because box(0) would read past an empty list.
             ASSERT_EQ(f.count(), 1u);
             EXPECT_FLOAT_EQ(f.box(0).x, 10);  // B went, A stayed
         }},
        {"Shift+Delete", nothing, "delete", kShift, {true, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 0u); }},
        {"Ctrl+Delete", nothing, "delete", kControl, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        {"Ctrl+D", nothing, "d", kControl, {true, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 3u); }},
        {"Ctrl+Shift+D", nothing, "d", kControlShift, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        {"Ctrl+G", [](Fixture& f) { annotation::editor_select_all(f.view.editor); }, "g", kControl, {true, false},
         [](const Fixture& f) { EXPECT_TRUE(f.editor().document.entries.front().group); }},
        {"Ctrl+Shift+G", [](Fixture& f) {
             annotation::editor_select_all(f.view.editor);
             // The group has to exist before the key is sent, otherwise the check for no group
             // would hold without anything having been ungrouped.
             ASSERT_TRUE(annotation::editor_group(f.view.editor, true));
         }, "g", kControlShift, {true, false}, [](const Fixture& f) { EXPECT_FALSE(f.editor().document.entries.front().group); }},
        {"Alt+]", nothing, "]", kAlt, {true, false}, [](const Fixture& f) {
             // Entry 1 is the selected B. One press turns it by 15 degrees, and Alt+[ does the
             // same the other way.
             EXPECT_FLOAT_EQ(f.editor().document.entries[1].object.rotation, 15);
         }},
        {"Alt+[", nothing, "[", kAlt, {true, false}, [](const Fixture& f) {
             EXPECT_FLOAT_EQ(f.editor().document.entries[1].object.rotation, -15);
         }},
        {"Ctrl+[", nothing, "[", kControl, {true, false}, [](const Fixture& f) { EXPECT_FLOAT_EQ(f.box(0).x, 100); }},
        {"Ctrl+Alt+[", nothing, "[", KeyModifiers{true, true}, {false, false}, [](const Fixture& f) { EXPECT_FLOAT_EQ(f.box(0).x, 10); }},
        {"F2 on a rectangle", nothing, "f2", kNone, {true, false}, [](const Fixture& f) { EXPECT_FALSE(f.editor().text_edit); }},
        // Select all, node removal, nudging.
        {"Ctrl+A", [](Fixture& f) { annotation::editor_set_tool(f.view.editor, Tool::Rectangle); }, "a", kControl, {true, false},
         [](const Fixture& f) {
             // The setup leaves the Rectangle tool active, so this shows that Ctrl+A also switches
             // to the Select tool, where the selection can be used.
             EXPECT_EQ(f.editor().tool, Tool::Edit);
             EXPECT_EQ(f.editor().multi_selection.size(), 2u);
         }},
        {"Backspace removes the polyline's last point", start_polyline, "backspace", kNone, {true, false}, [](const Fixture& f) {
             const auto* line = std::get_if<annotation::PolylineGesture>(&f.editor().gesture);
             ASSERT_TRUE(line);
             // The setup's three fixed points and the floating one make four; Backspace takes away
             // the last fixed point and keeps the floating one.
             EXPECT_EQ(line->object.points.size(), 3u);  // two fixed points and the floating one
         }},
        {"Backspace with nothing to remove", nothing, "backspace", kNone, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.count(), 2u); }},
        {"Right", nothing, "right", kNone, {true, false}, [](const Fixture& f) { EXPECT_FLOAT_EQ(f.box(1).x, 101); }},
        {"Shift+Up", nothing, "up", kShift, {true, false}, [](const Fixture& f) { EXPECT_FLOAT_EQ(f.box(1).y, 90); }},
        {"Alt+Left", nothing, "left", kAlt, {false, false}, [](const Fixture& f) { EXPECT_FLOAT_EQ(f.box(1).x, 100); }},
        {"an unbound key", nothing, "q", kNone, {false, false}, [](const Fixture& f) { EXPECT_EQ(f.tool_keys, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = Fixture::make();
        // Stops here if the pointer drawing in make failed, since the counts and indexes in the
        // checks all assume two rectangles.
        ASSERT_EQ(f.count(), 2u);
        c.setup(f);
        // Exactly one key is sent per case, so a counter of 1 in the check means that stage was
        // asked by this key and 0 that it was passed over.
        EXPECT_EQ(f.key(c.key, c.modifiers), c.expected);
        c.check(f);
    }
}

}  // namespace
}  // namespace brivanta::long_clip
