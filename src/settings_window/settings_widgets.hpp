#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "ui/element.hpp"

// The settings window's building blocks: sections, rows, segmented controls, switches and the
// position probe every interactive control carries, so that self-tests find it by its id.
namespace brivanta::settings_window {

// The centre of each control by element id, window coordinates; refilled while a frame paints.
class PositionProbes {
public:
    void clear() { centres_.clear(); }
    void record(const std::string& id, ui::Point centre) { centres_[id] = centre; }
    std::optional<ui::Point> find(const std::string& id) const;

private:
    std::map<std::string, ui::Point> centres_;
};

struct WidgetContext {
    const theme::ThemePalette& palette;
    PositionProbes& probes;
};

using ControlAction = std::function<void(ui::Window&)>;

// A step a text field runs on its own (Enter): `step` runs, then `changed` in `window` while that
// window is still open (the field outlives no window, but its submit may come after a close).
std::function<void()> submit_in_window(ui::Window& window, ControlAction changed, std::function<void()> step);

// No content-based minimum size: the layout measures each element's content once per pass instead
// of again for its minimum, which the deep rows of these pages would pay for at every level.
ui::Element tight(ui::Element element);

// An element whose centre is recorded under `id` in the probes each frame.
ui::Element probed(ui::Element element, const std::string& id, const WidgetContext& context);
// A control's outer element: its id, the hand cursor, its probe and its click.
ui::Element control(ui::Element element, const std::string& id, const WidgetContext& context, ControlAction action);
// A 32-pixel button: the accent one of a bar (Apply) or a secondary one.
ui::Element action_button(const std::string& id, std::string label, bool primary, const WidgetContext& context,
                          ControlAction action);

ui::Element section(const std::string& title, std::vector<ui::Element> rows, const WidgetContext& context);
// A row with a title, an optional description and a control at its right.
ui::Element setting_row(const std::string& title, const std::string& description, ui::Element trailing,
                        const WidgetContext& context);

struct Segment {
    std::string id;
    std::string label;
    bool selected = false;
};
ui::Element segmented(std::vector<Segment> segments, const WidgetContext& context,
                      const std::function<void(const std::string& id, ui::Window&)>& choose);

// The switch's look, on or off; a control around it makes it act.
ui::Element switch_track(bool on, const WidgetContext& context);
// A whole switch row: a click anywhere on it runs `toggle`.
ui::Element switch_row(const std::string& id, const std::string& title, const std::string& description, bool on,
                       const WidgetContext& context, ControlAction toggle);

// The embedded icons the settings pages draw, read once.
const toolbar::IconSource& settings_icons();

ui::Element muted_text(std::string content, const WidgetContext& context, float size = 12);

}  // namespace brivanta::settings_window
