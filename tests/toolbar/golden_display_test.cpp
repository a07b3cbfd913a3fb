/*
 * Renders the toolbars and property popups in a real window and compares each frame with a stored
 * image. A table gives each case a name, a window rectangle and a render function; one loop then
 * opens a window for each case and theme, draws it, reads it back and closes it. The popup cases
 * share a helper that fills in a fixed state, so their images differ by popup kind and theme
 * alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "golden_images.hpp"
#include "support/language_scope.hpp"
#include "toolbar/capture_properties.hpp"
#include "toolbar/capture_toolbar.hpp"
#include "toolbar/property_popups.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::toolbar {
namespace {

using GoldenDisplay = ui::testing::UiDisplayTest;

// The bars and popups in both themes against their golden images.
struct Case {
    // The name is also the stem of the image's file name, and the window rectangle serves both as
    // the element's size and as the area read back.
    std::string name;
    platform::PhysicalRect window;
    std::function<ui::Element(ui::Window&, bool light)> render;
};

// The popups hang under a toolbar just above the window, so each one starts near the top left.
std::optional<ui::Element> popup(ui::Window& window, bool light, PopupKind kind,
                                 const std::shared_ptr<ColorPicker>& picker = nullptr) {
    // Colour, width, tool, angle and selection count are fixed values, since a changed default
    // elsewhere would otherwise alter the images. The row's style must be complete before it is
    // copied into the parameter state below, or the two would disagree.
    PropertyPopupState state;
    state.row.light = light;
    state.row.popup = {kind, 0};
    state.row.style.color = 0x2BB8C8;
    state.row.style.width = 4;
    state.current_tool = state.effective_tool = state.parameter.tool = Tool::Rectangle;
    state.parameter.style = state.row.style;
    state.picker = picker;
    state.selection_count = 1;
    state.row.request = measuring_request(Tool::Rectangle, 0);
    state.row.rotation = 45;
    const ToolbarLayout layout{{-12, -60, 10, 52}, {}, {-12, -60, 600, 600}, false};
    // The result may be empty. The cases dereference it unchecked, so a kind added to the table
    // must be one that yields an element for this state.
    return render_property_popups(window, state, {}, layout, std::nullopt);
}

TEST_F(GoldenDisplay, BarsAndPopupsMatchTheirImagesInBothThemes) {
    // Holds English for the whole test, because the labels are part of the compared pixels.
    const testing::LanguageScope english{settings::UiLanguage::english};
    // One picker serves both themes. The case below captures it by reference, which works because
    // the table and the loop end before it does.
    const auto picker = ColorPicker::create(ColorTarget::Annotation, 0x5796FF, {}, {});
    const std::vector<Case> cases{
        {"primary-toolbar", {0, 0, 560, 52},
         [](ui::Window&, bool light) {
             ToolbarViewState view;
             view.light = light;
             view.current_tool = Tool::Rectangle;
             return render_primary_toolbar(view, {2, 2, 556, 48}, {});
         }},
        {"property-bar", {0, 0, 884, 52},
         [](ui::Window&, bool light) {
             PropertyRowState row;
             row.light = light;
             row.request = measuring_request(Tool::Rectangle, 0);
             row.style.color = 0x2BB8C8;
             return render_property_toolbar(row, {}, {2, 2, 880, 48}, false, 0);
         }},
        {"width-popup", {0, 0, 300, 252}, [](ui::Window& w, bool light) { return *popup(w, light, PopupKind::Width); }},
        {"colors-popup", {0, 0, 236, 180}, [](ui::Window& w, bool light) { return *popup(w, light, PopupKind::Colors); }},
        {"angle-popup", {0, 0, 236, 190}, [](ui::Window& w, bool light) { return *popup(w, light, PopupKind::Angle); }},
        {"arrow-popup", {0, 0, 196, 222}, [](ui::Window& w, bool light) { return *popup(w, light, PopupKind::Arrow); }},
        {"tool-style-popup", {0, 0, 316, 140},
         [](ui::Window& w, bool light) { return *popup(w, light, PopupKind::ToolStyle); }},
        {"color-picker", {0, 0, 252, 372},
         [&picker](ui::Window& w, bool light) { return *popup(w, light, PopupKind::CustomColor, picker); }},
    };
    for (const auto& c : cases) {
        for (const bool light : {true, false}) {
            // The same mid-grey ground lies behind both themes, so the parts an element leaves
            // uncovered or translucent have a known colour.
            ui::Window& w = open(c.window, [&](ui::Window& window) {
                return ui::div()
                    .size(static_cast<float>(c.window.width), static_cast<float>(c.window.height))
                    .bg(ui::rgb(0x808080))
                    .child(c.render(window, light));
            });
            draw_frame(w);
            draw_frame(w);  // the second frame places what the first measured
            // The theme becomes a suffix, so "width-popup" is compared as "width-popup-light" and
            // then "width-popup-dark".
            expect_matches_golden(read_back(w, c.window), c.name + (light ? "-light" : "-dark"));
            w.close();
        }
    }
}

}  // namespace
}  // namespace brivanta::toolbar
