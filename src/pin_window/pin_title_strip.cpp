/*
 * Draws a pin's title into a layered window of its own and keeps that window beside the pin.
 * update_pin_title_strip takes each new style: it creates the window when needed, has it rendered,
 * and remembers the style as applied or failed so that an unchanged one is not drawn again.
 * Rendering stores the side, the gap and a live mark as properties of the strip window, and
 * follow_pin_title_strip reads them back when the pin moves, without needing the style. Before an
 * existing strip window is changed, strip_of_pin checks that it is still there and still belongs
 * to the pin.
 */
#include "pin_window/pin_title_strip.hpp"

#include <unistd.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include "grab/remote_display.hpp"
#include "pin_window/pin_bounds.hpp"
#include "image/rounded_label.hpp"
#include "pin_window/pin_title.hpp"
#include "platform/layered_window.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {
namespace {

using core::Error;
using platform::NativeWindow;

void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// A window of the strip class, made by this thread and owned by the pin.
bool strip_of_pin(NativeWindow strip, NativeWindow pin) {
    // The window system is asked each time, because the window can be gone, or its id reused,
    // while a PinTitleStrip still names it. A failed read counts as no.
    if (strip == 0) return false;
    auto facts = platform::read_layered_window(strip);
    return facts && facts->exists && facts->own && facts->owner == pin && facts->class_name == kPinTitleClass;
}

QFont title_font(std::int32_t pixel_size) {
    QFont font;
    // The design's face first, then the CJK face the program ships with on Linux.
    font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixel_size);
    font.setWeight(QFont::Normal);
    return font;
}

QColor opaque(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (rgb & 0xFFFFFF))); }

struct DrawnLabel {
    PinTitleMetrics metrics;
    std::vector<std::uint8_t> pixels;
};

DrawnLabel draw_label(const PinTitleStyle& style) {
    const QFont font = title_font(pin_title_font_px(style.scale));
    const QFontMetricsF measure(font);
    const QString text = QString::fromStdString(style.text);
    const PinTitleMetrics m = pin_title_metrics(style.scale, measure.horizontalAdvance(text), measure.height());
    QImage image(m.width, m.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque(style.background));
    {
        // The painter has a scope of its own so that drawing is finished before the pixels are
        // read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(opaque(style.text_color));
        // Text wider than its area is shortened with an ellipsis at the right.
        const QString shown = measure.elidedText(text, Qt::ElideRight, m.text_width);
        painter.drawText(QRectF(m.padding_x, m.padding_y, m.text_width, m.text_height),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    DrawnLabel label{m, {}};
    // Four bytes a pixel with no padding between rows: a label of 74 × 24 takes 7104 bytes.
    // Copying row by row keeps this independent of the image's own line length.
    label.pixels.resize(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height) * 4);
    for (std::int32_t y = 0; y < m.height; ++y) {
        const auto* row = image.constScanLine(y);
        std::copy(row, row + static_cast<std::size_t>(m.width) * 4, label.pixels.begin() + static_cast<std::ptrdiff_t>(y) * m.width * 4);
    }
    image::round_layered_label(label.pixels, m.width, m.height, m.radius, m.border_width, style.border_color);
    return label;
}

// The label's constant alpha is applied to its pixels: X11 has no per-window constant alpha for
// pixels that carry their own.
void apply_constant_alpha(std::vector<std::uint8_t>& pixels, std::uint8_t alpha) {
    if (alpha == 255) return;
    // All four bytes are scaled, alpha included, because the pixels are premultiplied; adding 127
    // rounds to the nearest value. With alpha 128 a byte of 200 becomes 25727 / 255 = 100.
    for (auto& byte : pixels) byte = static_cast<std::uint8_t>((byte * alpha + 127) / 255);
}

core::Result<void> create_strip(PinTitleStrip& strip, NativeWindow pin) {
    BRIVANTA_TRY(auto window, platform::create_layered_window(kPinTitleClass, pin));
    // The strip does not hold the new window yet, so on failure it is destroyed here; otherwise
    // nothing would refer to it any more.
    if (auto excluded = grab::set_window_capture_exclusion(window, 0); !excluded) {
        (void)platform::destroy_layered_window(window);
        return excluded.error();
    }
    strip.pin = pin;
    strip.strip = window;
    strip.created = true;
    return core::ok();
}

} // namespace

bool pin_visible_for_title(NativeWindow pin) {
    auto facts = platform::read_anchor_window(pin);
    return facts && *facts && (*facts)->viewable;
}

std::uint8_t pin_window_alpha(NativeWindow window) {
    auto facts = platform::read_anchor_window(window);
    return facts && *facts ? (*facts)->opacity : 255;
}

std::optional<core::Point<std::int32_t>> place_pin_title_strip(NativeWindow pin, NativeWindow strip, std::int32_t width,
                                                               std::int32_t height) {
    auto facts = platform::read_anchor_window(pin);
    if (!facts || !*facts) return std::nullopt;
    const platform::PhysicalRect rect = (*facts)->rect;
    auto& system = platform::window_system();
    // Side and gap come from the strip's own properties, so following the pin needs no style. A
    // missing property reads as 0, which means below and without a gap.
    const auto side = static_cast<std::uint8_t>(system.get_window_property(strip, kPinTitleSideProperty).value_or(0));
    const auto gap = static_cast<std::int32_t>(system.get_window_property(strip, kPinTitleGapProperty).value_or(0));
    // The pin's centre picks the work area: a pin at x 100 that is 300 wide is looked up at x 250.
    platform::PhysicalRect work = work_area_at(rect.x + rect.width / 2, rect.y + rect.height / 2);
    work.width = std::max(work.width, 1);
    work.height = std::max(work.height, 1);
    return title_strip_position(rect, work, side, std::max(gap, 0), width, height);
}

core::Result<void> render_pin_title_strip(PinTitleStrip& strip, const PinTitleStyle& style) {
    if (!strip_of_pin(strip.strip, strip.pin)) return Error::internal("标题条窗口已失效");
    DrawnLabel label = draw_label(style);
    apply_constant_alpha(label.pixels, style.alpha);
    auto& system = platform::window_system();
    // Side and gap must be stored before place_pin_title_strip is called, since it reads them back
    // from the window.
    BRIVANTA_TRY_VOID(system.set_window_property(strip.strip, kPinTitleSideProperty, style.side));
    BRIVANTA_TRY_VOID(system.set_window_property(strip.strip, kPinTitleGapProperty,
                                                 static_cast<std::uint64_t>(label.metrics.gap)));
    const auto at = place_pin_title_strip(strip.pin, strip.strip, label.metrics.width, label.metrics.height);
    if (!at) return Error::internal("贴图窗口位置不可读");
    BRIVANTA_TRY_VOID(platform::upload_layered_window(
        strip.strip, {at->x, at->y, label.metrics.width, label.metrics.height}, label.pixels));
    // The live mark comes after the upload, so follow_pin_title_strip does not show a strip whose
    // first drawing failed.
    BRIVANTA_TRY_VOID(system.set_window_property(strip.strip, kPinTitleLiveProperty, 1));
    // For a pin that is not visible, a hidden strip counts as success; being live, it appears when
    // follow_pin_title_strip next finds the pin visible.
    if (pin_visible_for_title(strip.pin)) return platform::show_layered_window_above(strip.strip, strip.pin);
    return platform::hide_layered_window(strip.strip);
}

void update_pin_title_strip(PinTitleStrip& strip, NativeWindow pin, const std::optional<PinTitleStyle>& style) {
    if (!style) {
        if (strip.applied) {
            if (strip.created) hide_pin_title_strip(strip);
            strip.applied.reset();
        }
        return;
    }
    // A failed style is skipped until another one has succeeded, which keeps a lasting error from
    // being retried and written out on every call.
    if (strip.applied == style || strip.failed == style) return;
    auto shown = [&]() -> core::Result<void> {
        // A strip made for another pin, or one whose window is gone, is replaced. The old window
        // is destroyed only if it still belongs to the pin it was made for.
        if (strip.created && (strip.pin != pin || !strip_of_pin(strip.strip, pin))) {
            if (strip_of_pin(strip.strip, strip.pin)) (void)platform::destroy_layered_window(strip.strip);
            strip.created = false;
            strip.strip = 0;
        }
        if (!strip.created) BRIVANTA_TRY_VOID(create_strip(strip, pin));
        return render_pin_title_strip(strip, *style);
    }();
    if (shown) {
        strip.applied = style;
        strip.failed.reset();
        return;
    }
    write_stderr_line("贴图标题条：" + shown.error().message().zh);
    if (strip.created) hide_pin_title_strip(strip);
    strip.applied.reset();
    strip.failed = style;
}

void follow_pin_title_strip(const PinTitleStrip& strip) {
    if (!strip.created || !strip_of_pin(strip.strip, strip.pin)) return;
    if (platform::window_system().get_window_property(strip.strip, kPinTitleLiveProperty).value_or(0) == 0) return;
    auto facts = platform::read_layered_window(strip.strip);
    if (!facts) return;
    // The live mark stays while the pin is hidden, so the strip can come back with it.
    if (!pin_visible_for_title(strip.pin)) {
        if (facts->mapped) (void)platform::hide_layered_window(strip.strip);
        return;
    }
    const auto at = place_pin_title_strip(strip.pin, strip.strip, facts->rect.width, facts->rect.height);
    if (!at) return;
    // The move comes before the showing, so the strip does not first appear at its old place.
    if (facts->rect.x != at->x || facts->rect.y != at->y) (void)platform::move_layered_window(strip.strip, at->x, at->y);
    if (!facts->mapped) (void)platform::show_layered_window_above(strip.strip, strip.pin);
}

void hide_pin_title_strip(const PinTitleStrip& strip) {
    if (!strip_of_pin(strip.strip, strip.pin)) return;
    // Without the mark the strip is not shown again when the pin moves.
    (void)platform::window_system().remove_window_property(strip.strip, kPinTitleLiveProperty);
    (void)platform::hide_layered_window(strip.strip);
}

void destroy_pin_title_strip(PinTitleStrip& strip) {
    if (strip.created && strip_of_pin(strip.strip, strip.pin)) (void)platform::destroy_layered_window(strip.strip);
    // The reset also forgets the failed style, so it may be tried again.
    strip = PinTitleStrip{};
}

} // namespace brivanta::pin_window
