#include "ui/window.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/window_system.hpp"
#include "ui/app.hpp"
#include "ui/key_names.hpp"
#include "ui/layout.hpp"
#include "ui/text.hpp"
#include "ui/window_impl.hpp"

namespace brivanta::ui {

std::uint64_t pack_present_size(std::int32_t width, std::int32_t height) {
    const auto side = [](std::int32_t v) {
        return static_cast<std::uint64_t>(std::clamp(v, 0, 65535));
    };
    return side(width) << 16 | side(height);
}

std::uint64_t next_present_serial(std::uint64_t previous) {
    return previous == UINT64_MAX ? 1 : previous + 1;
}

namespace {

constexpr int kTooltipDelayMs = 500;
constexpr float kWheelLinePixels = 40;
const QEvent::Type kPostedInputEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedInput final : public QEvent {
public:
    PostedInput(InputEvent event, InputMarker marker)
        : QEvent(kPostedInputEvent), event_(std::move(event)), marker_(marker) {}
    InputEvent event_;
    InputMarker marker_;
};

class WindowLayoutHost final : public LayoutHost {
public:
    explicit WindowLayoutHost(Window& window) : window_(window) {}
    Size measure_text(const Element& element, std::optional<float> max_width) override {
        return ui::measure_text(element.text, element.resolved_text, max_width);
    }
    float scroll_offset(const ElementId& id) override { return window_.scroll_offset(id); }

private:
    Window& window_;
};

Bounds content_box(const Element& e) {
    const Style& s = e.style;
    const float l = s.padding.left + s.border_widths.left, t = s.padding.top + s.border_widths.top;
    return {{e.bounds.origin.x + l, e.bounds.origin.y + t},
            {std::max(0.0f, e.bounds.size.width - l - s.padding.right - s.border_widths.right),
             std::max(0.0f, e.bounds.size.height - t - s.padding.bottom - s.border_widths.bottom)}};
}

bool clips(const Element& e) {
    return e.style.overflow_x != Overflow::visible || e.style.overflow_y != Overflow::visible;
}

// Paint order is child order, so the topmost element under a point is the last child that holds
// it; absolute children are searched like the others.
bool hit_path(Element& e, Point p, std::vector<Element*>& path) {
    if (e.style.display == Display::none) return false;
    const bool inside = e.bounds.contains(p);
    // A child outside a parent that does not clip can still be hit.
    if (!inside && clips(e)) return false;
    path.push_back(&e);
    for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
        if (hit_path(*it, p, path)) return true;
    if (inside) return true;
    path.pop_back();
    return false;
}

bool find_path(Element& e, const std::function<bool(const Element&)>& match,
               std::vector<Element*>& path) {
    path.push_back(&e);
    if (match(e)) return true;
    for (auto& c : e.children)
        if (find_path(c, match, path)) return true;
    path.pop_back();
    return false;
}

ElementPath index_path(const std::vector<Element*>& path, std::size_t length) {
    ElementPath out;
    for (std::size_t i = 1; i < length; ++i)
        out.push_back(static_cast<std::size_t>(path[i] - path[i - 1]->children.data()));
    return out;
}

Element* element_at(Element& root, const ElementPath& path) {
    Element* e = &root;
    for (auto i : path) {
        if (i >= e->children.size()) return nullptr;
        e = &e->children[i];
    }
    return e;
}

bool hover_sensitive(const Element& e) {
    return e.hover_background || e.group || e.hover || e.tooltip || e.style.cursor;
}

void collect_hover(Element& e, Point p, const Bounds& clip, std::vector<Element*>& trail,
                   std::vector<ElementPath>& out) {
    if (e.style.display == Display::none) return;
    trail.push_back(&e);
    const bool inside = clip.contains(p) && e.bounds.contains(p);
    if (inside && hover_sensitive(e)) out.push_back(index_path(trail, trail.size()));
    const Bounds inner = clips(e) ? clip.intersect(e.bounds) : clip;
    for (auto& c : e.children)
        collect_hover(c, p, inner, trail, out);
    trail.pop_back();
}

void collect_groups(Element& e, Point p, bool inside_window, std::map<std::string, bool>& groups) {
    if (e.style.display == Display::none) return;
    if (e.group) groups[*e.group] = groups[*e.group] || (inside_window && e.bounds.contains(p));
    for (auto& c : e.children)
        collect_groups(c, p, inside_window, groups);
}

EventType type_of(const InputEvent& event) {
    struct {
        EventType operator()(const KeyDownEvent&) { return EventType::key_down; }
        EventType operator()(const KeyUpEvent&) { return EventType::key_up; }
        EventType operator()(const ModifiersChangedEvent&) { return EventType::modifiers_changed; }
        EventType operator()(const MouseDownEvent&) { return EventType::mouse_down; }
        EventType operator()(const MouseUpEvent&) { return EventType::mouse_up; }
        EventType operator()(const MouseMoveEvent&) { return EventType::mouse_move; }
        EventType operator()(const ScrollWheelEvent&) { return EventType::scroll_wheel; }
        EventType operator()(const MouseExitEvent&) { return EventType::mouse_move; }
    } visitor;
    return std::visit(visitor, event);
}

// Runs the element's listeners of this event's type in one phase, until one stops propagation.
void run_listeners(Element& e, DispatchPhase phase, const InputEvent& event,
                   EventContext& context) {
    const EventType type = type_of(event);
    context.set_phase(phase);
    context.set_bounds(e.bounds);
    for (const auto& l : e.listeners)
        if (l.type == type && l.phase == phase && !context.propagation_stopped())
            l.handler(event, context);
}

// The modifiers an event carries, or `current` for events without any.
Modifiers modifiers_of_event(const InputEvent& event, Modifiers current) {
    return std::visit(
        [&](const auto& e) {
            if constexpr (requires { e.modifiers; })
                return e.modifiers;
            else
                return current;
        },
        event);
}

Qt::CursorShape qt_cursor(CursorKind kind) {
    switch (kind) {
    case CursorKind::arrow:
        return Qt::ArrowCursor;
    case CursorKind::ibeam:
        return Qt::IBeamCursor;
    case CursorKind::crosshair:
        return Qt::CrossCursor;
    case CursorKind::pointing_hand:
        return Qt::PointingHandCursor;
    case CursorKind::open_hand:
        return Qt::OpenHandCursor;
    case CursorKind::closed_hand:
        return Qt::ClosedHandCursor;
    case CursorKind::resize_left_right:
        return Qt::SizeHorCursor;
    case CursorKind::resize_up_down:
        return Qt::SizeVerCursor;
    case CursorKind::resize_nwse:
        return Qt::SizeFDiagCursor;
    case CursorKind::resize_nesw:
        return Qt::SizeBDiagCursor;
    case CursorKind::resize_all:
        return Qt::SizeAllCursor;
    case CursorKind::not_allowed:
        return Qt::ForbiddenCursor;
    case CursorKind::wait:
        return Qt::WaitCursor;
    case CursorKind::custom:
        return Qt::BitmapCursor;
    }
    return Qt::ArrowCursor;
}

std::optional<MouseButton> button_of(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return MouseButton::left;
    case Qt::RightButton:
        return MouseButton::right;
    case Qt::MiddleButton:
        return MouseButton::middle;
    case Qt::BackButton:
        return MouseButton::back;
    case Qt::ForwardButton:
        return MouseButton::forward;
    default:
        return std::nullopt;
    }
}

Point logical(const QPointF& p) { return {static_cast<float>(p.x()), static_cast<float>(p.y())}; }

std::u16string to_u16(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

QString from_u16(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

} // namespace

std::optional<Point> event_position(const InputEvent& event) {
    if (auto* e = std::get_if<MouseDownEvent>(&event)) return e->position;
    if (auto* e = std::get_if<MouseUpEvent>(&event)) return e->position;
    if (auto* e = std::get_if<MouseMoveEvent>(&event)) return e->position;
    if (auto* e = std::get_if<ScrollWheelEvent>(&event)) return e->position;
    if (auto* e = std::get_if<MouseExitEvent>(&event)) return e->position;
    return std::nullopt;
}

// ---------------------------------------------------------------- WindowImpl

WindowImpl::WindowImpl(ui::Window& owner) : owner_(owner), backing_(this) {
    setSurfaceType(QSurface::RasterSurface);
}

WindowImpl::~WindowImpl() = default;

void WindowImpl::schedule_frame() {
    if (frame_scheduled_) return;
    frame_scheduled_ = true;
    requestUpdate();
}

void WindowImpl::exposeEvent(QExposeEvent*) {
    if (isExposed()) draw();
}

void WindowImpl::draw() {
    frame_scheduled_ = false;
    if (drawing_ || !isExposed() || !owner_.root_) return;
    drawing_ = true;
    for (auto& [id, slot] : owner_.element_state_)
        slot.touched = false;
    // Frame registrations (pointer listeners, the IME handler) come from this frame's render and
    // paint steps only.
    pointer_listeners_.clear();
    text_input_.reset();
    auto root = std::make_shared<Element>(owner_.root_->render(owner_));
    WindowLayoutHost host(owner_);
    compute_layout(*root, owner_.viewport_size(), host);

    const QRect area(QPoint(0, 0), size());
    backing_.resize(size());
    backing_.beginPaint(area);
    QPaintDevice* device = backing_.paintDevice();
    {
        QPainter qp(device);
        qp.setCompositionMode(QPainter::CompositionMode_Source);
        qp.fillRect(area, format().hasAlpha() ? QColor(Qt::transparent) : QColor(Qt::white));
        qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        qp.setRenderHint(QPainter::Antialiasing);
        qp.setRenderHint(QPainter::TextAntialiasing);
        paint_tree(qp, *root);
    }
    capture_readback(device);
    backing_.endPaint();
    backing_.flush(area);
    frame_ = std::move(root);
    std::erase_if(owner_.element_state_, [](const auto& e) { return !e.second.touched; });
    cache_.end_frame();
    publish_present();
    drawing_ = false;
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    auto callbacks = std::exchange(next_frame_, {});
    for (auto& callback : callbacks)
        callback(owner_);
}

void WindowImpl::publish_present() {
    owner_.present_serial_ = next_present_serial(owner_.present_serial_);
    const qreal ratio = devicePixelRatio();
    const auto w = static_cast<std::int32_t>(std::lround(width() * ratio));
    const auto h = static_cast<std::int32_t>(std::lround(height() * ratio));
    auto& system = platform::window_system();
    const auto native = owner_.native_window();
    // Size first: a reader that sees the new serial then finds the matching size.
    auto size_done =
        system.set_window_property(native, kPresentSizeProperty, pack_present_size(w, h));
    auto serial_done =
        system.set_window_property(native, kPresentSerialProperty, owner_.present_serial_);
    // A display that refuses a property leaves readers with the previous frame's values; the
    // window itself keeps drawing, so nothing more is done here.
    (void)size_done;
    (void)serial_done;
}

void WindowImpl::capture_readback(QPaintDevice* device) {
    if (!readback_rect_) return;
    const auto rect = *std::exchange(readback_rect_, std::nullopt);
    if (device->devType() != QInternal::Image) {
        readback_ = ReadbackFailed{
            "窗口的后备缓冲不是图像，无法读回 / The window's backing store is not an image"};
        return;
    }
    const auto& image = *static_cast<QImage*>(device);
    const QRect want(rect.x, rect.y, rect.width, rect.height);
    if (!image.rect().contains(want)) {
        readback_ = ReadbackFailed{"读回区域超出窗口 / The read-back area leaves the window"};
        return;
    }
    // Premultiplied ARGB32 is B, G, R, A in memory on little-endian machines.
    const QImage part = image.copy(want).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ReadbackDone done{
        static_cast<std::uint32_t>(rect.width), static_cast<std::uint32_t>(rect.height), {}};
    done.bgra.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) *
                     4);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(done.bgra.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width) * 4,
                    part.constScanLine(y), static_cast<std::size_t>(rect.width) * 4);
    readback_ = std::move(done);
}

void WindowImpl::paint_tree(QPainter& qp, Element& root) {
    Painter painter(qp, cache_);
    std::map<std::string, bool> groups;
    collect_groups(root, owner_.mouse_position_, pointer_inside_, groups);
    paint_element(qp, painter, root, root.bounds, groups);
    if (tooltip_open_) paint_tooltip(qp, painter, root);
}

void WindowImpl::paint_element(QPainter& qp, Painter& painter, Element& e, const Bounds& clip,
                               const std::map<std::string, bool>& groups) {
    const Style& s = e.style;
    if (s.display == Display::none) return;
    const bool faded = s.opacity < 1;
    if (faded) {
        qp.save();
        qp.setOpacity(qp.opacity() * static_cast<qreal>(std::max(0.0f, s.opacity)));
    }
    const Point mouse = owner_.mouse_position_;
    const bool hovered = pointer_inside_ && clip.contains(mouse) && e.bounds.contains(mouse);
    std::optional<Rgba> background = s.background;
    if (e.hover_background && hovered) background = e.hover_background;
    if (e.group_hover_background) {
        const auto it = groups.find(e.group_hover_background->first);
        if (it != groups.end() && it->second) background = e.group_hover_background->second;
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(2, s.shadows.size()); ++i)
        painter.paint_shadow(e.bounds, s.radii, s.shadows[i]);
    painter.paint_quad(e.bounds, background, s.radii, s.border_widths, s.border_color);
    switch (e.kind) {
    case Element::Kind::text:
        paint_text(qp, e.text, e.resolved_text, content_box(e));
        break;
    case Element::Kind::image:
        painter.paint_image(e.image, content_box(e), e.image_opacity, e.sampling);
        break;
    case Element::Kind::svg:
        if (e.svg_source) painter.paint_svg(*e.svg_source, content_box(e), e.svg_tint);
        break;
    case Element::Kind::canvas:
        if (e.paint) {
            qp.save();
            e.paint(e.bounds, painter);
            qp.restore();
        }
        break;
    case Element::Kind::div:
    case Element::Kind::uniform_list:
        break;
    }
    for (auto& hook : e.paint_hooks)
        hook(e.bounds, owner_);
    if (e.text_input && e.focus && owner_.focused_ == e.focus) text_input_ = e.text_input;
    if (!e.children.empty()) {
        if (clips(e)) {
            const Bounds inner = clip.intersect(e.bounds);
            painter.with_clip(e.bounds, s.radii, [&] {
                for (auto& c : e.children)
                    paint_element(qp, painter, c, inner, groups);
            });
        } else {
            for (auto& c : e.children)
                paint_element(qp, painter, c, clip, groups);
        }
    }
    if (faded) qp.restore();
}

void WindowImpl::paint_tooltip(QPainter& qp, Painter& painter, Element& root) {
    if (!tooltip_owner_) return;
    Element* owner = element_at(root, *tooltip_owner_);
    if (!owner || !owner->tooltip) return;
    Element tip = owner->tooltip(owner_);
    tip.style.position = Position::absolute;
    WindowLayoutHost host(owner_);
    const Size viewport = owner_.viewport_size();
    // Laid out alone, then moved below the pointer and kept inside the window.
    Element holder = div().child(std::move(tip));
    holder.style.width = Length::px(viewport.width);
    holder.style.height = Length::px(viewport.height);
    compute_layout(holder, viewport, host);
    Element& placed = holder.children.front();
    const Size size = placed.bounds.size;
    const float x =
        std::clamp(owner_.mouse_position_.x, 0.0f, std::max(0.0f, viewport.width - size.width));
    float y = owner_.mouse_position_.y + 20;
    if (y + size.height > viewport.height)
        y = std::max(0.0f, owner_.mouse_position_.y - 8 - size.height);
    holder.style.padding = {y, 0, 0, x};
    holder.children.front().style.inset_left = x;
    holder.children.front().style.inset_top = y;
    compute_layout(holder, viewport, host);
    paint_element(qp, painter, holder.children.front(), holder.bounds, {});
}

// ---------------------------------------------------------------- input

bool WindowImpl::event(QEvent* event) {
    const auto modifiers_of = [](Qt::KeyboardModifiers m) {
        return Modifiers{m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier),
                         m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::MetaModifier), false};
    };
    switch (event->type()) {
    case QEvent::UpdateRequest:
        draw();
        return true;
    // Qt 6 follows the second press by an extra double-click event; the press alone counts.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const auto button = button_of(e->button());
        if (!button) return true;
        const Point p = logical(e->position());
        const auto now = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
        const bool again = *button == last_press_button_ &&
                           now - last_press_ms_ <=
                               static_cast<std::uint64_t>(
                                   QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                           std::abs(p.x - last_press_position_.x) <= 4 &&
                           std::abs(p.y - last_press_position_.y) <= 4;
        click_count_ = again ? click_count_ + 1 : 1;
        last_press_ms_ = now;
        last_press_position_ = p;
        last_press_button_ = *button;
        queue_from_device(MouseDownEvent{*button, p, modifiers_of(e->modifiers()), click_count_});
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (const auto button = button_of(e->button()))
            queue_from_device(MouseUpEvent{*button, logical(e->position()),
                                           modifiers_of(e->modifiers()),
                                           std::max(1, click_count_)});
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        std::optional<MouseButton> pressed;
        if (e->buttons() != Qt::NoButton)
            pressed = button_of(static_cast<Qt::MouseButton>(static_cast<int>(e->buttons()) &
                                                             -static_cast<int>(e->buttons())));
        queue_from_device(
            MouseMoveEvent{logical(e->position()), pressed, modifiers_of(e->modifiers())});
        return true;
    }
    case QEvent::Leave:
        queue_from_device(MouseExitEvent{owner_.mouse_position_, owner_.modifiers_});
        return true;
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        ScrollWheelEvent wheel{logical(e->position()), modifiers_of(e->modifiers()), false, {}};
        if (!e->pixelDelta().isNull()) {
            wheel.in_pixels = true;
            wheel.delta = logical(e->pixelDelta());
        } else {
            wheel.delta = {static_cast<float>(e->angleDelta().x()) / 120.0f,
                           static_cast<float>(e->angleDelta().y()) / 120.0f};
        }
        queue_from_device(wheel);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        const Modifiers mods = modifiers_of(e->modifiers());
        if (is_modifier_key(e->key())) {
            queue_from_device(ModifiersChangedEvent{mods});
            return true;
        }
        const std::string key = key_name(e->key());
        if (key.empty()) return true;
        if (event->type() == QEvent::KeyPress) {
            std::string typed = e->text().toStdString();
            if (!typed.empty() && static_cast<unsigned char>(typed[0]) < 0x20) typed.clear();
            if (mods.control || mods.platform) typed.clear();
            queue_from_device(KeyDownEvent{key, typed, mods, e->isAutoRepeat()});
        } else if (!e->isAutoRepeat()) {
            queue_from_device(KeyUpEvent{key, mods});
        }
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool active = event->type() == QEvent::FocusIn;
        // Copies run, so an observer may drop itself; one dropped by an earlier observer in this
        // round is skipped, as its owner may be gone.
        auto observers = activation_observers_;
        for (auto& [id, observer] : observers)
            if (activation_observers_.contains(id)) observer(active, owner_);
        return QWindow::event(event);
    }
    case QEvent::Close: {
        if (should_close_ && !should_close_(owner_)) {
            event->ignore();
            return true;
        }
        event->ignore(); // the app closes the window itself, after the current event
        owner_.close();
        return true;
    }
    case QEvent::InputMethod:
        handle_input_method(static_cast<QInputMethodEvent*>(event));
        return true;
    case QEvent::InputMethodQuery:
        handle_input_method_query(static_cast<QInputMethodQueryEvent*>(event));
        return true;
    default:
        break;
    }
    if (event->type() == kPostedInputEvent) {
        auto* posted = static_cast<PostedInput*>(event);
        if (!filter_ || filter_(posted->event_, posted->marker_))
            dispatch(posted->event_, posted->marker_);
        return true;
    }
    return QWindow::event(event);
}

void WindowImpl::queue_from_device(const InputEvent& event) {
    // Real input already arrives through Qt's queue, in order with posted input.
    if (!filter_ || filter_(event, kRealInput)) dispatch(event, kRealInput);
}

void WindowImpl::dispatch(const InputEvent& event, InputMarker marker) {
    if (owner_.closing_) return;
    const InputMarker previous = std::exchange(owner_.current_marker_, marker);
    if (std::holds_alternative<KeyDownEvent>(event) || std::holds_alternative<KeyUpEvent>(event) ||
        std::holds_alternative<ModifiersChangedEvent>(event)) {
        dispatch_key(event);
    } else {
        dispatch_pointer(event);
    }
    owner_.current_marker_ = previous;
}

void WindowImpl::dispatch_pointer(const InputEvent& event) {
    // The frame stays alive through the dispatch even when a handler forces a redraw.
    const auto frame = frame_;
    const Point p = *event_position(event);
    const bool exit = std::holds_alternative<MouseExitEvent>(event);
    pointer_inside_ = !exit;
    owner_.mouse_position_ = exit ? Point{-1, -1} : p;
    if (!frame) return;
    owner_.modifiers_ = modifiers_of_event(event, owner_.modifiers_);

    std::vector<Element*> path;
    if (pointer_capture_) {
        const auto& id = *pointer_capture_;
        find_path(
            *frame, [&](const Element& e) { return e.id == id; }, path);
    }
    if (path.empty() && !exit) hit_path(*frame, p, path);

    EventContext context(owner_, DispatchPhase::capture);
    const auto listeners = pointer_listeners_;
    for (const auto& listener : listeners) {
        listener(event, context);
        if (context.propagation_stopped()) break;
    }
    const auto run_phase = [&](DispatchPhase phase, Element* e) {
        run_listeners(*e, phase, event, context);
    };
    if (!context.propagation_stopped() && !exit) {
        for (auto* e : path) {
            run_phase(DispatchPhase::capture, e);
            if (context.propagation_stopped()) break;
        }
        for (auto it = path.rbegin(); it != path.rend() && !context.propagation_stopped(); ++it)
            run_phase(DispatchPhase::bubble, *it);
    }
    const bool stopped = context.propagation_stopped();

    if (const auto* down = std::get_if<MouseDownEvent>(&event)) {
        pressed_.reset();
        for (auto i = path.size(); i-- > 0;)
            if (path[i]->click) {
                pressed_ = index_path(path, i + 1);
                break;
            }
        if (down->button == MouseButton::left) {
            for (auto i = path.size(); i-- > 0;)
                if (path[i]->focus) {
                    set_focus(path[i]->focus);
                    break;
                }
        }
    } else if (const auto* up = std::get_if<MouseUpEvent>(&event)) {
        const auto pressed = std::exchange(pressed_, std::nullopt);
        if (!stopped && pressed && up->button == MouseButton::left) {
            for (auto i = path.size(); i-- > 0;)
                if (path[i]->click) {
                    if (index_path(path, i + 1) == *pressed) {
                        EventContext click_context(owner_, DispatchPhase::bubble);
                        click_context.set_bounds(path[i]->bounds);
                        path[i]->click(*up, click_context);
                    }
                    break;
                }
        }
        // Elements that asked to hear about a release elsewhere.
        std::vector<Element*> outside;
        std::function<void(Element&)> collect = [&](Element& e) {
            for (const auto& l : e.listeners)
                if (l.type == EventType::mouse_up_outside && !e.bounds.contains(up->position)) {
                    outside.push_back(&e);
                    break;
                }
            for (auto& c : e.children)
                collect(c);
        };
        collect(*frame);
        for (auto* e : outside) {
            EventContext outside_context(owner_, DispatchPhase::bubble);
            outside_context.set_bounds(e->bounds);
            for (const auto& l : e->listeners)
                if (l.type == EventType::mouse_up_outside) l.handler(event, outside_context);
        }
        pointer_capture_.reset();
    } else if (const auto* wheel = std::get_if<ScrollWheelEvent>(&event); wheel && !stopped) {
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            Element* e = *it;
            if (e->style.overflow_y == Overflow::scroll && e->id) {
                const float dy =
                    wheel->in_pixels ? wheel->delta.y : wheel->delta.y * kWheelLinePixels;
                // Kept within the content, so scrolling back after overshooting the end moves
                // at once.
                owner_.set_scroll_offset(*e->id,
                                         std::min(owner_.scroll_offset(*e->id) - dy,
                                                  max_scroll_offset(*e)));
                break;
            }
        }
    }
    update_cursor(path);
    update_hover();
}

void WindowImpl::update_cursor(const std::vector<Element*>& path) {
    CursorKind kind = CursorKind::arrow;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if ((*it)->style.cursor) {
            kind = *(*it)->style.cursor;
            break;
        }
    if (kind == cursor_) return;
    cursor_ = kind;
    if (kind == CursorKind::custom && custom_cursor_)
        setCursor(*custom_cursor_);
    else
        setCursor(QCursor(qt_cursor(kind == CursorKind::custom ? CursorKind::arrow : kind)));
}

void WindowImpl::update_hover() {
    std::vector<ElementPath> now;
    if (frame_ && pointer_inside_) {
        std::vector<Element*> trail;
        collect_hover(*frame_, owner_.mouse_position_, frame_->bounds, trail, now);
    }
    if (now == hovered_) return;
    const auto before = std::exchange(hovered_, now);
    for (const auto& path : before)
        if (std::find(now.begin(), now.end(), path) == now.end())
            if (Element* e = element_at(*frame_, path); e && e->hover) e->hover(false, owner_);
    for (const auto& path : now)
        if (std::find(before.begin(), before.end(), path) == before.end())
            if (Element* e = element_at(*frame_, path); e && e->hover) e->hover(true, owner_);
    // The innermost hovered element with a tooltip owns it; a new owner starts the delay again.
    std::optional<ElementPath> owner;
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (Element* e = element_at(*frame_, *it); e && e->tooltip) {
            owner = *it;
            break;
        }
    if (owner != tooltip_owner_) {
        tooltip_owner_ = owner;
        tooltip_open_ = false;
        tooltip_timer_.cancel();
        if (owner)
            tooltip_timer_ = timer_once(kTooltipDelayMs, [this] {
                tooltip_open_ = true;
                schedule_frame();
            });
    }
    schedule_frame();
}

void WindowImpl::dispatch_key(const InputEvent& event) {
    const auto frame = frame_;
    if (!frame) return;
    owner_.modifiers_ = modifiers_of_event(event, owner_.modifiers_);
    std::vector<Element*> path;
    if (owner_.focused_) {
        const auto focus = *owner_.focused_;
        find_path(
            *frame, [&](const Element& e) { return e.focus == focus; }, path);
    }
    if (path.empty()) path.push_back(frame.get());
    EventContext context(owner_, DispatchPhase::capture);
    const auto run_phase = [&](DispatchPhase phase, Element* e) {
        run_listeners(*e, phase, event, context);
    };
    for (auto* e : path) {
        run_phase(DispatchPhase::capture, e);
        if (context.propagation_stopped()) return;
    }
    if (const auto* down = std::get_if<KeyDownEvent>(&event)) {
        std::vector<std::string> contexts;
        for (auto* e : path)
            if (e->key_context) contexts.push_back(*e->key_context);
        for (const auto& action : owner_.app().keymap().actions_for(*down, contexts)) {
            if (run_action_hooks(action)) return;
            for (auto it = path.rbegin(); it != path.rend(); ++it)
                for (auto& [name, handler] : (*it)->actions)
                    if (name == action) {
                        context.set_phase(DispatchPhase::bubble);
                        context.set_bounds((*it)->bounds);
                        handler(context);
                        return;
                    }
        }
    }
    // Bubble: an unconsumed key travels to the enclosing elements.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        run_phase(DispatchPhase::bubble, *it);
        if (context.propagation_stopped()) return;
    }
    if (const auto* down = std::get_if<KeyDownEvent>(&event); down && down->key == "tab") {
        std::vector<std::pair<int, FocusHandle>> stops;
        std::function<void(Element&)> collect = [&](Element& e) {
            if (e.focus && e.tab_index) stops.emplace_back(*e.tab_index, *e.focus);
            for (auto& c : e.children)
                collect(c);
        };
        collect(*frame);
        if (stops.empty()) return;
        std::stable_sort(stops.begin(), stops.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t current = stops.size();
        for (std::size_t i = 0; i < stops.size(); ++i)
            if (owner_.focused_ == stops[i].second) current = i;
        const std::size_t n = stops.size();
        const std::size_t next = current == n            ? (down->modifiers.shift ? n - 1 : 0)
                                 : down->modifiers.shift ? (current + n - 1) % n
                                                         : (current + 1) % n;
        set_focus(stops[next].second);
    }
}

void WindowImpl::set_focus(std::optional<FocusHandle> handle) {
    if (owner_.focused_ == handle) return;
    const auto before = std::exchange(owner_.focused_, handle);
    auto observers = focus_observers_;
    for (auto& [id, entry] : observers) {
        if (before && entry.first == *before && focus_observers_.contains(id))
            entry.second(false, owner_);
        if (handle && entry.first == *handle && focus_observers_.contains(id))
            entry.second(true, owner_);
    }
    schedule_frame();
}

void WindowImpl::handle_input_method(QInputMethodEvent* event) {
    auto handler = text_input_;
    if (!handler) {
        event->ignore();
        return;
    }
    const bool marked = handler->marked_range().has_value();
    std::optional<Utf16Range> range;
    if (event->replacementLength() > 0) {
        // Relative to the caret: the input method replaces text around it.
        const auto caret = handler->selected_range().value_or(Utf16Range{}).start;
        const auto start = static_cast<std::size_t>(
            std::max<qsizetype>(0, static_cast<qsizetype>(caret) + event->replacementStart()));
        range = Utf16Range{start, start + static_cast<std::size_t>(event->replacementLength())};
    }
    if (!event->commitString().isEmpty() || (event->preeditString().isEmpty() && marked)) {
        handler->replace_text_in_range(range, to_u16(event->commitString()));
        range.reset();
    }
    if (!event->preeditString().isEmpty()) {
        std::optional<Utf16Range> selected;
        for (const auto& a : event->attributes())
            if (a.type == QInputMethodEvent::Cursor) {
                const auto at = static_cast<std::size_t>(std::max(0, a.start));
                selected = Utf16Range{at, at};
            }
        handler->replace_and_mark_text_in_range(range, to_u16(event->preeditString()), selected);
    }
    event->accept();
    schedule_frame();
}

void WindowImpl::handle_input_method_query(QInputMethodQueryEvent* event) {
    auto handler = text_input_;
    const auto queries = event->queries();
    const auto selected = handler ? handler->selected_range().value_or(Utf16Range{}) : Utf16Range{};
    const auto ask = [&](Qt::InputMethodQuery q, const QVariant& v) {
        if (queries & q) event->setValue(q, v);
    };
    ask(Qt::ImEnabled, handler != nullptr);
    if (handler) {
        const auto length = handler->text_length();
        ask(Qt::ImSurroundingText, from_u16(handler->text_for_range({0, length})));
        ask(Qt::ImCursorPosition, static_cast<int>(selected.end));
        ask(Qt::ImAnchorPosition, static_cast<int>(selected.start));
        ask(Qt::ImCurrentSelection, from_u16(handler->text_for_range(selected)));
        if (const auto b = handler->bounds_for_range(selected))
            ask(Qt::ImCursorRectangle,
                QRectF(b->origin.x, b->origin.y, std::max(1.0f, b->size.width), b->size.height));
    }
    event->accept();
}

// ---------------------------------------------------------------- Window

Window::Window(App& app, WindowHandle handle)
    : app_(app), handle_(handle), impl_(std::make_unique<WindowImpl>(*this)) {}

Window::~Window() = default;

QWindow* Window::qwindow() const { return impl_.get(); }

platform::NativeWindow Window::native_window() const {
    return static_cast<platform::NativeWindow>(impl_->winId());
}

float Window::scale_factor() const { return static_cast<float>(impl_->devicePixelRatio()); }

Size Window::viewport_size() const {
    return {static_cast<float>(impl_->width()), static_cast<float>(impl_->height())};
}

platform::PhysicalRect Window::physical_bounds() const {
    const qreal r = impl_->devicePixelRatio();
    const QRect g = impl_->geometry();
    return {static_cast<std::int32_t>(std::lround(g.x() * r)),
            static_cast<std::int32_t>(std::lround(g.y() * r)),
            static_cast<std::int32_t>(std::lround(g.width() * r)),
            static_cast<std::int32_t>(std::lround(g.height() * r))};
}

void Window::set_physical_bounds(const platform::PhysicalRect& b) {
    const qreal r = impl_->devicePixelRatio();
    impl_->setGeometry(QRect(
        static_cast<int>(std::lround(b.x / r)), static_cast<int>(std::lround(b.y / r)),
        static_cast<int>(std::lround(b.width / r)), static_cast<int>(std::lround(b.height / r))));
    refresh();
}

bool Window::is_active() const { return impl_->isActive(); }
bool Window::is_visible() const { return impl_->isVisible(); }

void Window::set_title(std::string title) {
    title_ = std::move(title);
    impl_->setTitle(QString::fromStdString(title_));
}

void Window::show(bool take_focus) {
    impl_->setProperty("_q_showWithoutActivating", !take_focus);
    impl_->show();
    if (take_focus) impl_->requestActivate();
}

void Window::hide() { impl_->hide(); }
void Window::activate() {
    impl_->raise();
    impl_->requestActivate();
}

void Window::replace_root(std::shared_ptr<View> view) {
    root_ = std::move(view);
    refresh();
}

void Window::refresh() { impl_->schedule_frame(); }

void Window::close() {
    if (closing_) return;
    closing_ = true;
    impl_->hide();
    App& app = app_;
    const WindowHandle handle = handle_;
    post_to_ui([&app, handle] { app.forget_window(handle); });
}

void Window::on_next_frame(std::function<void(Window&)> callback) {
    impl_->next_frame_.push_back(std::move(callback));
    refresh();
}

core::Result<void> Window::present_first(const platform::PhysicalRect& target, int timeout_ms) {
    if (closing_) return window_closed_error();
    if (impl_->drawing_) return core::Error::busy({"窗口正在绘制", "The window is drawing"});
    set_physical_bounds(target);
    const std::uint64_t before = present_serial_;
    // Turning the event loop below may run the posted removal of this window (closed by a
    // handler meanwhile): look it up again through the app before touching it.
    App& app = app_;
    const WindowHandle handle = handle_;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (impl_->isExposed() && physical_bounds().width == target.width &&
            physical_bounds().height == target.height) {
            impl_->draw();
            if (present_serial_ != before) return core::ok();
        }
        if (clock.elapsed() >= timeout_ms)
            return core::Error::timeout(
                {"等待窗口呈现新尺寸的画面超时",
                 "Timed out waiting for the window to present at its new size"});
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        if (Window* still = app.window(handle); !still || still->is_closing())
            return window_closed_error();
    }
}

core::Result<void> Window::request_readback(const platform::PhysicalRect& rect) {
    if (rect.width <= 0 || rect.height <= 0)
        return core::Error::bad_input({"读回区域为空", "The read-back area is empty"});
    const auto bounds = physical_bounds();
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > bounds.width ||
        rect.y + rect.height > bounds.height)
        return core::Error::bad_input(
            {"读回区域超出窗口客户区", "The read-back area leaves the client area"});
    if (impl_->drawing_) return core::Error::busy({"窗口正在绘制", "The window is drawing"});
    impl_->readback_rect_ = rect;
    impl_->readback_ = ReadbackPending{};
    refresh();
    return core::ok();
}

ReadbackState Window::take_readback() {
    if (std::holds_alternative<ReadbackPending>(impl_->readback_)) return ReadbackPending{};
    return std::exchange(impl_->readback_, ReadbackPending{});
}

Subscription Window::observe_activation(std::function<void(bool, Window&)> observer) {
    const auto id = impl_->next_observer_id_++;
    impl_->activation_observers_[id] = std::move(observer);
    App& app = app_;
    const WindowHandle handle = handle_;
    return Subscription([&app, handle, id] {
        if (Window* w = app.window(handle)) w->impl_->activation_observers_.erase(id);
    });
}

void Window::on_should_close(std::function<bool(Window&)> callback) {
    impl_->should_close_ = std::move(callback);
}

void Window::post_input(InputEvent event, InputMarker marker) {
    QCoreApplication::postEvent(impl_.get(), new PostedInput(std::move(event), marker));
}

void Window::dispatch_input(const InputEvent& event, InputMarker marker) {
    impl_->dispatch(event, marker);
}

void Window::set_input_filter(std::function<bool(const InputEvent&, InputMarker)> filter) {
    impl_->filter_ = std::move(filter);
}

void Window::focus(const FocusHandle& handle) { impl_->set_focus(handle); }
void Window::blur() { impl_->set_focus(std::nullopt); }

Subscription Window::on_focus_change(const FocusHandle& handle,
                                     std::function<void(bool, Window&)> observer) {
    const auto id = impl_->next_observer_id_++;
    impl_->focus_observers_[id] = {handle, std::move(observer)};
    App& app = app_;
    const WindowHandle window = handle_;
    return Subscription([&app, window, id] {
        if (Window* w = app.window(window)) w->impl_->focus_observers_.erase(id);
    });
}

void Window::capture_pointer(ElementId id) { impl_->pointer_capture_ = std::move(id); }
void Window::release_pointer() { impl_->pointer_capture_.reset(); }

void Window::on_pointer_event(std::function<void(const InputEvent&, EventContext&)> listener) {
    impl_->pointer_listeners_.push_back(std::move(listener));
}

float Window::scroll_offset(const ElementId& id) { return element_state<float>(id); }

void Window::set_scroll_offset(const ElementId& id, float offset) {
    element_state<float>(id) = std::max(0.0f, offset);
    refresh();
}

void Window::set_custom_cursor(const image::BgraImage& image, Point hot_spot) {
    if (!image.has_consistent_size() || image.width == 0) return;
    const QImage view(image.pixels.data(), static_cast<int>(image.width),
                      static_cast<int>(image.height), static_cast<qsizetype>(image.width) * 4,
                      QImage::Format_ARGB32);
    impl_->custom_cursor_ = QCursor(QPixmap::fromImage(view.copy()), static_cast<int>(hot_spot.x),
                                    static_cast<int>(hot_spot.y));
    if (impl_->cursor_ == CursorKind::custom) impl_->setCursor(*impl_->custom_cursor_);
}

Task Window::spawn(std::function<void(Window&)> fn) {
    App& app = app_;
    const WindowHandle handle = handle_;
    return ui::spawn([&app, handle, fn = std::move(fn)] {
        if (Window* w = app.window(handle); w && !w->is_closing()) fn(*w);
    });
}

} // namespace brivanta::ui
