#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/span_style.hpp"
#include "ui/box_model.hpp"
#include "ui/input.hpp"
#include "ui/render_image.hpp"
#include "ui/style.hpp"

namespace brivanta::ui {

class Window;
class Painter;
class TextInputHandler;

// Stable across frames: state kept for an element (scroll offset, hover) is found by this id.
using ElementId = std::string;

// Focus is a shared token: an element tracks it, the window focuses it, and the owner asks
// whether it holds focus. Equal tokens are the same focus target.
class FocusHandle {
public:
    FocusHandle();
    std::uint64_t id() const { return id_; }
    bool is_focused(const Window& window) const;
    friend bool operator==(const FocusHandle&, const FocusHandle&) = default;

private:
    std::uint64_t id_;
};

enum class DispatchPhase : std::uint8_t { capture, bubble };

class EventContext {
public:
    EventContext(Window& window, DispatchPhase phase) : window_(window), phase_(phase) {}
    Window& window() const { return window_; }
    DispatchPhase phase() const { return phase_; }
    // The listener's element bounds (window coordinates, logical).
    const Bounds& bounds() const { return bounds_; }
    void stop_propagation() { stopped_ = true; }
    bool propagation_stopped() const { return stopped_; }

    void set_bounds(const Bounds& bounds) { bounds_ = bounds; }
    void set_phase(DispatchPhase phase) { phase_ = phase; }

private:
    Window& window_;
    DispatchPhase phase_;
    Bounds bounds_;
    bool stopped_ = false;
};

enum class EventType : std::uint8_t {
    key_down,
    key_up,
    modifiers_changed,
    mouse_down,
    mouse_up,
    mouse_up_outside,
    mouse_move,
    scroll_wheel,
};

struct Listener {
    EventType type;
    DispatchPhase phase;
    std::function<void(const InputEvent&, EventContext&)> handler;
};

// A click: a left button down and up on the same element.
using ClickHandler = std::function<void(const MouseUpEvent&, EventContext&)>;
using PaintHook = std::function<void(const Bounds&, Window&)>;
using CanvasPaint = std::function<void(const Bounds&, Painter&)>;
using TooltipBuilder = std::function<struct Element(Window&)>;

// One node of the tree a view builds for every frame. Builders are chained on temporaries
// (`div().flex_col().gap(4).child(text("…"))`); a named element continues with
// `std::move(e).…` or by setting `e.style` directly.
struct Element {
    enum class Kind : std::uint8_t { div, text, image, svg, canvas, uniform_list };

    Kind kind = Kind::div;
    Style style;
    std::optional<ElementId> id;
    std::vector<Element> children;

    std::string text; // Kind::text, UTF-8
    std::vector<text::TextSpanStyle> text_spans; // Kind::text: backgrounds and lines over byte ranges

    RenderImage image; // Kind::image
    int sampling = 0;  // 0 default (smooth), 1 nearest neighbour, 2 smooth
    float image_opacity = 1;

    std::shared_ptr<const std::string> svg_source; // Kind::svg: SVG document text
    Rgba svg_tint;
    float icon_size = 16;

    CanvasPaint paint; // Kind::canvas
    // A canvas's pixels are opaque to the window, which repaints the whole of what it may cover
    // each frame unless the canvas tells it more: `paint_key` names what its pixels depend on
    // besides its bounds and `paint_extent` (window logical pixels; none: its own bounds) holds
    // every pixel it paints. Against a frame that drew a canvas with the same key and extent at the
    // same place only `paint_changes` differ; any other key or extent repaints both extents, or,
    // when the canvas names them, both frames' `paint_parts` (rectangles inside the extent holding
    // every pixel it paints: a frame round a large box paints its edges only).
    std::optional<std::uint64_t> paint_key;
    std::optional<Bounds> paint_extent;
    std::vector<Bounds> paint_changes;
    std::vector<Bounds> paint_parts;

    std::size_t list_count = 0; // Kind::uniform_list
    std::function<std::vector<Element>(std::size_t begin, std::size_t end)> list_items;

    std::optional<Rgba> hover_background;
    std::optional<std::string> group; // hover group this element names
    std::optional<std::pair<std::string, Rgba>> group_hover_background;
    TooltipBuilder tooltip;

    std::vector<Listener> listeners;
    ClickHandler click;
    std::function<void(bool hovered, Window&)> hover;
    std::vector<PaintHook> paint_hooks;

    std::optional<FocusHandle> focus;
    std::optional<int> tab_index;
    std::optional<std::string> key_context;
    std::vector<std::pair<std::string, std::function<void(EventContext&)>>> actions;
    std::shared_ptr<TextInputHandler> text_input;

    // Set by layout: border box in window coordinates, and the scrollable content extent.
    Bounds bounds;
    Size content_size;
    TextStyle resolved_text;

    Element() = default;
    Element(const Element&) = default;
    Element(Element&&) noexcept = default;
    Element& operator=(const Element&) = default;
    // The builders return the element itself, so `e = std::move(e).gap(4)` assigns an element to
    // itself, which a member-wise move would empty. The source is taken out first (it may also be
    // one of this element's children), then this element ends and is rebuilt from it; Element has
    // no const or reference members, so the rebuilt object takes its place.
    Element& operator=(Element&& other) noexcept {
        if (this == &other) return *this;
        Element taken(std::move(other));
        std::destroy_at(this);
        std::construct_at(this, std::move(taken));
        return *this;
    }

#define BRIVANTA_UI_SETTER(name, type, statement)                                                  \
    Element&& name(type v)&& {                                                                     \
        statement;                                                                                 \
        return std::move(*this);                                                                   \
    }
    BRIVANTA_UI_SETTER(id_as, ElementId, id = std::move(v))
    BRIVANTA_UI_SETTER(child, Element, children.push_back(std::move(v)))
    BRIVANTA_UI_SETTER(children_from, std::vector<Element>,
                       for (auto& c
                            : v) children.push_back(std::move(c)))
    BRIVANTA_UI_SETTER(gap, float, style.column_gap = style.row_gap = v)
    BRIVANTA_UI_SETTER(gap_x, float, style.column_gap = v)
    BRIVANTA_UI_SETTER(gap_y, float, style.row_gap = v)
    BRIVANTA_UI_SETTER(padding, Edges, style.padding = v)
    BRIVANTA_UI_SETTER(p, float, style.padding = Edges::all(v))
    BRIVANTA_UI_SETTER(margin, Edges, style.margin = v)
    BRIVANTA_UI_SETTER(items, Align, style.align_items = v)
    BRIVANTA_UI_SETTER(self_align, Align, style.align_self = v)
    BRIVANTA_UI_SETTER(justify, Justify, style.justify = v)
    BRIVANTA_UI_SETTER(grow, float, style.grow = v)
    BRIVANTA_UI_SETTER(shrink, float, style.shrink = v)
    BRIVANTA_UI_SETTER(basis, Length, style.basis = v)
    BRIVANTA_UI_SETTER(w, Length, style.width = v)
    BRIVANTA_UI_SETTER(h, Length, style.height = v)
    BRIVANTA_UI_SETTER(min_w, Length, style.min_width = v)
    BRIVANTA_UI_SETTER(min_h, Length, style.min_height = v)
    BRIVANTA_UI_SETTER(max_w, Length, style.max_width = v)
    BRIVANTA_UI_SETTER(max_h, Length, style.max_height = v)
    BRIVANTA_UI_SETTER(top, float, style.inset_top = v)
    BRIVANTA_UI_SETTER(right, float, style.inset_right = v)
    BRIVANTA_UI_SETTER(bottom, float, style.inset_bottom = v)
    BRIVANTA_UI_SETTER(left, float, style.inset_left = v)
    BRIVANTA_UI_SETTER(bg, Rgba, style.background = v)
    BRIVANTA_UI_SETTER(border, Edges, style.border_widths = v)
    BRIVANTA_UI_SETTER(border_color, Rgba, style.border_color = v)
    BRIVANTA_UI_SETTER(rounded, Corners, style.radii = v)
    BRIVANTA_UI_SETTER(opacity, float, style.opacity = v)
    BRIVANTA_UI_SETTER(shadow, BoxShadow, style.shadows.push_back(v))
    BRIVANTA_UI_SETTER(cursor, CursorKind, style.cursor = v)
    BRIVANTA_UI_SETTER(font_family, std::string, style.text.family = std::move(v))
    BRIVANTA_UI_SETTER(font_size, float, style.text.size = v)
    BRIVANTA_UI_SETTER(font_weight, FontWeight, style.text.weight = v)
    BRIVANTA_UI_SETTER(line_height, float, style.text.line_height = v)
    BRIVANTA_UI_SETTER(text_color, Rgba, style.text.color = v)
    BRIVANTA_UI_SETTER(text_span, text::TextSpanStyle, text_spans.push_back(v))
    BRIVANTA_UI_SETTER(hover_bg, Rgba, hover_background = v)
    BRIVANTA_UI_SETTER(group_name, std::string, group = std::move(v))
    BRIVANTA_UI_SETTER(tooltip_with, TooltipBuilder, tooltip = std::move(v))
    BRIVANTA_UI_SETTER(on_click, ClickHandler, click = std::move(v))
    BRIVANTA_UI_SETTER(on_paint, PaintHook, paint_hooks.push_back(std::move(v)))
    BRIVANTA_UI_SETTER(track_focus, FocusHandle, focus = v)
    BRIVANTA_UI_SETTER(tab_stop, int, tab_index = v)
    BRIVANTA_UI_SETTER(context, std::string, key_context = std::move(v))
    BRIVANTA_UI_SETTER(input_handler, std::shared_ptr<TextInputHandler>, text_input = std::move(v))
    BRIVANTA_UI_SETTER(on_hover, std::function<void(bool, Window&)>, hover = std::move(v))
    BRIVANTA_UI_SETTER(changed_only, std::vector<Bounds>, paint_changes = std::move(v))
    BRIVANTA_UI_SETTER(painted_parts, std::vector<Bounds>, paint_parts = std::move(v))
#undef BRIVANTA_UI_SETTER

    Element&& painted_within(std::uint64_t key, Bounds extent) && {
        paint_key = key;
        paint_extent = extent;
        return std::move(*this);
    }
    // A canvas that paints inside its own bounds only.
    Element&& painted_inside(std::uint64_t key) && {
        paint_key = key;
        paint_extent.reset();
        return std::move(*this);
    }
    Element&& flex_row() && {
        style.direction = FlexDirection::row;
        return std::move(*this);
    }
    Element&& flex_col() && {
        style.direction = FlexDirection::column;
        return std::move(*this);
    }
    Element&& flex_wrap() && {
        style.wrap = true;
        return std::move(*this);
    }
    Element&& absolute() && {
        style.position = Position::absolute;
        return std::move(*this);
    }
    // The pointer passes through the element itself to what lies under it; its children still
    // take it.
    Element&& pointer_through() && {
        style.hit_target = false;
        return std::move(*this);
    }
    // Laid over the whole of its parent, letting the pointer through: how the windows stack
    // their drawn layers.
    Element&& over_parent() && {
        style.position = Position::absolute;
        style.hit_target = false;
        return std::move(*this).left(0).top(0).w(Length::full()).h(Length::full());
    }
    Element&& overflow_hidden() && {
        style.overflow_x = style.overflow_y = Overflow::hidden;
        return std::move(*this);
    }
    // A vertical scroll area; needs an id to keep its offset across frames.
    Element&& overflow_y_scroll() && {
        style.overflow_x = Overflow::hidden;
        style.overflow_y = Overflow::scroll;
        return std::move(*this);
    }
    Element&& grid(int columns) && {
        style.display = Display::grid;
        style.grid_columns = columns;
        return std::move(*this);
    }
    Element&& size(float width, float height) && {
        style.width = Length::px(width);
        style.height = Length::px(height);
        return std::move(*this);
    }
    Element&& no_wrap(bool ellipsis = true) && {
        style.text.no_wrap = true;
        style.text.ellipsis = ellipsis;
        return std::move(*this);
    }
    Element&& group_hover_bg(std::string group_name, Rgba color) && {
        group_hover_background = std::pair{std::move(group_name), color};
        return std::move(*this);
    }
    // A plain text chip as tooltip.
    Element&& tooltip_text(std::string text) &&;
    Element&& on(EventType type, std::function<void(const InputEvent&, EventContext&)> handler) && {
        listeners.push_back({type, DispatchPhase::bubble, std::move(handler)});
        return std::move(*this);
    }
    Element&& capture(EventType type,
                      std::function<void(const InputEvent&, EventContext&)> handler) && {
        listeners.push_back({type, DispatchPhase::capture, std::move(handler)});
        return std::move(*this);
    }
    Element&& on_action(std::string name, std::function<void(EventContext&)> handler) && {
        actions.emplace_back(std::move(name), std::move(handler));
        return std::move(*this);
    }
};

Element div();
Element text(std::string content);
// `sampling`: 0 default, 1 nearest neighbour, 2 smooth.
Element img(RenderImage image, int sampling = 0);
// A single-colour icon from SVG text, drawn at `size` logical pixels (20, 16, 10 or 9).
Element svg_icon(std::shared_ptr<const std::string> svg, float size, Rgba tint);
Element canvas(CanvasPaint paint);
// A vertical list of `count` rows of equal height; only the visible rows are built. Needs an id
// for its scroll offset.
Element uniform_list(ElementId id, std::size_t count,
                     std::function<std::vector<Element>(std::size_t begin, std::size_t end)> items);

} // namespace brivanta::ui
