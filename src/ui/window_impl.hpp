#pragma once

// The private side of `Window`, shared by its three parts: window.cpp (the public surface and
// lifecycle), window_paint.cpp (frames, layout, painting, present properties, read-back) and
// window_input.cpp (Qt input, dispatch to elements, hover, focus, the input method).

#include <QBackingStore>
#include <QRegion>
#include <QCursor>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/paint_rules.hpp"
#include "ui/painter.hpp"
#include "ui/text_input.hpp"
#include "ui/window.hpp"

class QInputMethodEvent;
class QInputMethodQueryEvent;
class QKeyEvent;
class QMouseEvent;

namespace brivanta::ui {

// Index path of an element from the root: stable between frames as long as the tree's shape is.
using ElementPath = std::vector<std::size_t>;

// The element at `path`, or null when this frame's tree no longer has it.
inline Element* element_at(Element& root, const ElementPath& path) {
    Element* e = &root;
    for (auto i : path) {
        if (i >= e->children.size()) return nullptr;
        e = &e->children[i];
    }
    return e;
}

// Observers by registration. A round of notifications walks a copy, so an observer may drop
// itself; one dropped by an earlier observer in the same round is skipped, as its owner may be
// gone. A subscription dropped after the window went finds no list and does nothing.
template <class Observer> class ObserverList {
public:
    Subscription add(Observer observer) {
        const auto id = next_id_++;
        (*entries_)[id] = std::move(observer);
        return Subscription([weak = std::weak_ptr<Entries>(entries_), id] {
            if (auto entries = weak.lock()) entries->erase(id);
        });
    }

    template <class Notify> void notify(const Notify& notify) const {
        const auto entries = entries_;
        const auto round = *entries;
        for (const auto& [id, observer] : round)
            if (entries->contains(id)) notify(observer);
    }

private:
    using Entries = std::map<std::uint64_t, Observer>;
    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
    std::uint64_t next_id_ = 1;
};

struct FocusObserver {
    FocusHandle target;
    std::function<void(bool focused, ui::Window&)> observer;
};

// The Qt side of a `Window`: the QWindow, its backing store, the last frame's tree and the state
// of input dispatch. Lives on the UI thread only.
class WindowImpl final : public QWindow {
public:
    explicit WindowImpl(ui::Window& owner);
    ~WindowImpl() override;

    // ---- painting (window_paint.cpp)
    void schedule_frame();
    // Renders, lays out and presents a frame now, then runs the next-frame callbacks.
    void draw();

    // ---- input (window_input.cpp)
    // Queues the event behind the input already waiting; the filter sees it when it comes up.
    void post(InputEvent event, InputMarker marker);
    void dispatch(const InputEvent& event, InputMarker marker);
    void set_focus(std::optional<FocusHandle> handle);

    ui::Window& owner_;

    // Frames: the last presented tree is the one input is dispatched against.
    QBackingStore backing_;
    PaintCache cache_;
    std::shared_ptr<Element> frame_;
    bool drawing_ = false;
    bool frame_scheduled_ = false;
    bool frame_after_ = false;  // a frame was asked for while one was drawn
    // The shortest time between the starts of two frames: one frame per refresh of a 240 Hz display.
    static constexpr std::chrono::milliseconds kFrameInterval{4};
    std::chrono::steady_clock::time_point last_frame_start_{};
    std::vector<std::function<void(ui::Window&)>> next_frame_;
    // What the last frame painted, which the next one is compared with; a whole frame is painted
    // when asked for (an expose, `Window::refresh_whole`) or when there is nothing to compare with.
    std::optional<Element> painted_tooltip_;
    Point painted_pointer_{};
    bool painted_inside_ = false;
    QSize painted_size_;
    qreal painted_ratio_ = 0;
    bool whole_frame_ = true;
    QRegion repainted_;
    std::optional<platform::PhysicalRect> readback_rect_;
    ReadbackState readback_ = ReadbackPending{};

    // Lifecycle.
    ObserverList<std::function<void(bool active, ui::Window&)>> activation_observers_;
    std::function<bool(ui::Window&)> should_close_;

    // Input. Pointer listeners and the text input handler are registered while a frame paints.
    std::function<bool(const InputEvent&, InputMarker)> filter_;
    std::vector<std::function<void(const InputEvent&, EventContext&)>> pointer_listeners_;
    std::shared_ptr<TextInputHandler> text_input_;
    // The key whose auto-repeat release was dropped: its next press is the repeat.
    std::uint32_t repeat_keycode_ = 0;
    ObserverList<FocusObserver> focus_observers_;
    std::optional<ElementId> pointer_capture_;
    std::optional<ElementPath> pressed_;
    bool pointer_inside_ = false;
    // Click counting: Qt reports double clicks but not triple ones.
    std::uint64_t last_press_ms_ = 0;
    Point last_press_position_;
    MouseButton last_press_button_ = MouseButton::left;
    int click_count_ = 0;

    // Hover: what the pointer is over, the tooltip it asked for, and the cursor it shows.
    std::vector<ElementPath> hovered_;
    std::optional<ElementPath> tooltip_owner_;
    bool tooltip_open_ = false;
    Task tooltip_timer_;
    CursorKind cursor_ = CursorKind::arrow;
    std::optional<QCursor> custom_cursor_;

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    // ---- painting (window_paint.cpp)
    std::shared_ptr<Element> build_frame();
    void paint_frame(Element& root);
    QRegion frame_region(const Element& root, const Element* tooltip, const QRect& area);
    void paint_tree(QPainter& qp, Element& root, Element* tooltip);
    void paint_element(QPainter& qp, Painter& painter, Element& e, const Bounds& clip,
                       const HoverGroups& groups);
    void paint_children(QPainter& qp, Painter& painter, Element& e, const Bounds& clip,
                        const HoverGroups& groups);
    std::optional<Element> placed_tooltip(Element& root);
    Element place_tooltip(Element tip);
    void publish_present();
    void capture_readback(QPaintDevice* device);
    void run_next_frame_callbacks();

    // ---- input (window_input.cpp)
    // Takes the Qt events that carry input; false for any other event.
    bool route_input(QEvent* event);
    void on_mouse_press(const QMouseEvent& event);
    void on_mouse_release(const QMouseEvent& event);
    int count_click(MouseButton button, Point position);
    void queue_from_device(const InputEvent& event);
    void filter_and_dispatch(const InputEvent& event, InputMarker marker);
    void dispatch_pointer(const InputEvent& event, Point position);
    std::vector<Element*> pointer_path(Element& frame, Point position, bool exit) const;
    bool run_pointer_listeners(const InputEvent& event, const std::vector<Element*>& path,
                               bool exit);
    void press(const MouseDownEvent& down, const std::vector<Element*>& path);
    void release(const MouseUpEvent& up, const InputEvent& event, const std::vector<Element*>& path,
                 Element& frame, bool stopped);
    void click_if_pressed(const MouseUpEvent& up, const std::vector<Element*>& path,
                          const ElementPath& pressed);
    void notify_release_outside(Element& frame, const InputEvent& event, Point position);
    void scroll(const ScrollWheelEvent& wheel, const std::vector<Element*>& path);
    void dispatch_key(const InputEvent& event);
    std::vector<Element*> focus_path(Element& frame) const;
    void move_focus_by_tab(Element& frame, bool backwards);
    void update_cursor(const std::vector<Element*>& path);
    void update_hover();
    void notify_hover(const std::vector<ElementPath>& paths,
                      const std::vector<ElementPath>& unchanged, bool hovered);
    void update_tooltip_owner(const std::vector<ElementPath>& hovered);
    void handle_input_method(QInputMethodEvent* event);
    void handle_input_method_query(QInputMethodQueryEvent* event);
};

} // namespace brivanta::ui
