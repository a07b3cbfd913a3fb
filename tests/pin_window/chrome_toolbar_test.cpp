/*
 * Builds the toolbar's buttons from a view and feeds clicks and picker choices to a fake pin, then
 * compares the recorded calls. The order of those calls is the point: a pending local fill is
 * finished before most commands, and a failure there stops the rest. A toolbar click and a picker
 * choice share the fill, the closing of the picker and the switch to annotation mode. Font family
 * lookups are checked at the end, apart from the toolbar.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pin_window/chrome/pin_tool_picker.hpp"
#include "pin_window/chrome/pin_toolbar.hpp"
#include "toolbar/toolbar_store.hpp"

namespace brivanta::pin_window {
namespace {

using annotation::Tool;

std::vector<std::string> ids(const std::vector<PinToolbarButton>& buttons) {
    std::vector<std::string> out;
    for (const auto& b : buttons) out.push_back(b.id);
    return out;
}

// The reference points into buttons, so the vector must outlive it. An unknown id is reported as a
// failure and answered with a static empty button, which stays valid after the return.
const PinToolbarButton& by_id(const std::vector<PinToolbarButton>& buttons, const std::string& id) {
    for (const auto& b : buttons) {
        if (b.id == id) return b;
    }
    static const PinToolbarButton missing;
    ADD_FAILURE() << "no button " << id;
    return missing;
}

TEST(PinToolbarButtons, DefaultsBadgesAndActiveStates) {
    PinToolbarView view;
    view.tools = default_pin_toolbar_tools();
    const auto plain = build_pin_toolbar_buttons(view);
    EXPECT_EQ(ids(plain), (std::vector<std::string>{"move", "select", "rectangle", "arrow", "pen", "text", "ellipse",
                                                    "mosaic", "pixel-eraser", "more-tools", "undo", "redo", "copy",
                                                    "save", "done"}));
    EXPECT_TRUE(by_id(plain, "move").active) << "without annotation mode the drag button is active";
    // Select has badge 0 and the drawing tools count on from 1 in their listed order, which makes
    // the pixel eraser, seventh after select, 7.
    EXPECT_EQ(by_id(plain, "select").badge, "0");
    EXPECT_EQ(by_id(plain, "pixel-eraser").badge, "7");
    // The default view has no history to step through.
    EXPECT_FALSE(by_id(plain, "undo").enabled);
    EXPECT_TRUE(by_id(plain, "undo").separator_before);
    EXPECT_EQ(by_id(plain, "done").action, PinCode::Chrome);

    // Duplicates and non-drawing entries go; only nine badges.
    std::vector<Tool> configured;
    // Fifteen entries with one repeat; three more are dropped as not drawing, which leaves 11.
    for (const int code : {2, 2, 1, 0, 24, 8, 3, 4, 5, 6, 7, 9, 10, 11, 12}) configured.push_back(static_cast<Tool>(code));
    view.tools = toolbar::normalize_toolbar_tools(configured);
    EXPECT_EQ(view.tools.size(), 11u);
    view.annotation_mode = true;
    // Spotlight isn't among the listed tools, so the more-tools button shows as active in its
    // place.
    view.current_tool = static_cast<std::uint8_t>(Tool::Spotlight);  // chosen from the picker
    const auto annotating = build_pin_toolbar_buttons(view);
    EXPECT_FALSE(by_id(annotating, "move").active);
    EXPECT_TRUE(by_id(annotating, "more-tools").active);
    EXPECT_EQ(by_id(annotating, "mosaic").badge, "8");
    EXPECT_EQ(by_id(annotating, "highlighter").badge, "9");
    // The tenth tool and those after it get no badge.
    EXPECT_EQ(by_id(annotating, "highlighter_rect").badge, "");
    view.current_tool = static_cast<std::uint8_t>(Tool::Pen);
    const auto listed = build_pin_toolbar_buttons(view);
    EXPECT_TRUE(by_id(listed, "pen").active);
    EXPECT_FALSE(by_id(listed, "more-tools").active);
}

// A stand-in pin with its annotation view: records the calls in order.
struct FakePin : PinToolbarHost, PinToolPickerHost {
    // Handlers are judged by this list, so each command appends its entry before doing anything
    // else, and one that fails is still recorded.
    std::vector<std::string> calls;
    bool fill_fails = false;
    bool picker = false;
    bool busy = false;
    std::uint64_t revision = 1;
    bool tool_changes_document = false;

    void run_pin_action(PinAction action) override {
        calls.push_back("action " + std::to_string(action.raw_code()));
    }
    void set_status(const core::BilingualText& text) override { calls.push_back("status " + text.zh); }
    core::Result<void> complete_local_fill() override {
        calls.push_back("fill");
        if (fill_fails) return core::Error::internal("填充失败");
        return core::ok();
    }
    core::Result<void> apply_annotation_mode(bool on) override {
        calls.push_back(on ? "mode on" : "mode off");
        return core::ok();
    }
    bool has_annotation_view() const override { return true; }
    bool picker_open() const override { return picker; }
    core::Result<void> open_picker() override {
        calls.push_back("open picker");
        // Kept up to date so that a later picker_open call sees the change.
        picker = true;
        return core::ok();
    }
    void close_picker() override {
        calls.push_back("close picker");
        picker = false;
    }
    void close_property_menu() override { calls.push_back("close property menu"); }
    bool busy_or_locked() const override { return busy; }
    void select_tool(Tool tool) override {
        calls.push_back("tool " + std::to_string(static_cast<int>(tool)));
        // Stands for a tool switch that alters the document, which the click handler can notice
        // through document_revision.
        if (tool_changes_document) ++revision;
    }
    std::uint64_t document_revision() const override { return revision; }
    void clear_redo_snapshots() override { calls.push_back("clear redo"); }
    void replace_toolbar() override { calls.push_back("replace toolbar"); }
    void crop_a_copy() override { calls.push_back("crop copy"); }
};

TEST(PinToolbarClicks, CommandsInOrder) {
    PinToolbarView view;
    view.tools = default_pin_toolbar_tools();
    // The default view builds undo disabled, and the first case clicks it.
    view.history_enabled = true;
    const auto buttons = build_pin_toolbar_buttons(view);
    struct Case {
        const char* name;
        const char* button;
        bool fill_fails;
        bool changes_document;
        std::vector<std::string> calls;
    };
    // A tool click fills twice, once before the mode is switched on and again before the tool
    // changes. Redo snapshots are cleared only if selecting the tool raised the revision. When the
    // fill fails, neither the picker nor the toolbar is touched.
    const Case cases[] = {
        {"undo skips the fill", "undo", false, false, {"close picker", "action 28"}},
        {"copy", "copy", false, false, {"fill", "close picker", "action 1", "replace toolbar"}},
        {"a failing fill stops", "save", true, false, {"fill", "status 填充失败"}},
        {"drag", "move", false, false, {"fill", "close picker", "mode off", "replace toolbar"}},
        {"tool", "arrow", false, false, {"fill", "close picker", "mode on", "fill", "tool 7", "replace toolbar"}},
        {"tool that touched the document", "arrow", false, true,
         {"fill", "close picker", "mode on", "fill", "tool 7", "clear redo", "replace toolbar"}},
        {"more tools opens the picker", "more-tools", false, false, {"close property menu", "open picker"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pin per case, so calls holds that click alone.
        FakePin pin;
        pin.fill_fails = c.fill_fails;
        pin.tool_changes_document = c.changes_document;
        handle_pin_toolbar_click(pin, by_id(buttons, c.button));
        EXPECT_EQ(pin.calls, c.calls);
    }
    FakePin open;
    open.picker = true;
    handle_pin_toolbar_click(open, by_id(buttons, "more-tools"));
    EXPECT_EQ(open.calls, (std::vector<std::string>{"close picker"})) << "a second click closes it";
    FakePin locked;
    locked.busy = true;
    handle_pin_toolbar_click(locked, by_id(buttons, "pen"));
    // Annotation mode is still switched on, but a busy pin gets no tool change and no new toolbar.
    EXPECT_EQ(locked.calls, (std::vector<std::string>{"fill", "close picker", "mode on"}));
}

TEST(PinToolPicker, SectionsAndChoices) {
    std::size_t items = 0;
    for (const PickerSection& section : pin_tool_picker_sections()) items += section.items.size();
    EXPECT_EQ(items, 24u);
    // Pins down the order of sections and items, not just their number.
    EXPECT_EQ(pin_tool_picker_sections()[2].items[4].id, "local-fill");

    FakePin crop;
    // The crop entry shares the picker's code range with the tools but must branch off before
    // annotation mode is switched on.
    choose_picker_item(crop, kPickerCropCopy);
    EXPECT_EQ(crop.calls, (std::vector<std::string>{"fill", "close picker", "crop copy"})) << "no tool change";
    FakePin spotlight;
    choose_picker_item(spotlight, static_cast<std::uint8_t>(Tool::Spotlight));
    // Unlike a toolbar click, a choice here neither fills a second time nor replaces the toolbar
    // itself.
    EXPECT_EQ(spotlight.calls, (std::vector<std::string>{"fill", "close picker", "mode on", "tool 20"}));
    FakePin stuck;
    stuck.fill_fails = true;
    choose_picker_item(stuck, static_cast<std::uint8_t>(Tool::Pen));
    EXPECT_EQ(stuck.calls, (std::vector<std::string>{"fill", "status 填充失败"})) << "the picker stays open";
    // Outside annotation mode no entry is highlighted, whatever tool is remembered.
    EXPECT_EQ(picker_highlighted_tool(false, 8), kNoTool);
    EXPECT_EQ(picker_highlighted_tool(true, 8), 8);
}

TEST(InterfaceText, FontFamilyLookups) {
    const std::vector<std::string> families{"DejaVu Sans", "Microsoft YaHei UI", "Noto Sans"};
    EXPECT_EQ(font_family_name_at(families, 0), "Microsoft YaHei UI") << "index 0 is the default face";
    EXPECT_EQ(font_family_name_at(families, 2), "Noto Sans");
    // An index past the end falls back to the default face too.
    EXPECT_EQ(font_family_name_at(families, 3), "Microsoft YaHei UI");
    EXPECT_EQ(find_font_family_index(families, "microsoft yahei ui"), 1u);
    EXPECT_EQ(find_font_family_index(families, "NOTO SANS"), 2u);
    // Case is ignored, but the trailing space is not trimmed, so nothing matches.
    EXPECT_FALSE(find_font_family_index(families, "Noto Sans "));
}

}  // namespace
}  // namespace brivanta::pin_window
