#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/toolbar_layout.hpp"

// The property bar of a pin being edited lives in a tool window of its own above or below the pin,
// its popups in further tool windows. This keeps that window in step with the edited view: its
// size, its place, whether it may take the keyboard, and which popup window stands open. The
// windows themselves belong to the host (the pin window), reached through `PinBarHost`.
namespace brivanta::pin_property_bar {

using annotation::Tool;
using toolbar::OpenPopup;
using toolbar::PopupKind;

// Logical pixels; `stacked_above` is the layout's flag.
struct BarExtent {
    float width = 0, height = 0;
    bool stacked_above = false;
    friend bool operator==(const BarExtent&, const BarExtent&) = default;
};

// The bar's size for a work area (physical pixels) at a scale: the layout's property bar, refitted
// for a selection, or a width from the work area alone when the layout gives none.
BarExtent toolbar_popup_extent(const core::RectF& work_area, float scale, Tool tool, std::uint64_t selection_count,
                               bool text_edit_open);

// The view's popup, as the bar changes it.
void close_view_popup(OpenPopup& popup);
// The more popup (Tools, Actions) survives a change of tool; property popups close.
void close_property_popup(OpenPopup& popup);
void close_popup_if_open(OpenPopup& popup, PopupKind kind, std::uint8_t sub_index);

// The pin window in physical screen pixels, with the scale, the wanted topmost state and whether
// the bar goes above the pin.
struct PinBounds {
    core::RectF rect;
    float scale = 1;
    bool topmost = true;
    bool above = false;
    friend bool operator==(const PinBounds&, const PinBounds&) = default;
};

// Right-aligned with the pin's right edge, 8 logical pixels above or below it, at most as wide as
// the work area and kept inside it; physical pixels.
core::RectF place_bar(const PinBounds& pin, const BarExtent& extent, const core::RectF& work_area);

// What the bar shows of the view, compared whole to tell whether anything changed. The host fills
// `content` with every value its rows display (the selection, styles, tool, popup, theme, …).
struct BarSnapshot {
    std::string content;
    Tool shown_tool = Tool::Edit;  // the focused object's tool, else the current tool
    Tool current_tool = Tool::Edit;
    std::uint64_t selection_count = 0;
    bool text_edit_open = false;
    bool editing_engaged = false;  // a tool was chosen since the editor opened
    OpenPopup popup;
    std::optional<core::PointF> popup_anchor;  // the opening control's centre
    friend bool operator==(const BarSnapshot&, const BarSnapshot&) = default;
};

// The windows and the view as the bar reaches them.
class PinBarHost {
public:
    virtual ~PinBarHost() = default;
    virtual std::optional<core::RectF> bar_window_rect() = 0;
    virtual bool bar_window_topmost() = 0;
    // Moves the bar window and sets its topmost state after the current update.
    virtual void place_bar_window(const core::RectF& rect, bool topmost) = 0;
    // The work area of the monitor under a point; (0, 0, 1280, 720) when it cannot be read.
    virtual core::RectF work_area_at(core::PointF point) = 0;
    virtual bool bar_no_activate() = 0;
    virtual void set_bar_no_activate(bool no_activate) = 0;
    // The popup window of a kind beside the bar (anchored at the opening control when known):
    // its size, or the error text.
    virtual core::Result<core::SizeF> open_popup_window(OpenPopup popup, const core::RectF& bar_rect, float scale,
                                                        bool above, std::optional<core::PointF> anchor) = 0;
    virtual bool move_popup_window(const core::RectF& bar_rect, float scale, bool above) = 0;
    virtual void close_popup_window() = 0;
    virtual void show_error(const core::BilingualText& text) = 0;
    // The view's open popup, which the bar may close.
    virtual OpenPopup& view_popup() = 0;
    virtual void redraw() = 0;
};

class PinPropertyBar {
public:
    // One synchronisation; nothing moves or redraws when nothing changed.
    void sync(const BarSnapshot& snapshot, const PinBounds& pin, PinBarHost& host);

    std::optional<OpenPopup> open_popup_window() const { return popup_window_; }
    const std::optional<core::RectF>& bar_rect() const { return rect_; }

private:
    void sync_popup(const BarSnapshot& snapshot, const PinBounds& pin, PinBarHost& host);
    void forget_popup(PinBarHost& host);

    std::optional<BarSnapshot> last_;
    std::optional<PinBounds> pin_;
    std::optional<BarExtent> extent_;
    std::optional<core::RectF> rect_;
    std::optional<Tool> tool_;
    std::optional<OpenPopup> popup_window_;
};

}  // namespace brivanta::pin_property_bar
