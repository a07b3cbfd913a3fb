/*
 * Checks how a pointer press behaves around text boxes: what counts as a hit, when a press places
 * a caret, when a press elsewhere closes the open edit, and which offsets a drag can select. The
 * plain hit tests use bare objects; the flow tests need Qt, and those that need an editor start
 * from press_editor. Their tables vary a state in which the press succeeds, and a new editor is
 * built for each row so that no change carries over. The tables share the positions and ids set by
 * press_editor, so moving an object there means recomputing the points here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/object_groups.hpp"
#include "annotation/text/format.hpp"
#include "annotation/text/press.hpp"
#include "editor_fixture.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::annotation {
namespace {

// The object starts with one corner and gets the opposite one pushed, which gives a box from (0,
// 0) to (100, 40).
AnnotationObject text_box() {
    AnnotationObject object = new_annotation_object(Tool::Text, {0, 0}, {});
    object.points.push_back({100, 40});
    object.text = "hello";
    return object;
}

TEST(TextPress, BodyHandlesAndRegions) {
    const auto text = text_box();
    EXPECT_TRUE(text_body_contains_point(text, {50, 20}, 4, 1));
    EXPECT_FALSE(text_body_contains_point(text, {1, 1}, 4, 1));      // a corner handle
    EXPECT_FALSE(text_body_contains_point(text, {50, 2}, 1, 1));     // inside the box, outside the shrunk body
    // The point is one unit below the corner (100, 40), within the tolerance of 2 although it lies
    // outside the box.
    EXPECT_TRUE(point_near_object_points({100, 41}, 2, text));
    // The region starts at x 10, so 10.4 is inside and 9.4 is already outside, with no rounding up
    // to the edge.
    EXPECT_FALSE(point_outside_region({10.4F, 10}, {10, 10, 5, 5}, 100, 100));
    EXPECT_TRUE(point_outside_region({9.4F, 10}, {10, 10, 5, 5}, 100, 100));
    EXPECT_TRUE(point_outside_region({12, 12}, {90, 90, 20, 20}, 100, 100));  // region beyond the image

    std::vector<DocumentEntry> entries(2);
    entries[0].object = text;
    entries[0].id = 1;
    entries[1].object = new_annotation_object(Tool::Rectangle, {0, 0}, {});
    entries[1].object.points.push_back({100, 40});
    entries[1].id = 2;
    // The second argument is the id to leave out. Without object 2 the text is still hit; without
    // object 1 only the rectangle covers (50, 20), and a rectangle does not count.
    EXPECT_TRUE(any_text_object_hit(entries, 2, {50, 20}, 0));
    EXPECT_FALSE(any_text_object_hit(entries, 1, {50, 20}, 0));
}

// Placing a caret lays text out, which needs the font database.
class TextPressFlowTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one Qt start.
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }
};

// The box is 100 wide and 40 high with (x, y) as its top-left corner, so its centre is (x + 50, y
// + 20).
AnnotationObject text_at(float x, float y, std::string text = "hello") {
    AnnotationObject object = testing::box_object(Tool::Text, {x, y}, {x + 100, y + 40});
    object.text = std::move(text);
    return object;
}

// Text 1 at (20, 20), a rectangle 2 at (20, 100), texts 3 and 4 grouped together at (200, 20)
// and (200, 100); the Text tool is current.
AnnotationEditor press_editor() {
    // Entries are added in id order, so entry i holds id i + 1. The tests rely on this when they
    // reach an object through entries[0] or entries[1] but name it by its id.
    AnnotationEditor editor = testing::canvas_editor();
    editor.tool = Tool::Text;
    const auto add = [&](AnnotationObject object, const GroupPath& path) {
        // An empty path puts the object at the top level and {1} puts it in group 1; the entry
        // stores the path split into its group and the nested groups.
        const GroupMembership membership = path_to_membership(path);
        const ObjectId id = ++editor.document.id_clock;
        editor.document.entries.push_back({membership.group, std::move(object), membership.nested_groups, id});
    };
    add(text_at(20, 20), {});
    add(testing::box_object(Tool::Rectangle, {20, 100}, {120, 140}), {});
    add(text_at(200, 20), {1});
    add(text_at(200, 100), {1});
    // Group 1 was assigned by hand above, so the counter has to be brought level with it.
    editor.document.group_clock = 1;
    return editor;
}

// The centres of texts 1 and 3, well away from their handles and body margins.
constexpr Point kInText1{70, 40};
constexpr Point kInText3{250, 40};

// The setup changes a fresh press_editor before the press; placed tells whether begin_text_press
// should return a press.
struct PressCase {
    const char* name;
    std::function<void(AnnotationEditor&)> setup;
    Point point;
    TextPressOptions options;
    bool placed;
};

TEST_F(TextPressFlowTest, BeginTextPressChecksEveryCondition) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto nothing = [](AnnotationEditor&) {};
    // Rows that move a text also move the point to its new centre, so that the canvas or area
    // limit decides and not a missed body: a text at (500, 20) is pressed at (550, 40). In the
    // margin rows, y 22 is 2 below the top edge of text 1, which is inside the margin at scale 1
    // but past it at 0.25.
    const PressCase cases[] = {
        {"inside a text body", nothing, kInText1, {}, true},
        {"wrong tool", [](AnnotationEditor& e) { e.tool = Tool::Rectangle; }, kInText1, {}, false},
        {"gesture pending", [](AnnotationEditor& e) { e.gesture = MarqueeGesture{}; }, kInText1, {}, false},
        {"text edit open", [](AnnotationEditor& e) { e.text_edit = TextEdit{}; }, kInText1, {}, false},
        {"two objects selected", [](AnnotationEditor& e) { e.multi_selection = {1, 2}; }, kInText1, {}, false},
        {"lasso outline pending", [](AnnotationEditor& e) { e.lasso_result = LassoMask{}; }, kInText1, {}, false},
        {"watermark input active", [](AnnotationEditor& e) { e.watermark.input_text = "w"; }, kInText1, {}, false},
        {"point not finite", nothing, {nan, 40}, {}, false},
        {"outside the canvas with an area",
         [](AnnotationEditor& e) { e.document.entries[0].object = text_at(-250, 20); }, {-200, 40}, {}, false},
        {"outside the area when restricted",
         [](AnnotationEditor& e) { e.document.entries[0].object = text_at(500, 20); }, {550, 40},
         {.restrict_to_area = true}, false},
        {"outside the area, not restricted",
         [](AnnotationEditor& e) { e.document.entries[0].object = text_at(500, 20); }, {550, 40}, {}, true},
        {"restricted without an area", [](AnnotationEditor& e) { e.area.reset(); }, kInText1,
         {.restrict_to_area = true}, false},
        {"near a handle of an unfocused object",
         [](AnnotationEditor& e) { e.document.entries[1].object = text_at(110, 50); }, {120, 60}, {.tolerance = 2},
         true},
        {"near a handle of the focused object",
         [](AnnotationEditor& e) {
             // The new text covers (110, 50) to (210, 90), so the press at (120, 60) is in its
             // body, but that point is also the bottom-right corner of text 1. With text 1
             // selected its handle takes the press; in the row before, with nothing selected, the
             // body does.
             e.document.entries[1].object = text_at(110, 50);
             e.selected = 1;
         },
         {120, 60}, {.tolerance = 2}, false},
        {"on a rectangle", nothing, {70, 120}, {}, false},
        {"on a grouped text from the top level", nothing, kInText3, {}, false},
        {"on a text inside the entered group", [](AnnotationEditor& e) { e.group_path = {1}; }, kInText3, {}, true},
        {"in the body margin", nothing, {70, 22}, {.scale = 1}, false},
        {"in the margin at a finer scale", nothing, {70, 22}, {.scale = 0.25F}, true},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationEditor editor = press_editor();
        c.setup(editor);
        const auto press = begin_text_press(editor, c.point, c.options);
        EXPECT_EQ(press.has_value(), c.placed);
    }
}

// A press keeps a copy of the object and the state it was made in. Revision and change counter get
// different values, 5 and 7, so that mixing them up would fail.
TEST_F(TextPressFlowTest, PressRecordsWhatItWasMadeUnder) {
    AnnotationEditor editor = press_editor();
    // Texts 3 and 4 can be pressed only once their group is entered; from the top level the same
    // press would give nothing.
    editor.group_path = {1};
    editor.change_counter = 7;
    editor.document.revision = 5;
    const auto press = begin_text_press(editor, {250, 120}, {});
    ASSERT_TRUE(press);
    EXPECT_EQ(press->id, 4u);
    EXPECT_TRUE(annotation_equals(press->object, editor.document.entries[3].object));
    EXPECT_EQ(press->scope, GroupPath{1});
    EXPECT_EQ(press->area, editor.area);
    EXPECT_EQ(press->revision, 5u);
    EXPECT_EQ(press->change_counter, 7u);
    EXPECT_FALSE(press->drag);
}

// The setup also receives the press, since some conditions, such as a held modifier, belong to the
// press and not to the editor.
struct OutsideCase {
    const char* name;
    std::function<void(AnnotationEditor&, OutsidePress&)> setup;
    Point point;
    bool committed;
};

TEST_F(TextPressFlowTest, OutsidePressCommitsTheOpenEdit) {
    const auto nothing = [](AnnotationEditor&, OutsidePress&) {};
    // Below and clear of all four objects, but inside the area, so neither a hit nor a bound stops
    // the commit.
    const Point empty_spot{300, 250};
    // The point (500, 250) is outside the area but inside the image, so it is refused until the
    // area is removed. An edit holding only spaces stays open, whereas an empty one is committed.
    const OutsideCase cases[] = {
        {"plain press on empty canvas", nothing, empty_spot, true},
        {"modifier held", [](AnnotationEditor&, OutsidePress& p) { p.modifier_keys = true; }, empty_spot, false},
        {"window busy", [](AnnotationEditor&, OutsidePress& p) { p.interaction_in_progress = true; }, empty_spot, false},
        {"wrong tool", [](AnnotationEditor& e, OutsidePress&) { e.tool = Tool::Edit; }, empty_spot, false},
        {"gesture pending", [](AnnotationEditor& e, OutsidePress&) { e.gesture = TextBoxDragGesture{}; }, empty_spot,
         false},
        {"outside the image", [](AnnotationEditor&, OutsidePress& p) { p.image = {0, 0, 200, 200}; }, empty_spot, false},
        {"outside the area", nothing, {500, 250}, false},
        {"no area: the image bounds it", [](AnnotationEditor& e, OutsidePress&) { e.area.reset(); }, {500, 250}, true},
        {"on the edited object", nothing, {70, 40}, false},
        {"on another text object", nothing, kInText3, false},
        {"blank edit keeps its spaces",
         [](AnnotationEditor& e, OutsidePress&) { e.text_edit->object.text = "  "; }, empty_spot, false},
        {"emptied edit", [](AnnotationEditor& e, OutsidePress&) { e.text_edit->object.text.clear(); }, empty_spot, true},
    };
    for (const OutsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationEditor editor = press_editor();
        editor_begin_text_edit(editor, true, 1, {20, 20});
        ASSERT_TRUE(editor.text_edit);
        // Differs from the stored "hello", so the check below can tell that the commit wrote the
        // edit back.
        editor.text_edit->object.text = "edited";
        OutsidePress press{.image = editor.canvas, .tolerance = 2};
        // Runs after the edit is open, because some rows change the text of that edit.
        c.setup(editor, press);
        // Taken before the press to recognise a commit that changes the number of entries.
        const std::size_t count = editor.document.entries.size();
        EXPECT_EQ(commit_text_on_outside_press(editor, c.point, press), c.committed);
        EXPECT_EQ(editor.text_edit.has_value(), !c.committed);
        // After the emptied edit, entry 0 cannot read "edited", so that row passes only if the
        // commit changed the number of entries. For the other commits entry 0 is still text 1,
        // which must hold the new text and be selected.
        if (c.committed && !editor.document.entries.empty() && editor.document.entries.size() == count) {
            EXPECT_EQ(editor.document.entries[0].object.text, "edited");
            EXPECT_EQ(editor.selected, ObjectId{1});
        }
    }
}

// A box wide enough for its text on one line, so left of the text is offset 0 and right of it the end.
struct PointerCase {
    const char* name;
    const char* text;
    const char* family; // none: the default family
    float rotation;
    TextPointerWindow window;
};

// Offsets count bytes of UTF-8, so a caret could land inside a character. An "e" with its
// combining accent takes 3 bytes, which leaves 0, 3, 6 and 9 as the valid offsets in the first
// row.
TEST_F(TextPressFlowTest, PointerSelectionStaysOnClusters) {
    const PointerCase cases[] = {
        {"combining accents", "e\u0301e\u0301e\u0301", nullptr, 0, {}},
        // Set in the emoji font itself: shaping them through font fallback makes Qt keep
        // fontconfig patterns that the leak checker reports at exit.
        {"ZWJ family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD", "Noto Color Emoji",
         0, {}},
        {"zoomed view on a dense screen", "e\u0301x", nullptr, 0, {.scale_factor = 2, .view_zoom = 4}},
        {"turned half way", "e\u0301x", nullptr, 180, {}},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationObject object = testing::box_object(Tool::Text, {100, 100}, {400, 160});
        object.text = c.text;
        object.rotation = c.rotation;
        if (c.family != nullptr) {
            const auto family = find_font_family_index(c.family);
            ASSERT_TRUE(family) << c.family;
            object.style.text.font.index = *family;
        }
        const std::string_view text = object.text;
        const bool turned = c.rotation != 0;
        // Screen-left of the box is the text's start unless the box is turned.
        const Point left{101, 130};
        // Both points lie on the box's middle line, y 130, and mirror each other about its centre
        // (250, 130), so a half turn swaps them.
        const Point right{399, 130};
        TextPress press;
        press.object = object;
        press.point = left;
        auto still = text_selection_from_pointer(c.window, object, press, right);
        ASSERT_TRUE(still);
        // In the turned box the end of the text is on the left of the screen, so the press there
        // gives the last offset.
        const std::size_t at_left = turned ? text.size() : 0;
        EXPECT_EQ(*still, (AnchorCaret{at_left, at_left}));  // no drag: the caret stays at the press

        // From here the caret follows the pointer while the anchor stays at the press.
        press.drag = true;
        for (float x = 101; x <= 399; x += 3) {
            auto dragged = text_selection_from_pointer(c.window, object, press, {x, 130});
            ASSERT_TRUE(dragged);
            EXPECT_EQ(dragged->anchor, at_left);
            // previous_text_boundary returns an offset unchanged when it is already a boundary, so
            // equality means that the caret does not split a cluster.
            EXPECT_EQ(previous_text_boundary(text, dragged->caret), dragged->caret) << "x " << x;
        }
        // The loop ends at x 398, so the far end is checked on its own.
        auto across = text_selection_from_pointer(c.window, object, press, right);
        ASSERT_TRUE(across);
        EXPECT_EQ(across->caret, turned ? 0u : text.size());
    }
}

}  // namespace
}  // namespace brivanta::annotation
