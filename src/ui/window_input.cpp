// Input of a window: Qt's device events turned into ours, posted input and the filter, dispatch
// to the elements of the last frame (capture and bubble phases, clicks, actions, wheel
// scrolling), hover and tooltips, focus, and the input method's composition.

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/key_state.hpp"
#include "ui/app.hpp"
#include "ui/hand_cursor.hpp"
#include "ui/key_names.hpp"
#include "ui/layout.hpp"
#include "ui/window_impl.hpp"

namespace brivanta::ui {

namespace {

// How far one notch of a mouse wheel scrolls, in logical pixels.
constexpr float kPixelsPerNotch = 40.0F;

}  // namespace

float wheel_notches(const ScrollWheelEvent& wheel) {
    const bool sideways = wheel.modifiers.shift && wheel.delta.y == 0;
    const float travel = sideways ? wheel.delta.x : wheel.delta.y;
    return wheel.in_pixels ? travel / kPixelsPerNotch : travel;
}

float wheel_scroll_pixels(const ScrollWheelEvent& wheel) {
    return wheel.in_pixels ? wheel.delta.y : wheel.delta.y * kPixelsPerNotch;
}

std::optional<Point> event_position(const InputEvent& event) {
    return std::visit(
        [](const auto& e) -> std::optional<Point> {
            if constexpr (requires { e.position; })
                return e.position;
            else
                return std::nullopt;
        },
        event);
}

namespace {

constexpr int kTooltipDelayMs = 500;
const QEvent::Type kPostedInputEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedInput final : public QEvent {
public:
    PostedInput(InputEvent event, InputMarker marker)
        : QEvent(kPostedInputEvent), event_(std::move(event)), marker_(marker) {}
    InputEvent event_;
    InputMarker marker_;
};

// ---- Qt events to ours

Modifiers modifiers_of(Qt::KeyboardModifiers m) {
    return Modifiers{m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier),
                     m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::MetaModifier), false};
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

// Qt's timestamp of a window system event is the X server's time, which wraps at 32 bits there.
std::uint32_t event_time(const QInputEvent& e) { return static_cast<std::uint32_t>(e.timestamp()); }

MouseMoveEvent move_event(const QMouseEvent& e) {
    std::optional<MouseButton> pressed;
    // With several buttons held, the lowest one counts.
    if (e.buttons() != Qt::NoButton)
        pressed = button_of(static_cast<Qt::MouseButton>(static_cast<int>(e.buttons()) &
                                                         -static_cast<int>(e.buttons())));
    return MouseMoveEvent{logical(e.position()), pressed, modifiers_of(e.modifiers()), event_time(e)};
}

ScrollWheelEvent wheel_event(const QWheelEvent& e) {
    ScrollWheelEvent wheel{logical(e.position()), modifiers_of(e.modifiers()), false, {}};
    if (!e.pixelDelta().isNull()) {
        wheel.in_pixels = true;
        wheel.delta = logical(e.pixelDelta());
    } else {
        wheel.delta = {static_cast<float>(e.angleDelta().x()) / 120.0f,
                       static_cast<float>(e.angleDelta().y()) / 120.0f};
    }
    return wheel;
}

// What a key types: nothing for control characters and for shortcuts held with Ctrl or Super.
std::string typed_text(const QKeyEvent& e, Modifiers modifiers) {
    if (modifiers.control || modifiers.platform) return {};
    std::string typed = e.text().toStdString();
    if (!typed.empty() && static_cast<unsigned char>(typed[0]) < 0x20) return {};
    return typed;
}

// nullopt for keys without a name that type nothing and for the releases of auto-repeat. A key
// without a name that types (ä, é, £ or a Cyrillic letter of its layout) is a press with an empty
// name and its text: no shortcut matches it, text fields take what it types. Qt tells a repeat's
// release from a real one by the press queued behind it; when that press has not been read yet
// (a busy client), the server's keymap still says the key is down: the release is dropped and
// the press that follows, `repeat_keycode`, counts as the repeat it is.
std::optional<InputEvent> key_event(const QKeyEvent& e, std::uint32_t& repeat_keycode) {
    const Modifiers modifiers = modifiers_of(e.modifiers());
    if (is_modifier_key(e.key())) return ModifiersChangedEvent{modifiers};
    std::string key = key_name(e.key());
    if (key.empty()) {
        if (e.type() != QEvent::KeyPress) return std::nullopt;
        std::string typed = typed_text(e, modifiers);
        if (typed.empty()) return std::nullopt;
        return KeyDownEvent{{}, std::move(typed), modifiers, e.isAutoRepeat()};
    }
    const std::uint32_t keycode = e.nativeScanCode();
    if (e.type() == QEvent::KeyPress) {
        const bool repeat = e.isAutoRepeat() || (keycode != 0 && keycode == repeat_keycode);
        repeat_keycode = 0;
        return KeyDownEvent{std::move(key), typed_text(e, modifiers), modifiers, repeat};
    }
    if (e.isAutoRepeat()) return std::nullopt;
    if (platform::key_is_down(keycode).value_or(false)) {
        repeat_keycode = keycode;
        return std::nullopt;
    }
    repeat_keycode = 0;
    return KeyUpEvent{std::move(key), modifiers};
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

// The program's own open and closed hands; none for other kinds, and for a hand that could not be
// drawn (the window system's own hand stands in).
std::optional<QCursor> drawn_hand_cursor(CursorKind kind) {
    if (kind != CursorKind::open_hand && kind != CursorKind::closed_hand) return std::nullopt;
    const auto& image = hand_cursor_image(kind == CursorKind::open_hand ? HandCursor::Open : HandCursor::Closed);
    if (!image) return std::nullopt;
    const QImage pixels(image->pixels.data(), static_cast<int>(image->width), static_cast<int>(image->height),
                        static_cast<qsizetype>(image->width) * 4, QImage::Format_ARGB32);
    const Point hot = hand_cursor_hot_spot();
    return QCursor(QPixmap::fromImage(pixels.copy()), static_cast<int>(hot.x), static_cast<int>(hot.y));
}

// ---- the element tree

// Paint order is child order, so the topmost element under a point is the last child that holds
// it; absolute children are searched like the others, and an element the pointer passes through
// is only the way to its children.
bool hit_path(Element& e, Point p, std::vector<Element*>& path) {
    if (e.style.display == Display::none) return false;
    const bool inside = e.bounds.contains(p);
    // A child outside a parent that does not clip can still be hit.
    if (!inside && clips(e)) return false;
    path.push_back(&e);
    for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
        if (hit_path(*it, p, path)) return true;
    if (inside && e.style.hit_target) return true;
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

// Parents before their children.
void for_each_element(Element& e, const std::function<void(Element&)>& visit) {
    visit(e);
    for (auto& c : e.children)
        for_each_element(c, visit);
}

ElementPath index_path(const std::vector<Element*>& path, std::size_t length) {
    ElementPath out;
    for (std::size_t i = 1; i < length; ++i)
        out.push_back(static_cast<std::size_t>(path[i] - path[i - 1]->children.data()));
    return out;
}

// The depth on `path` of the innermost element that `match` accepts.
template <class Match>
std::optional<std::size_t> innermost(const std::vector<Element*>& path, const Match& match) {
    for (auto i = path.size(); i-- > 0;)
        if (match(*path[i])) return i;
    return std::nullopt;
}

bool is_clickable(const Element& e) { return bool(e.click); }

bool hover_sensitive(const Element& e) {
    return e.hover_background || e.group || e.hover || e.tooltip || e.style.cursor;
}

void collect_hover(Element& e, Point p, const Bounds& clip, std::vector<Element*>& trail,
                   std::vector<ElementPath>& out) {
    if (e.style.display == Display::none) return;
    trail.push_back(&e);
    if (hovered_at(e, clip, p) && hover_sensitive(e))
        out.push_back(index_path(trail, trail.size()));
    const Bounds inner = child_clip(e, clip);
    for (auto& c : e.children)
        collect_hover(c, p, inner, trail, out);
    trail.pop_back();
}

// The focus targets Tab moves through: by tab index, in tree order within one index.
std::vector<std::pair<int, FocusHandle>> tab_stops(Element& root) {
    std::vector<std::pair<int, FocusHandle>> stops;
    for_each_element(root, [&](Element& e) {
        if (e.focus && e.tab_index) stops.emplace_back(*e.tab_index, *e.focus);
    });
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return stops;
}

// ---- the phases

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

// Capture runs from the root down to the target, bubble from the target up; either ends where a
// listener stops propagation.
void run_capture_phase(const std::vector<Element*>& path, const InputEvent& event,
                       EventContext& context) {
    for (auto it = path.begin(); it != path.end() && !context.propagation_stopped(); ++it)
        run_listeners(**it, DispatchPhase::capture, event, context);
}

void run_bubble_phase(const std::vector<Element*>& path, const InputEvent& event,
                      EventContext& context) {
    for (auto it = path.rbegin(); it != path.rend() && !context.propagation_stopped(); ++it)
        run_listeners(**it, DispatchPhase::bubble, event, context);
}

// The element handlers of `action`, innermost element first; true when one ran.
bool run_element_action(const std::string& action, const std::vector<Element*>& path,
                        EventContext& context) {
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        for (auto& [name, handler] : (*it)->actions)
            if (name == action) {
                context.set_phase(DispatchPhase::bubble);
                context.set_bounds((*it)->bounds);
                handler(context);
                return true;
            }
    return false;
}

// Tries the key's bound actions in the keymap's order until an action hook or an element on the
// focus path handles one; true when one did.
bool run_key_action(const Keymap& keymap, const KeyDownEvent& down,
                    const std::vector<Element*>& path, EventContext& context) {
    std::vector<std::string> contexts;
    for (auto* e : path)
        if (e->key_context) contexts.push_back(*e->key_context);
    for (const auto& action : keymap.actions_for(down, contexts))
        if (run_action_hooks(action) || run_element_action(action, path, context)) return true;
    return false;
}

// ---- the input method

std::u16string to_u16(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

QString from_u16(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// The text the input method replaces, which it gives relative to the caret; nullopt leaves the
// choice to the handler (the marked text, else the selection).
std::optional<Utf16Range> replacement_range(const QInputMethodEvent& event,
                                            TextInputHandler& handler) {
    if (event.replacementLength() <= 0) return std::nullopt;
    const auto caret = handler.selected_range().value_or(Utf16Range{}).start;
    const auto start = static_cast<std::size_t>(
        std::max<qsizetype>(0, static_cast<qsizetype>(caret) + event.replacementStart()));
    return Utf16Range{start, start + static_cast<std::size_t>(event.replacementLength())};
}

// The caret inside the composition, as an empty range; the last one given counts.
std::optional<Utf16Range> preedit_caret(const QInputMethodEvent& event) {
    std::optional<Utf16Range> caret;
    for (const auto& a : event.attributes())
        if (a.type == QInputMethodEvent::Cursor) {
            const auto at = static_cast<std::size_t>(std::max(0, a.start));
            caret = Utf16Range{at, at};
        }
    return caret;
}

} // namespace

// ---------------------------------------------------------------- from Qt

bool WindowImpl::route_input(QEvent* event) {
    switch (event->type()) {
    // Qt 6 follows the second press by an extra double-click event; the press alone counts.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonPress:
        on_mouse_press(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        on_mouse_release(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        queue_from_device(move_event(*static_cast<QMouseEvent*>(event)));
        return true;
    case QEvent::Leave:
        queue_from_device(MouseExitEvent{owner_.mouse_position_, owner_.modifiers_});
        return true;
    case QEvent::Wheel:
        queue_from_device(wheel_event(*static_cast<QWheelEvent*>(event)));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (const auto key = key_event(*static_cast<QKeyEvent*>(event), repeat_keycode_)) queue_from_device(*key);
        return true;
    case QEvent::InputMethod:
        handle_input_method(static_cast<QInputMethodEvent*>(event));
        return true;
    case QEvent::InputMethodQuery:
        handle_input_method_query(static_cast<QInputMethodQueryEvent*>(event));
        return true;
    default:
        break;
    }
    if (event->type() != kPostedInputEvent) return false;
    const auto* posted = static_cast<PostedInput*>(event);
    filter_and_dispatch(posted->event_, posted->marker_);
    return true;
}

void WindowImpl::post(InputEvent event, InputMarker marker) {
    QCoreApplication::postEvent(this, new PostedInput(std::move(event), marker));
}

void WindowImpl::on_mouse_press(const QMouseEvent& event) {
    const auto button = button_of(event.button());
    if (!button) return;
    const Point p = logical(event.position());
    const int clicks = count_click(*button, p);
    queue_from_device(MouseDownEvent{*button, p, modifiers_of(event.modifiers()), clicks, event_time(event)});
}

void WindowImpl::on_mouse_release(const QMouseEvent& event) {
    if (const auto button = button_of(event.button()))
        queue_from_device(MouseUpEvent{*button, logical(event.position()), modifiers_of(event.modifiers()),
                                       std::max(1, click_count_), event_time(event)});
}

// A press of the same button within the double-click interval and a few pixels of the last one
// continues its count.
int WindowImpl::count_click(MouseButton button, Point position) {
    const auto now = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    const bool again =
        button == last_press_button_ &&
        now - last_press_ms_ <=
            static_cast<std::uint64_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
        std::abs(position.x - last_press_position_.x) <= 4 &&
        std::abs(position.y - last_press_position_.y) <= 4;
    click_count_ = again ? click_count_ + 1 : 1;
    last_press_ms_ = now;
    last_press_position_ = position;
    last_press_button_ = button;
    return click_count_;
}

void WindowImpl::queue_from_device(const InputEvent& event) {
    // Real input already arrives through Qt's queue, in order with posted input.
    filter_and_dispatch(event, kRealInput);
}

void WindowImpl::filter_and_dispatch(const InputEvent& event, InputMarker marker) {
    if (!filter_ || filter_(event, marker)) dispatch(event, marker);
}

// ---------------------------------------------------------------- to the elements

void WindowImpl::dispatch(const InputEvent& event, InputMarker marker) {
    if (owner_.closing_) return;
    const InputMarker previous = std::exchange(owner_.current_marker_, marker);
    if (const auto position = event_position(event))
        dispatch_pointer(event, *position);
    else
        dispatch_key(event);
    owner_.current_marker_ = previous;
}

void WindowImpl::dispatch_pointer(const InputEvent& event, Point position) {
    // The frame stays alive through the dispatch even when a handler forces a redraw.
    const auto frame = frame_;
    const bool exit = std::holds_alternative<MouseExitEvent>(event);
    pointer_inside_ = !exit;
    owner_.mouse_position_ = exit ? Point{-1, -1} : position;
    if (!frame) return;
    owner_.modifiers_ = modifiers_of_event(event, owner_.modifiers_);
    const auto path = pointer_path(*frame, position, exit);
    const bool stopped = run_pointer_listeners(event, path, exit);
    if (const auto* down = std::get_if<MouseDownEvent>(&event))
        press(*down, path);
    else if (const auto* up = std::get_if<MouseUpEvent>(&event))
        release(*up, event, path, *frame, stopped);
    else if (const auto* wheel = std::get_if<ScrollWheelEvent>(&event); wheel && !stopped)
        scroll(*wheel, path);
    update_cursor(path);
    update_hover();
}

// The path to the element holding the pointer capture, else the elements under the pointer from
// the root down (none once it left the window).
std::vector<Element*> WindowImpl::pointer_path(Element& frame, Point position, bool exit) const {
    std::vector<Element*> path;
    if (pointer_capture_) {
        const auto& id = *pointer_capture_;
        find_path(
            frame, [&](const Element& e) { return e.id == id; }, path);
    }
    if (path.empty() && !exit) hit_path(frame, position, path);
    return path;
}

// The window's pointer listeners first, then the elements' phases; true when one stopped
// propagation.
bool WindowImpl::run_pointer_listeners(const InputEvent& event, const std::vector<Element*>& path,
                                       bool exit) {
    EventContext context(owner_, DispatchPhase::capture);
    const auto listeners = pointer_listeners_;
    for (const auto& listener : listeners) {
        listener(event, context);
        if (context.propagation_stopped()) break;
    }
    if (!exit) {
        run_capture_phase(path, event, context);
        run_bubble_phase(path, event, context);
    }
    return context.propagation_stopped();
}

// A left press focuses the innermost focusable element; any press arms the innermost clickable
// one for a click on release.
void WindowImpl::press(const MouseDownEvent& down, const std::vector<Element*>& path) {
    const auto clickable = innermost(path, is_clickable);
    pressed_.reset();
    if (clickable) pressed_ = index_path(path, *clickable + 1);
    if (down.button != MouseButton::left) return;
    if (const auto focusable =
            innermost(path, [](const Element& e) { return e.focus.has_value(); }))
        set_focus(path[*focusable]->focus);
}

// A release ends the press and the pointer capture; elements that listen for a release elsewhere
// hear of it even when a listener stopped its propagation.
void WindowImpl::release(const MouseUpEvent& up, const InputEvent& event,
                         const std::vector<Element*>& path, Element& frame, bool stopped) {
    const auto pressed = std::exchange(pressed_, std::nullopt);
    if (!stopped && pressed) click_if_pressed(up, path, *pressed);
    notify_release_outside(frame, event, up.position);
    pointer_capture_.reset();
}

// A click needs the left button down and up on the same innermost clickable element.
void WindowImpl::click_if_pressed(const MouseUpEvent& up, const std::vector<Element*>& path,
                                  const ElementPath& pressed) {
    if (up.button != MouseButton::left) return;
    const auto clickable = innermost(path, is_clickable);
    if (!clickable || index_path(path, *clickable + 1) != pressed) return;
    Element& e = *path[*clickable];
    EventContext context(owner_, DispatchPhase::bubble);
    context.set_bounds(e.bounds);
    e.click(up, context);
}

void WindowImpl::notify_release_outside(Element& frame, const InputEvent& event, Point position) {
    const auto listens = [](const Listener& l) { return l.type == EventType::mouse_up_outside; };
    std::vector<Element*> outside;
    for_each_element(frame, [&](Element& e) {
        if (!e.bounds.contains(position) && std::ranges::any_of(e.listeners, listens))
            outside.push_back(&e);
    });
    for (auto* e : outside) {
        EventContext context(owner_, DispatchPhase::bubble);
        context.set_bounds(e->bounds);
        for (const auto& l : e->listeners)
            if (listens(l)) l.handler(event, context);
    }
}

// The innermost scroll area with an id scrolls, kept within its content so that scrolling back
// after overshooting the end moves at once. It scrolls from the offset drawn: one kept beyond the
// end (an owner asking for the end, or content that got shorter) counts as the end.
void WindowImpl::scroll(const ScrollWheelEvent& wheel, const std::vector<Element*>& path) {
    const auto area = innermost(path, [](const Element& e) {
        return e.style.overflow_y == Overflow::scroll && e.id.has_value();
    });
    if (!area) return;
    const Element& e = *path[*area];
    const float dy = wheel_scroll_pixels(wheel);
    const float end = max_scroll_offset(e);
    owner_.set_scroll_offset(*e.id, std::min(std::min(owner_.scroll_offset(*e.id), end) - dy, end));
}

void WindowImpl::dispatch_key(const InputEvent& event) {
    const auto frame = frame_;
    if (!frame) return;
    owner_.modifiers_ = modifiers_of_event(event, owner_.modifiers_);
    const auto path = focus_path(*frame);
    EventContext context(owner_, DispatchPhase::capture);
    run_capture_phase(path, event, context);
    if (context.propagation_stopped()) return;
    const auto* down = std::get_if<KeyDownEvent>(&event);
    if (down && run_key_action(owner_.app().keymap(), *down, path, context)) return;
    // Bubble: an unconsumed key travels to the enclosing elements.
    run_bubble_phase(path, event, context);
    if (context.propagation_stopped()) return;
    if (down && down->key == "tab") move_focus_by_tab(*frame, down->modifiers.shift);
}

// The path to the focused element, else the root alone.
std::vector<Element*> WindowImpl::focus_path(Element& frame) const {
    std::vector<Element*> path;
    if (owner_.focused_) {
        const auto focus = *owner_.focused_;
        find_path(
            frame, [&](const Element& e) { return e.focus == focus; }, path);
    }
    if (path.empty()) path.push_back(&frame);
    return path;
}

// From the focused stop to the next one, or the previous one going backwards, wrapping around;
// without a focused stop, to the first (the last going backwards).
void WindowImpl::move_focus_by_tab(Element& frame, bool backwards) {
    const auto stops = tab_stops(frame);
    if (stops.empty()) return;
    const std::size_t n = stops.size();
    std::size_t current = n;
    for (std::size_t i = 0; i < n; ++i)
        if (owner_.focused_ == stops[i].second) current = i;
    const std::size_t next = current == n ? (backwards ? n - 1 : 0)
                             : backwards  ? (current + n - 1) % n
                                          : (current + 1) % n;
    set_focus(stops[next].second);
}

// ---------------------------------------------------------------- hover and focus

void WindowImpl::update_cursor(const std::vector<Element*>& path) {
    const auto styled =
        innermost(path, [](const Element& e) { return e.style.cursor.has_value(); });
    const CursorKind kind = styled ? *path[*styled]->style.cursor : CursorKind::arrow;
    if (kind == cursor_) return;
    cursor_ = kind;
    if (kind == CursorKind::custom && custom_cursor_)
        setCursor(*custom_cursor_);
    else if (const auto hand = drawn_hand_cursor(kind))
        setCursor(*hand);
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
    notify_hover(before, now, false);
    notify_hover(now, before, true);
    update_tooltip_owner(now);
    schedule_frame();
}

// Tells the elements on `paths` that are not on `unchanged` that their hover is now `hovered`.
void WindowImpl::notify_hover(const std::vector<ElementPath>& paths,
                              const std::vector<ElementPath>& unchanged, bool hovered) {
    for (const auto& path : paths)
        if (std::find(unchanged.begin(), unchanged.end(), path) == unchanged.end())
            if (Element* e = element_at(*frame_, path); e && e->hover) e->hover(hovered, owner_);
}

// The innermost hovered element with a tooltip owns it; a new owner starts the delay again.
void WindowImpl::update_tooltip_owner(const std::vector<ElementPath>& hovered) {
    std::optional<ElementPath> owner;
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it)
        if (Element* e = element_at(*frame_, *it); e && e->tooltip) {
            owner = *it;
            break;
        }
    if (owner == tooltip_owner_) return;
    tooltip_owner_ = owner;
    tooltip_open_ = false;
    tooltip_timer_.cancel();
    if (owner)
        tooltip_timer_ = timer_once(kTooltipDelayMs, [this] {
            tooltip_open_ = true;
            schedule_frame();
        });
}

void WindowImpl::set_focus(std::optional<FocusHandle> handle) {
    if (owner_.focused_ == handle) return;
    const auto before = std::exchange(owner_.focused_, handle);
    focus_observers_.notify([&](const FocusObserver& o) {
        if (before && o.target == *before) o.observer(false, owner_);
        if (handle && o.target == *handle) o.observer(true, owner_);
    });
    schedule_frame();
}

// ---------------------------------------------------------------- the input method

void WindowImpl::handle_input_method(QInputMethodEvent* event) {
    auto handler = text_input_;
    if (!handler) {
        event->ignore();
        return;
    }
    const bool marked = handler->marked_range().has_value();
    std::optional<Utf16Range> range = replacement_range(*event, *handler);
    if (!event->commitString().isEmpty() || (event->preeditString().isEmpty() && marked)) {
        handler->replace_text_in_range(range, to_u16(event->commitString()));
        range.reset();
    }
    if (!event->preeditString().isEmpty())
        handler->replace_and_mark_text_in_range(range, to_u16(event->preeditString()),
                                                preedit_caret(*event));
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

} // namespace brivanta::ui
