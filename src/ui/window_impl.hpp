#pragma once

#include <QBackingStore>
#include <QWindow>

#include <map>
#include <memory>
#include <vector>

#include "ui/painter.hpp"
#include "ui/text_input.hpp"
#include "ui/window.hpp"

namespace brivanta::ui {

// Index path of an element from the root: stable between frames as long as the tree's shape is.
using ElementPath = std::vector<std::size_t>;

// The Qt side of a `Window`: the QWindow, its backing store, the last frame's tree and the state
// of input dispatch. Lives on the UI thread only.
class WindowImpl final : public QWindow {
public:
    explicit WindowImpl(ui::Window& owner);
    ~WindowImpl() override;

    void draw();
    void schedule_frame();
    void dispatch(const InputEvent& event, InputMarker marker);
    void queue_from_device(const InputEvent& event);

    ui::Window& owner_;
    QBackingStore backing_;
    PaintCache cache_;
    std::shared_ptr<Element> frame_;
    bool drawing_ = false;
    bool frame_scheduled_ = false;
    std::vector<std::function<void(ui::Window&)>> next_frame_;
    std::optional<platform::PhysicalRect> readback_rect_;
    ReadbackState readback_ = ReadbackPending{};
    std::function<bool(const InputEvent&, InputMarker)> filter_;
    std::vector<std::function<void(const InputEvent&, EventContext&)>> pointer_listeners_;
    std::uint64_t next_observer_id_ = 1;
    std::map<std::uint64_t, std::function<void(bool, ui::Window&)>> activation_observers_;
    std::map<std::uint64_t, std::pair<FocusHandle, std::function<void(bool, ui::Window&)>>>
        focus_observers_;
    std::function<bool(ui::Window&)> should_close_;
    std::optional<ElementId> pointer_capture_;
    std::shared_ptr<TextInputHandler> text_input_;
    std::vector<ElementPath> hovered_;
    std::optional<ElementPath> tooltip_owner_;
    bool tooltip_open_ = false;
    Task tooltip_timer_;
    std::optional<ElementPath> pressed_;
    CursorKind cursor_ = CursorKind::arrow;
    std::optional<QCursor> custom_cursor_;
    bool pointer_inside_ = false;
    // Click counting: Qt reports double clicks but not triple ones.
    std::uint64_t last_press_ms_ = 0;
    Point last_press_position_;
    MouseButton last_press_button_ = MouseButton::left;
    int click_count_ = 0;

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    void paint_tree(QPainter& painter, Element& root);
    void paint_element(QPainter& qp, Painter& painter, Element& e, const Bounds& clip,
                       const std::map<std::string, bool>& groups);
    void paint_tooltip(QPainter& qp, Painter& painter, Element& root);
    void publish_present();
    void capture_readback(QPaintDevice* device);
    void dispatch_pointer(const InputEvent& event);
    void dispatch_key(const InputEvent& event);
    void update_hover();
    void update_cursor(const std::vector<Element*>& path);
    void handle_input_method(class QInputMethodEvent* event);
    void handle_input_method_query(class QInputMethodQueryEvent* event);
    void set_focus(std::optional<FocusHandle> handle);
    friend class ui::Window;
};

} // namespace brivanta::ui
