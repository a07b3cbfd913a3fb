// Frames of a window: the view's tree rendered, laid out and painted into the backing store,
// the present properties published after each, and read-backs answered from the painted pixels.

#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/window_system.hpp"
#include "ui/frame_damage.hpp"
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

// A transparent window starts each frame see-through, an opaque one white; without `clear` the
// old pixels stay, for a tree that paints over every one of them anyway.
void start_frame(QPainter& qp, const QRect& area, bool transparent, bool clear) {
    if (clear) {
        qp.setCompositionMode(QPainter::CompositionMode_Source);
        qp.fillRect(area, transparent ? QColor(Qt::transparent) : QColor(Qt::white));
        qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    qp.setRenderHint(QPainter::Antialiasing);
    qp.setRenderHint(QPainter::TextAntialiasing);
}

bool holds(const Bounds& outer, const Bounds& inner) {
    return outer.left() <= inner.left() && outer.top() <= inner.top() &&
           outer.right() >= inner.right() && outer.bottom() >= inner.bottom();
}

// Whether some element paints an opaque image, at full opacity and through no clip that cuts it,
// over the whole of `area`. Whatever is painted before it is then hidden and whatever after it
// lands on the same pixels as over a cleared frame, so the clear can go: for a full-screen pin it
// is a third of a frame's memory traffic (33 MB at 4K). A scaled opaque image stays opaque, and
// its edges outside the area cannot leave a pixel inside it partly covered.
bool covers_opaquely(const Element& e, const Bounds& area, PaintCache& cache) {
    if (e.style.display == Display::none || e.style.opacity < 1) return false;
    if (e.kind == Element::Kind::image && e.image_opacity >= 1 && holds(content_box(e), area) &&
        cache.image_is_opaque(e.image))
        return true;
    if (clips(e) && (!e.style.radii.is_zero() || !holds(e.bounds, area))) return false;
    return std::any_of(e.children.begin(), e.children.end(),
                       [&](const Element& c) { return covers_opaquely(c, area, cache); });
}

void paint_box(Painter& painter, const Element& e, const std::optional<Rgba>& background) {
    const Style& s = e.style;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, s.shadows.size()); ++i)
        painter.paint_shadow(e.bounds, s.radii, s.shadows[i]);
    painter.paint_quad(e.bounds, background, s.radii, s.border_widths, s.border_color);
}

void paint_content(QPainter& qp, Painter& painter, Element& e) {
    switch (e.kind) {
    case Element::Kind::text:
        paint_text(qp, e.text, e.resolved_text, content_box(e), e.text_spans);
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
}

// The top-left corner of a tooltip of `size`: below the pointer, or above it where the window
// ends, and never past the window's right edge.
Point tooltip_origin(Size size, Point mouse, Size viewport) {
    const float x = std::clamp(mouse.x, 0.0f, std::max(0.0f, viewport.width - size.width));
    float y = mouse.y + 20;
    if (y + size.height > viewport.height) y = std::max(0.0f, mouse.y - 8 - size.height);
    return {x, y};
}

ReadbackDone packed_bgra(const QImage& part) {
    // Premultiplied ARGB32 is B, G, R, A in memory on little-endian machines.
    const QImage image = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto row_bytes = static_cast<std::size_t>(image.width()) * 4;
    ReadbackDone done{
        static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), {}};
    done.bgra.resize(row_bytes * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(done.bgra.data() + static_cast<std::size_t>(y) * row_bytes,
                    image.constScanLine(y), row_bytes);
    return done;
}

ReadbackState read_back(QPaintDevice& device, const platform::PhysicalRect& rect) {
    if (device.devType() != QInternal::Image)
        return ReadbackFailed{
            "窗口的后备缓冲不是图像，无法读回 / The window's backing store is not an image"};
    const auto& image = static_cast<QImage&>(device);
    const QRect want(rect.x, rect.y, rect.width, rect.height);
    if (!image.rect().contains(want))
        return ReadbackFailed{"读回区域超出窗口 / The read-back area leaves the window"};
    return packed_bgra(image.copy(want));
}

} // namespace

// A frame is drawn as soon as a frame interval has passed since the last one began: at the next
// turn of the event loop (behind the input already queued) when it has, else by a timer for the
// rest of the interval. Qt's update timer would wait a whole interval from the request, adding it
// to the time from a pointer event to the frame that shows it; the interval still keeps a busy
// window to one frame per interval.
void WindowImpl::schedule_frame() {
    if (frame_scheduled_) return;
    frame_scheduled_ = true;
    const auto since = std::chrono::steady_clock::now() - last_frame_start_;
    if (since >= kFrameInterval) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        return;
    }
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(kFrameInterval - since);
    QTimer::singleShot(rest, Qt::PreciseTimer, this, [this] {
        // A frame drawn meanwhile (a resize's first present) already answered the request.
        if (frame_scheduled_) draw();
    });
}

void WindowImpl::exposeEvent(QExposeEvent*) {
    // What the display kept of the window is not known here: the next frame paints it all.
    whole_frame_ = true;
    if (isExposed()) draw();
}

void WindowImpl::draw() {
    frame_scheduled_ = false;
    if (drawing_) {
        // Asked for from an event loop run inside the frame being drawn (a background result, a
        // timer): what changed meanwhile is drawn by the frame that follows this one.
        frame_after_ = true;
        return;
    }
    if (!isExposed() || !owner_.root_) return;
    drawing_ = true;
    last_frame_start_ = std::chrono::steady_clock::now();
    auto root = build_frame();
    paint_frame(*root);
    frame_ = std::move(root);
    std::erase_if(owner_.element_state_, [](const auto& e) { return !e.second.touched; });
    cache_.end_frame();
    publish_present();
    drawing_ = false;
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    run_next_frame_callbacks();
    if (std::exchange(frame_after_, false)) schedule_frame();
}

std::shared_ptr<Element> WindowImpl::build_frame() {
    // Element state not touched while this frame renders and paints goes after it.
    for (auto& [id, slot] : owner_.element_state_)
        slot.touched = false;
    // Frame registrations (pointer listeners, the IME handler) come from this frame's render and
    // paint steps only.
    pointer_listeners_.clear();
    text_input_.reset();
    auto root = std::make_shared<Element>(owner_.root_->render(owner_));
    WindowLayoutHost host(owner_);
    compute_layout(*root, owner_.viewport_size(), host);
    return root;
}

// Paints the part of the backing store the frame changes (all of it after an expose, a resize
// or a request for a whole frame), answers a pending read-back from its pixels and shows that part.
void WindowImpl::paint_frame(Element& root) {
    const QRect area(QPoint(0, 0), size());
    std::optional<Element> tooltip = placed_tooltip(root);
    const QRegion damage = frame_region(root, tooltip ? &*tooltip : nullptr, area);
    backing_.resize(size());
    backing_.beginPaint(damage);
    QPaintDevice* device = backing_.paintDevice();
    {
        QPainter qp(device);
        qp.setClipRegion(damage);
        // The device's pixels in logical units: at a fractional scale they may reach past `area`.
        const auto ratio = device->devicePixelRatioF();
        const Bounds whole{{0, 0},
                           {static_cast<float>(device->width() / ratio),
                            static_cast<float>(device->height() / ratio)}};
        start_frame(qp, area, format().hasAlpha(), !covers_opaquely(root, whole, cache_));
        // Every element paints, clipped to the damage: canvases and paint hooks register the
        // frame's listeners while they do.
        paint_tree(qp, root, tooltip ? &*tooltip : nullptr);
    }
    capture_readback(device);
    backing_.endPaint();
    if (!damage.isEmpty()) backing_.flush(damage);
    repainted_ = damage;
    painted_tooltip_ = std::move(tooltip);
    painted_pointer_ = owner_.mouse_position_;
    painted_inside_ = pointer_inside_;
    painted_size_ = size();
    painted_ratio_ = device->devicePixelRatioF();
}

// The window's pixels this frame changes against the last painted one, whole pixels, at most a
// few dozen rectangles (a scattered damage is presented as its bounding box).
QRegion WindowImpl::frame_region(const Element& root, const Element* tooltip, const QRect& area) {
    const bool whole = std::exchange(whole_frame_, false) || !frame_ || painted_size_ != size() ||
                       painted_ratio_ != devicePixelRatio();
    if (whole) return QRegion(area);
    const Bounds window{{0, 0}, {static_cast<float>(area.width()), static_cast<float>(area.height())}};
    const auto damage =
        frame_damage({frame_.get(), painted_tooltip_ ? &*painted_tooltip_ : nullptr, painted_pointer_, painted_inside_},
                     {&root, tooltip, owner_.mouse_position_, pointer_inside_}, window);
    QRegion region;
    for (const Bounds& box : damage) {
        const int left = static_cast<int>(std::floor(box.left())), top = static_cast<int>(std::floor(box.top()));
        const int right = static_cast<int>(std::ceil(box.right())), bottom = static_cast<int>(std::ceil(box.bottom()));
        region += QRect(left, top, right - left, bottom - top);
    }
    // The painter clips to one rectangle at memory speed and to several span by span: a region
    // that fills most of its bounding box, or a scattered one, is painted as that box.
    region = region.intersected(area);
    const QRect box = region.boundingRect();
    std::int64_t covered = 0;
    for (const QRect& r : region) covered += std::int64_t{r.width()} * r.height();
    constexpr int kMostRectangles = 32;
    if (region.rectCount() > kMostRectangles || 2 * covered >= std::int64_t{box.width()} * box.height())
        region = QRegion(box);
    return region;
}

void WindowImpl::paint_tree(QPainter& qp, Element& root, Element* tooltip) {
    Painter painter(qp, cache_);
    const HoverGroups groups = hover_groups(root, owner_.mouse_position_, pointer_inside_);
    paint_element(qp, painter, root, root.bounds, groups);
    if (tooltip) paint_element(qp, painter, *tooltip, {{0, 0}, owner_.viewport_size()}, {});
}

void WindowImpl::paint_element(QPainter& qp, Painter& painter, Element& e, const Bounds& clip,
                               const HoverGroups& groups) {
    const Style& s = e.style;
    if (s.display == Display::none) return;
    const bool faded = s.opacity < 1;
    if (faded) {
        qp.save();
        qp.setOpacity(qp.opacity() * static_cast<qreal>(std::max(0.0f, s.opacity)));
    }
    const bool hovered = pointer_inside_ && hovered_at(e, clip, owner_.mouse_position_);
    paint_box(painter, e, painted_background(e, hovered, groups));
    paint_content(qp, painter, e);
    for (auto& hook : e.paint_hooks)
        hook(e.bounds, owner_);
    // The focused element's handler answers the input method until the next frame.
    if (e.text_input && e.focus && owner_.focused_ == e.focus) text_input_ = e.text_input;
    paint_children(qp, painter, e, clip, groups);
    if (faded) qp.restore();
}

void WindowImpl::paint_children(QPainter& qp, Painter& painter, Element& e, const Bounds& clip,
                                const HoverGroups& groups) {
    const auto paint_all = [&] {
        const Bounds inner = child_clip(e, clip);
        for (auto& c : e.children)
            paint_element(qp, painter, c, inner, groups);
    };
    if (e.children.empty()) return;
    if (clips(e))
        painter.with_clip(e.bounds, e.style.radii, paint_all);
    else
        paint_all();
}

// The open tooltip laid out at its place over this frame's tree, or none.
std::optional<Element> WindowImpl::placed_tooltip(Element& root) {
    if (!tooltip_open_ || !tooltip_owner_) return std::nullopt;
    Element* owner = element_at(root, *tooltip_owner_);
    if (!owner || !owner->tooltip) return std::nullopt;
    Element holder = place_tooltip(owner->tooltip(owner_));
    return std::move(holder.children.front());
}

// A holder the size of the window with the tip as its only child, laid out at the tip's place.
Element WindowImpl::place_tooltip(Element tip) {
    tip.style.position = Position::absolute;
    WindowLayoutHost host(owner_);
    const Size viewport = owner_.viewport_size();
    // Laid out alone first, for its size.
    Element holder = div().child(std::move(tip));
    holder.style.width = Length::px(viewport.width);
    holder.style.height = Length::px(viewport.height);
    compute_layout(holder, viewport, host);
    Element& placed = holder.children.front();
    const Point at = tooltip_origin(placed.bounds.size, owner_.mouse_position_, viewport);
    holder.style.padding = {at.y, 0, 0, at.x};
    placed.style.inset_left = at.x;
    placed.style.inset_top = at.y;
    compute_layout(holder, viewport, host);
    return holder;
}

void WindowImpl::publish_present() {
    owner_.present_serial_ = next_present_serial(owner_.present_serial_);
    const auto bounds = owner_.physical_bounds();
    auto& system = platform::window_system();
    const auto native = owner_.native_window();
    // Size first: a reader that sees the new serial then finds the matching size.
    auto size_done = system.set_window_property(native, kPresentSizeProperty,
                                                pack_present_size(bounds.width, bounds.height));
    auto serial_done =
        system.set_window_property(native, kPresentSerialProperty, owner_.present_serial_);
    // A display that refuses a property leaves readers with the previous frame's values; the
    // window itself keeps drawing, so nothing more is done here.
    (void)size_done;
    (void)serial_done;
}

void WindowImpl::capture_readback(QPaintDevice* device) {
    if (!readback_rect_) return;
    readback_ = read_back(*device, *std::exchange(readback_rect_, std::nullopt));
}

void WindowImpl::run_next_frame_callbacks() {
    auto callbacks = std::exchange(next_frame_, {});
    for (auto& callback : callbacks)
        callback(owner_);
}

} // namespace brivanta::ui
