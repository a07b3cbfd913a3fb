#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.hpp"
#include "pin_window/chrome/pin_menu_layout.hpp"
#include "pin_window/chrome/pin_menu_rows.hpp"

// The pin menu's state machine: which page is open, which row holds the focus, the hover delay
// with its aim tolerance toward an open submenu, keys, wheel and activation. Deferred work (the
// hover timer, the window's region refresh and hide) is started through the host and carries a
// generation; the menu drops it when the generation has moved on.
namespace brivanta::pin_window {

using PinMenuClock = std::chrono::steady_clock;

inline constexpr std::chrono::milliseconds kPinMenuHoverDelay{150};
inline constexpr float kPinMenuWheelLine = 16;

// What the menu needs of the pin view and of its window. The pin view may be gone: then
// `query_context` answers with `readable` false and the chosen command is still handed over.
class PinMenuHost {
public:
    virtual ~PinMenuHost() = default;
    // The pin view's answers at render time (availability, annotation mode, annotations shown).
    virtual PinMenuContext query_context() = 0;
    // Runs after the current update has finished, through the pin view's weak handle.
    virtual void run_action_later(PinAction action) = 0;
    // The pin view redraws with or without the menu.
    virtual void notify_pin_view() = 0;
    virtual void redraw_menu() = 0;
    // Calls `fire_hover_timer(timer_generation, page)` after the hover delay.
    virtual void start_hover_timer(std::uint64_t timer_generation, PinMenuPage page) = 0;
    // Reshapes the window once a frame with the new page is on screen.
    virtual void refresh_region(std::uint64_t open_generation, std::uint64_t page_generation, PinMenuPage page) = 0;
    // Hides the window when `hidden_with(open_generation)` still holds by then.
    virtual void hide_window_later(std::uint64_t open_generation) = 0;
};

// Pointer position in logical window pixels.
struct PinMenuPointer {
    float x = 0;
    float y = 0;
    PinMenuClock::time_point at{};
};

// Where the pointer is over the menu.
struct PinMenuHoverTarget {
    enum class Kind : std::uint8_t { nothing, item_row, group_row, submenu_panel };
    Kind kind = Kind::nothing;
    PinMenuPage page = PinMenuPage::root;  // the list the row belongs to
    std::uint64_t row = 0;

    friend bool operator==(const PinMenuHoverTarget&, const PinMenuHoverTarget&) = default;
};

struct PinMenuFocus {
    bool active = false;
    PinMenuPage page = PinMenuPage::root;
    std::uint64_t row = 0;

    friend bool operator==(const PinMenuFocus&, const PinMenuFocus&) = default;
};

struct PinMenuKey {
    std::string_view name;  // "escape", "up", "down", "home", "end", "left", "right", "enter"
    bool any_modifier = false;
};

// The aim rule: whether the move from `previous` to `current` heads into the submenu panel `rect`
// (the triangle toward its near edge, widened by 8 px above and below).
bool pointer_heads_to_submenu(core::PointF previous, core::PointF current, const core::RectF& rect, bool flipped);

class PinMenu {
public:
    explicit PinMenu(PinMenuHost& host) : host_(host) {}

    // Opens with a fresh snapshot and layout; returns the new open generation.
    std::uint64_t reopen(const PinMenuState& snapshot, const PinMenuLayout& layout);
    void close();
    // The menu window itself was closed (its owner was hidden or destroyed).
    void window_closed();

    void open_page(PinMenuPage page);
    void hover_page(PinMenuPage page, const PinMenuPointer& pointer);
    void fire_hover_timer(std::uint64_t timer_generation, PinMenuPage page);

    // A pointer move over the menu onto `target`; leaving the previous target runs first.
    void pointer_moved(const PinMenuPointer& pointer, const PinMenuHoverTarget& target);
    void pointer_left();
    void click_row(PinMenuPage page, std::uint64_t row);
    void activate_row(PinMenuPage page, std::uint64_t row);

    bool handle_key(const PinMenuKey& key);
    // A wheel of `lines` notches (positive: up) at a point in logical window pixels.
    bool scroll(core::PointF point, float lines, bool window_visible);

    // The pin view's answers are read once per render and kept for keys and clicks.
    void refresh_context() { context_ = host_.query_context(); }
    std::vector<PinMenuRow> rows(PinMenuPage page) const { return build_pin_menu_rows(page, snapshot_, context_); }

    // Deferred-work checks.
    bool current_open(std::uint64_t open_generation) const { return shown_ && open_generation_ == open_generation; }
    bool hidden_with(std::uint64_t open_generation) const { return !shown_ && open_generation_ == open_generation; }
    bool region_request_current(std::uint64_t open_generation, std::uint64_t page_generation) const {
        return current_open(open_generation) && page_generation_ == page_generation;
    }

    // Stores an element's centre under its id at prepaint (the self-tests click these points).
    void record_element_centre(const std::string& id, const core::RectF& bounds);

    bool shown() const { return shown_; }
    PinMenuPage open_page() const { return open_page_; }
    const PinMenuFocus& focus() const { return focus_; }
    const PinMenuLayout& layout() const { return layout_; }
    const PinMenuState& snapshot() const { return snapshot_; }
    std::uint64_t open_generation() const { return open_generation_; }
    std::uint64_t page_generation() const { return page_generation_; }
    std::optional<PinMenuPage> pending_hover() const { return pending_hover_; }
    float root_scroll() const { return root_scroll_; }
    float submenu_scroll() const { return submenu_scroll_; }
    std::optional<core::RectF> open_submenu_rect() const;
    const std::shared_ptr<std::map<std::string, core::PointF>>& element_centres() const { return centres_; }

private:
    void cancel_pending_hover();
    void set_focus(const PinMenuFocus& focus);
    std::uint64_t root_row_of_group(PinMenuPage page) const;
    void move_focus(std::string_view key);
    void scroll_focus_into_view();
    float& scroll_of(PinMenuPage page) { return page == PinMenuPage::root ? root_scroll_ : submenu_scroll_; }
    float max_scroll(PinMenuPage page) const;
    void leave_target(const PinMenuHoverTarget& target);

    PinMenuHost& host_;
    PinMenuState snapshot_;
    PinMenuLayout layout_;
    PinMenuContext context_{.readable = false};
    std::uint64_t open_generation_ = 0;
    std::uint64_t timer_generation_ = 0;
    std::uint64_t page_generation_ = 0;
    std::optional<PinMenuPage> pending_hover_;
    bool shown_ = false;
    PinMenuPage open_page_ = PinMenuPage::root;
    PinMenuFocus focus_;
    std::optional<PinMenuPointer> last_move_;
    PinMenuHoverTarget hovered_;
    float root_scroll_ = 0;
    float submenu_scroll_ = 0;
    std::shared_ptr<std::map<std::string, core::PointF>> centres_ =
        std::make_shared<std::map<std::string, core::PointF>>();
};

}  // namespace brivanta::pin_window
