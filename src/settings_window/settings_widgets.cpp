/*
 * Builds the small elements the settings pages are made of: buttons, rows, switches, segmented
 * choices and titled sections. Clickable ones pass through control(), which gives the element its
 * id, its click handling and, through probed(), a record of where it was painted. The builders
 * keep no state of the setting they show; callers pass in the current value and redraw after a
 * change.
 */
#include "settings_window/settings_widgets.hpp"

#include "ui/app.hpp"
#include "ui/window.hpp"

namespace brivanta::settings_window {

// An id that has not been painted since the positions were last cleared gives nullopt, not a
// default point.
std::optional<ui::Point> PositionProbes::find(const std::string& id) const {
    const auto it = centres_.find(id);
    if (it == centres_.end()) return std::nullopt;
    return it->second;
}

// A flex item does not normally shrink below its content's size; a minimum of zero lets long text
// or a tall page give way instead of pushing its neighbours out.
ui::Element tight(ui::Element element) {
    return std::move(element).min_w(ui::Length::px(0)).min_h(ui::Length::px(0));
}

ui::Element probed(ui::Element element, const std::string& id, const WidgetContext& context) {
    // Painting happens after the builder has returned, so the callback keeps a pointer to the
    // probes and not the short-lived context. The probes must outlive the element. A control at
    // (10, 20) sized 100 by 32 is recorded as (60, 36).
    auto* probes = &context.probes;
    return std::move(element).on_paint([probes, id](const ui::Bounds& bounds, ui::Window&) {
        probes->record(id, bounds.center());
    });
}

// The step runs first, and only then is the window looked up by its handle, so a window that no
// longer exists by that time is skipped instead of being reached through a stale reference.
std::function<void()> submit_in_window(ui::Window& window, ControlAction changed, std::function<void()> step) {
    return [changed = std::move(changed), step = std::move(step), handle = window.handle(), app = &window.app()] {
        step();
        if (auto* target = app->window(handle)) changed(*target);
    };
}

ui::Element control(ui::Element element, const std::string& id, const WidgetContext& context, ControlAction action) {
    return probed(std::move(element).id_as(id).cursor(ui::CursorKind::pointing_hand), id, context)
        .on_click([action = std::move(action)](const ui::MouseUpEvent&, ui::EventContext& event) {
            // Without this, a click on a control nested in another clickable element would run the
            // outer action as well.
            event.stop_propagation();
            action(event.window());
        });
}

ui::Element action_button(const std::string& id, std::string label, bool primary, const WidgetContext& context,
                          ControlAction action) {
    const auto& palette = context.palette;
    auto element = ui::div().flex_row().items(ui::Align::center).h(ui::Length::px(32)).padding(ui::Edges::xy(14, 0))
                       .rounded(ui::Corners::all(6)).font_size(13).child(ui::text(std::move(label)).no_wrap(false));
    if (primary) element = std::move(element).bg(ui::rgb(palette.accent)).text_color(ui::rgb(palette.on_accent));
    else element = std::move(element).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                       .bg(ui::rgb(palette.surface)).hover_bg(ui::rgb(palette.hover));
    return control(std::move(element), id, context, std::move(action));
}

ui::Element section(const std::string& title, std::vector<ui::Element> rows, const WidgetContext& context) {
    const auto& palette = context.palette;
    auto panel = tight(ui::div()).flex_col().rounded(ui::Corners::all(8)).border(ui::Edges::all(1))
                     .border_color(ui::rgb(palette.border)).bg(ui::rgb(palette.control));
    // Dividers go before every row but the first: three rows get two lines, one row none, and an
    // empty list leaves an empty panel.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) panel = std::move(panel).child(ui::div().h(ui::Length::px(1)).bg(ui::rgb(palette.border)));
        panel = std::move(panel).child(tight(std::move(rows[i])));
    }
    return tight(ui::div()).flex_col().gap(8).child(
        tight(ui::text(title)).font_size(13).font_weight(ui::FontWeight::semibold).text_color(ui::rgb(palette.text_muted)))
        .child(std::move(panel));
}

// The icons are loaded at the first call and kept until the program ends, so callers may hold on
// to the reference.
const toolbar::IconSource& settings_icons() {
    static const toolbar::IconSource source = toolbar::embedded_icons();
    return source;
}

ui::Element muted_text(std::string content, const WidgetContext& context, float size) {
    return tight(ui::text(std::move(content))).font_size(size).text_color(ui::rgb(context.palette.text_muted));
}

// The text column grows and so pushes the trailing element to the right edge. An empty description
// adds no element, which avoids a stray gap under the title.
ui::Element setting_row(const std::string& title, const std::string& description, ui::Element trailing,
                        const WidgetContext& context) {
    auto left = ui::div().flex_col().gap(2).grow(1).min_w(ui::Length::px(0))
                    .child(tight(ui::text(title)).font_size(14).text_color(ui::rgb(context.palette.text_primary)));
    if (!description.empty()) left = std::move(left).child(muted_text(description, context));
    return ui::div().flex_row().items(ui::Align::center).gap(12).padding(ui::Edges::xy(16, 12))
        .min_h(ui::Length::px(56)).child(std::move(left)).child(tight(std::move(trailing)));
}

// Selection is drawn as the caller marks it; nothing here makes sure that exactly one segment is
// selected.
ui::Element segmented(std::vector<Segment> segments, const WidgetContext& context,
                      const std::function<void(const std::string& id, ui::Window&)>& choose) {
    const auto& palette = context.palette;
    auto row = ui::div().flex_row().gap(2).p(2).rounded(ui::Corners::all(6)).bg(ui::rgb(palette.hover));
    for (auto& segment : segments) {
        auto chip = ui::div().padding(ui::Edges::xy(12, 5)).rounded(ui::Corners::all(5)).font_size(13)
                        .child(ui::text(segment.label).no_wrap(false));
        if (segment.selected) chip = std::move(chip).bg(ui::rgb(palette.accent)).text_color(ui::rgb(palette.on_accent));
        else chip = std::move(chip).text_color(ui::rgb(palette.text_primary)).hover_bg(ui::rgb(palette.control_hover));
        // The click handler copies choose and the id, because segments is destroyed when this
        // function returns.
        row = std::move(row).child(control(std::move(chip), segment.id, context,
                                           [choose, id = segment.id](ui::Window& window) { choose(id, window); }));
    }
    return row;
}

// The numbers fit together: 36 by 20 less a padding of 2 on each side leaves 32 by 16, so the
// 16-pixel knob fills the height and moves from 2–18 when off to 18–34 when on.
ui::Element switch_track(bool on, const WidgetContext& context) {
    const auto& palette = context.palette;
    auto knob = ui::div().size(16, 16).rounded(ui::Corners::all(8)).bg(ui::rgb(on ? palette.on_accent : palette.surface));
    return ui::div().flex_row().items(ui::Align::center).size(36, 20).p(2).rounded(ui::Corners::all(10))
        .justify(on ? ui::Justify::end : ui::Justify::start)
        .bg(ui::rgb(on ? palette.accent : palette.border)).child(std::move(knob));
}

// The whole row is the click target, not just the track. toggle receives only the window, so it
// has to work out the new value itself; `on` merely sets what is drawn.
ui::Element switch_row(const std::string& id, const std::string& title, const std::string& description, bool on,
                       const WidgetContext& context, ControlAction toggle) {
    auto row = setting_row(title, description, switch_track(on, context), context).hover_bg(ui::rgb(context.palette.hover));
    return control(std::move(row), id, context, std::move(toggle));
}

}  // namespace brivanta::settings_window
