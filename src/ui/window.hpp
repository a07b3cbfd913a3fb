#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"
#include "ui/element.hpp"
#include "ui/executor.hpp"
#include "ui/box_model.hpp"
#include "ui/input.hpp"

class QWindow;

namespace brivanta::ui {

class App;
class WindowImpl;

// Names of the two window properties published after every presented frame. Other processes
// read them through the platform layer's window properties.
inline constexpr std::string_view kPresentSerialProperty = "BrivantaPresentSerial";
inline constexpr std::string_view kPresentSizeProperty = "BrivantaPresentSize";

// The present size property's value: width << 16 | height, each side clamped to 65535.
std::uint64_t pack_present_size(std::int32_t width, std::int32_t height);
// The serial after `previous`: previous + 1, and 1 after the largest value, so that it is never 0
// once a frame has been presented.
std::uint64_t next_present_serial(std::uint64_t previous);

enum class WindowKind : std::uint8_t { normal, popup, tool, overlay };

struct WindowOptions {
    platform::PhysicalRect bounds; // client area, physical pixels
    WindowKind kind = WindowKind::normal;
    std::string title;
    bool frameless = false;
    bool transparent = false; // ARGB visual: the frame's alpha shows the desktop through
    bool topmost = false;
    bool focusable = true;
    bool click_through = false;
    bool show = true;
    bool focus = true; // take focus when shown (needs `focusable`)
    bool taskbar = true; // listed in taskbars and pagers
};

// What a window draws: its root view renders the element tree for each frame.
class View {
public:
    virtual ~View() = default;
    virtual Element render(Window& window) = 0;
};

// A window by value; stays valid after the window closed (updates then fail).
struct WindowHandle {
    std::uint64_t id = 0;
    friend bool operator==(const WindowHandle&, const WindowHandle&) = default;
};

// The answer to a read-back request: not ready yet, failed, or the bytes of the rectangle in
// premultiplied B, G, R, A order, rows packed.
struct ReadbackPending {};
struct ReadbackFailed {
    std::string message;
};
struct ReadbackDone {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgra;
};
using ReadbackState = std::variant<ReadbackPending, ReadbackFailed, ReadbackDone>;

// A registration that ends when the handle drops.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }
    void detach() { cancel_ = nullptr; }

private:
    std::function<void()> cancel_;
};

// A top-level window on the UI thread: a QWindow drawn through a QBackingStore with QPainter.
class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowHandle handle() const { return handle_; }
    App& app() const { return app_; }
    platform::NativeWindow native_window() const;
    float scale_factor() const;
    Size viewport_size() const; // logical pixels
    platform::PhysicalRect physical_bounds() const;
    bool is_active() const;
    bool is_visible() const;
    const std::string& title() const { return title_; }
    void set_title(std::string title);
    void show(bool focus = true);
    void hide();
    void activate();
    // Full screen on the window's display, or back to the bounds it had; the window manager
    // keeps the state (`_NET_WM_STATE_FULLSCREEN`).
    void set_full_screen(bool full_screen);
    bool is_full_screen() const;
    void set_physical_bounds(const platform::PhysicalRect& bounds);
    // Stacks the window directly below `sibling`, another top-level window, without showing or
    // activating it; an error when the server refuses (the sibling gone, or no sibling).
    core::Result<void> stack_below(platform::NativeWindow sibling);
    // Sets the keyboard focus on the mapped window now, for a window no window manager activates
    // (an overlay): Qt's own request carries the time of the last event it saw, and the server
    // ignores it when another client moved the focus since.
    core::Result<void> take_keyboard_focus();

    View& root() { return *root_; }
    std::shared_ptr<View> root_ptr() const { return root_; }
    void replace_root(std::shared_ptr<View> view);

    // Schedules a new frame; it repaints only what changed since the last one.
    void refresh();
    // Schedules a frame that repaints and presents every pixel of the window.
    void refresh_whole();
    // Closes at the next turn of the event loop (safe from inside the window's own handlers).
    void close();
    bool is_closing() const { return closing_; }

    // Called once on the UI thread right after the next frame is presented.
    void on_next_frame(std::function<void(Window&)> callback);
    // Resizes to `target`, draws a frame at that size at once and waits at most `timeout_ms` for
    // the display to take it, so the first visible frame at the new size is a complete one.
    core::Result<void> present_first(const platform::PhysicalRect& target, int timeout_ms);
    // Asks for `rect` (client area, physical pixels) of the next presented frame and draws one.
    core::Result<void> request_readback(const platform::PhysicalRect& rect);
    // The request's answer; a done or failed answer is handed out once.
    ReadbackState take_readback();
    std::uint64_t present_serial() const { return present_serial_; }
    // The bounding box (logical pixels) of what the last frame repainted and presented.
    Bounds repainted_bounds() const;

    Subscription observe_activation(std::function<void(bool active, Window&)> observer);
    // Asked before a close the user requests (the window manager's close button); false keeps
    // the window open.
    void on_should_close(std::function<bool(Window&)> callback);

    // ---- input
    // Puts the event into the window's input queue behind the events already there; it goes
    // through the same filter and dispatcher as real input. Safe from inside handlers.
    void post_input(InputEvent event, InputMarker marker);
    // Dispatches at once, bypassing the queue and its filter.
    void dispatch_input(const InputEvent& event, InputMarker marker = kRealInput);
    // Decides for each queued event whether it is dispatched (true) or dropped.
    void set_input_filter(std::function<bool(const InputEvent&, InputMarker)> filter);
    // The marker of the event being dispatched.
    InputMarker current_marker() const { return current_marker_; }
    Point mouse_position() const { return mouse_position_; }
    Modifiers modifiers() const { return modifiers_; }

    std::optional<FocusHandle> focused() const { return focused_; }
    void focus(const FocusHandle& handle);
    void blur();
    Subscription on_focus_change(const FocusHandle& handle,
                                 std::function<void(bool focused, Window&)> observer);
    // Sends every pointer event to the element with this id until the buttons are released.
    void capture_pointer(ElementId id);
    void release_pointer();
    bool pointer_captured() const;

    // ---- paint-time registrations, valid for the frame being drawn
    void on_pointer_event(std::function<void(const InputEvent&, EventContext&)> listener);

    // State kept by element id for as long as an element with that id is drawn each frame.
    template <class T> T& element_state(const ElementId& id) {
        auto& slot = element_state_[id];
        slot.touched = true;
        if (!slot.value.has_value() || slot.value.type() != typeid(T)) slot.value = T{};
        return std::any_cast<T&>(slot.value);
    }
    float scroll_offset(const ElementId& id);
    void set_scroll_offset(const ElementId& id, float offset);

    // A custom ARGB cursor (straight alpha) with its hot spot, shown over elements with
    // `CursorKind::custom`.
    void set_custom_cursor(const image::BgraImage& image, Point hot_spot);

    // Runs `fn` on the UI thread unless the window closed or the handle dropped first.
    Task spawn(std::function<void(Window&)> fn);
    // Runs `work` on the background pool and `continuation` on the UI thread; a result arriving
    // after the window closed is dropped silently.
    template <class T>
    Task spawn_background(std::function<T()> work, std::function<void(T, Window&)> continuation);

    QWindow* qwindow() const;

private:
    friend class App;
    friend class WindowImpl;
    Window(App& app, WindowHandle handle);

    struct StateSlot {
        std::any value;
        bool touched = false;
    };

    App& app_;
    WindowHandle handle_;
    std::unique_ptr<WindowImpl> impl_;
    std::shared_ptr<View> root_;
    std::string title_;
    bool taskbar_ = true;
    bool closing_ = false;
    std::uint64_t present_serial_ = 0;
    InputMarker current_marker_ = kRealInput;
    Point mouse_position_{-1, -1};
    Modifiers modifiers_;
    std::optional<FocusHandle> focused_;
    std::unordered_map<ElementId, StateSlot> element_state_;
};

} // namespace brivanta::ui
