/*
 * Draws tip and notice bubbles into pixel buffers and runs the layered windows that show them.
 * Rendering measures the text first, lets the layout functions size the bubble, then paints and
 * finally rounds the corners. show_tip_bubble checks the window, then either moves it or renders
 * and uploads; the TipBubble remembers the content, place and size last shown, which decides
 * between the two and also serves the hit test. A clickable bubble has a second, input window that
 * must follow each move, show and hide.
 */
#include "recording_window/tip_bubble.hpp"

#include <algorithm>
#include <cmath>

#include "image/rounded_label.hpp"
#include "platform/layered_window.hpp"
#include "text/canvas.hpp"
#include "text/font.hpp"
#include "text/lines.hpp"
#include "text/painter.hpp"

namespace brivanta::recording_window {
namespace {

// Windows are created with this class name and check_tip_bubble compares against it, so both must
// use the same constant.
constexpr std::string_view kBubbleClass = "Lumetra.Recording.Bubble";

image::BgraColour opaque(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
            static_cast<std::uint8_t>((rgb >> 16) & 0xFF), 255};
}

// Rounded up, so that a box of this width is not a fraction of a pixel too narrow for its text and
// needlessly cut with "…".
std::int32_t measured(const text::Font& font, std::string_view text) {
    return static_cast<std::int32_t>(std::ceil(font.advance(text)));
}

void draw_part(text::GlyphCanvas& canvas, const text::Font& font, std::string_view text, std::uint32_t colour,
               float x, float y, std::int32_t width, std::int32_t line_height,
               text::BoxLines cut = text::BoxLines::one_line_elided) {
    text::TextPainter painter(canvas, opaque(colour));
    painter.draw_text_box(font, text, {{x, y}, static_cast<float>(width), static_cast<float>(line_height), cut});
}

core::Result<text::GlyphCanvas> filled_canvas(std::int32_t width, std::int32_t height, std::uint32_t background) {
    auto canvas = text::GlyphCanvas::create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                            text::CanvasFormat::screen);
    if (!canvas) return core::Error::unavailable({"分层浮层位图像素不可用", "The bubble's pixels are not available"});
    canvas->fill(opaque(background));
    return std::move(*canvas);
}

// Gives 0 when there are no lines.
std::int32_t widest_line(const std::vector<text::WrappedLine>& lines) {
    float widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.width);
    return static_cast<std::int32_t>(std::ceil(widest));
}

// Blends `rgb` over the pixel with coverage `alpha` (0–1); the pixel stays opaque.
void blend(BubblePixels& out, std::int32_t x, std::int32_t y, std::uint32_t rgb, double alpha) {
    // Pixels outside the bubble are dropped here, so callers may draw shapes that reach past the
    // edge.
    if (x < 0 || y < 0 || x >= out.width || y >= out.height || alpha <= 0) return;
    std::uint8_t* p = &out.bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4];
    const std::uint8_t ink[3] = {static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((rgb >> 16) & 0xFF)};
    // A channel at 100 blended with ink 200 at alpha 0.25 becomes 75 + 50 = 125. The fourth byte
    // is left alone, which keeps the pixel's opacity.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(p[c] * (1 - alpha) + ink[c] * alpha));
}

// The warning marker: a disc in the accent with an exclamation mark cut out in the background.
void draw_marker(BubblePixels& out, std::int32_t left, std::int32_t top, std::int32_t diameter, std::uint32_t accent,
                 std::uint32_t background) {
    const double radius = diameter / 2.0;
    for (std::int32_t y = 0; y < diameter; ++y)
        for (std::int32_t x = 0; x < diameter; ++x) {
            // Measured from the pixel's centre to the disc's. Coverage falls from 1 to 0 between
            // half a pixel inside the radius and half a pixel outside it, which smooths the edge;
            // exactly on the radius it is 0.5.
            const double distance = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
            blend(out, left + x, top + y, accent, std::clamp(radius - distance + 0.5, 0.0, 1.0));
        }
    // The mark scales with the disc. For a diameter of 14 the stroke is 2 wide and starts 6 from
    // the left; the bar takes rows 2 to 7 and the dot rows 9 and 10. The minimum of 1 keeps the
    // mark visible on very small discs.
    const std::int32_t stroke = std::max(diameter / 7, 1);
    const std::int32_t x0 = left + (diameter - stroke) / 2;
    for (std::int32_t y = top + diameter / 5; y < top + diameter * 3 / 5; ++y)
        for (std::int32_t x = x0; x < x0 + stroke; ++x) blend(out, x, y, background, 1);
    for (std::int32_t y = top + diameter * 7 / 10; y < top + diameter * 7 / 10 + stroke; ++y)
        for (std::int32_t x = x0; x < x0 + stroke; ++x) blend(out, x, y, background, 1);
}

// Wraps the text before the layout is made, because the bubble's height depends on the number of
// lines and its width on the widest one. The "×" is measured even earlier, since the wrap width
// takes its width as an input.
core::Result<BubblePixels> render_notice(const BubbleContent& content, const BubbleMetrics& m, const text::Font& font,
                                         std::int32_t line_height) {
    const BubblePalette palette = bubble_palette(content.light);
    const std::uint32_t background = notice_background(content.kind, content.light);
    constexpr std::string_view kClose = "×";
    const std::int32_t close_width = measured(font, kClose);
    const auto lines = text::wrap_text(
        content.text, font, static_cast<float>(notice_wrap_width(m, content.kind, content.max_width, close_width)));
    // Empty text still gets the height of one line.
    const auto count = static_cast<std::int32_t>(std::max<std::size_t>(lines.size(), 1));
    const NoticeLayout layout = layout_notice(m, content.kind, content.max_width, close_width, widest_line(lines),
                                              count * line_height, line_height);
    BRIVANTA_TRY(auto canvas, filled_canvas(layout.width, layout.height, background));
    {
        text::TextPainter painter(canvas, opaque(palette.text));
        // The painter wraps the text a second time. The height came from the lines counted above,
        // so this width and font have to break the text at the same places, or lines would be lost
        // or space left over.
        painter.draw_text_box(font, content.text,
                              {{static_cast<float>(m.margin_x + layout.marker_room), static_cast<float>(m.margin_y)},
                               static_cast<float>(layout.wrap_width), static_cast<float>(line_height),
                               text::BoxLines::wrapped});
    }
    // A persistent notice stays until it is clicked away: its "×" says so, right-aligned on the
    // first line in the secondary colour.
    if (layout.close_room > 0)
        draw_part(canvas, font, kClose, palette.secondary, static_cast<float>(layout.width - m.margin_x - close_width),
                  static_cast<float>(m.margin_y), close_width, line_height);
    // The marker is blended into the exported pixels, not the canvas, so it has to come after the
    // text has been painted and copied out.
    BubblePixels out{layout.width, layout.height, canvas.to_image().pixels};
    if (const auto accent = notice_accent(content.kind, content.light))
        draw_marker(out, m.margin_x, m.margin_y + line_height / 2 - m.marker / 2, m.marker, *accent, background);
    return out;
}

}  // namespace

// Chooses one of three layouts: a notice for kinds other than tip, two lines when a tip contains a
// line feed, otherwise one line with an optional second part. Each branch leaves an unrounded,
// opaque rectangle in `out`.
core::Result<BubblePixels> render_tip_bubble(const BubbleContent& content) {
    const BubbleMetrics m = bubble_metrics(content.scale);
    const BubblePalette palette = bubble_palette(content.light);
    text::FontSpec spec;
    spec.family = content.monospace ? "Consolas" : std::string(text::kDefaultFontFamily);
    spec.fallback = text::FontFallback::cjk_and_emoji;
    // A tiny scale could round the font size down to 0; the font is asked for at least one pixel.
    spec.pixel_size = std::max(m.font_px, 1);
    const text::Font font(spec);
    const auto line_height = static_cast<std::int32_t>(std::ceil(font.height()));
    const auto left = static_cast<float>(m.margin_x);
    const auto top = static_cast<float>(m.margin_y);
    const std::string_view text = content.text;
    BubblePixels out;
    if (content.kind != BubbleKind::tip) {
        BRIVANTA_TRY(out, render_notice(content, m, font, line_height));
    } else if (const auto feed = text.find('\n'); feed != std::string_view::npos) {
        // The second line (a note, a path) is cut in the middle so both its ends stay readable.
        const std::string_view first = text.substr(0, feed), second = text.substr(feed + 1);
        const TwoLineLayout layout = layout_two_line_tip(m, measured(font, first), measured(font, second), line_height);
        BRIVANTA_TRY(auto canvas, filled_canvas(layout.width, layout.height, palette.background));
        draw_part(canvas, font, first, palette.text, left, top, layout.text_width, line_height);
        draw_part(canvas, font, second, palette.secondary, left, top + static_cast<float>(line_height + m.line_spacing),
                  layout.text_width, line_height, text::BoxLines::one_line_elided_middle);
        out = {layout.width, layout.height, canvas.to_image().pixels};
    } else {
        const TipParts parts = split_tip_text(text);
        const TipLayout layout =
            layout_one_line_tip(m, measured(font, parts.first),
                                parts.second ? std::optional(measured(font, *parts.second)) : std::nullopt, line_height);
        BRIVANTA_TRY(auto canvas, filled_canvas(layout.width, layout.height, palette.background));
        draw_part(canvas, font, parts.first, palette.text, left, top, layout.first_width, line_height);
        // The second part starts where the first part's column ends plus the gap. The widths come
        // from the layout, not the raw measurements, so a shortened part is drawn in the space it
        // was given.
        if (parts.second)
            draw_part(canvas, font, *parts.second, palette.secondary, left + static_cast<float>(layout.first_width + m.gap),
                      top, layout.second_width, line_height);
        out = {layout.width, layout.height, canvas.to_image().pixels};
    }
    // Comes last because it works on finished pixels: painting afterwards would cover the border
    // and fill the cut corners again.
    image::round_layered_label(out.bgra, out.width, out.height, m.radius, m.border, palette.border);
    return out;
}

// The right and bottom edges are exclusive: a bubble at x = 100 with width 50 is hit from 100 to
// 149. A hidden bubble is not hit, although its old place is still stored.
bool tip_bubble_hovered(const TipBubble& bubble, std::optional<core::Point<std::int32_t>> pointer) {
    return bubble.visible && pointer && pointer->x >= bubble.x && pointer->x < bubble.x + bubble.width &&
           pointer->y >= bubble.y && pointer->y < bubble.y + bubble.height;
}

core::Result<TipBubble> create_tip_bubble(platform::NativeWindow owner, bool clickable, grab::RemoteDisplayState capture_state) {
    BRIVANTA_TRY(const auto window, platform::create_layered_window(kBubbleClass, owner));
    TipBubble bubble;
    // Owner and window are stored before the steps that can fail, because destroy_tip_bubble needs
    // both to recognise and remove the window.
    bubble.owner = owner;
    bubble.window = window;
    // Like the bar, never part of what we record; in the remote-compatible mode a remote viewer's
    // capture must see it, and so does ours.
    if (auto excluded = grab::set_window_capture_exclusion(window, capture_state); !excluded) {
        destroy_tip_bubble(bubble);
        return excluded.error();
    }
    if (clickable) {
        // A placeholder area; cover_clicks sets the real one when the bubble is first shown.
        auto clicks = platform::PointerCatcher::create({0, 0, 1, 1}, platform::CatcherCursor::hand);
        if (!clicks) {
            destroy_tip_bubble(bubble);
            return clicks.error();
        }
        bubble.clicks = std::move(*clicks);
    }
    return bubble;
}

// Also usable when the window is already gone: the hide call is then skipped, but the input window
// is still hidden and the state cleared. As `visible` is now false, the next show renders again
// even for the same content.
void hide_tip_bubble(TipBubble& bubble) {
    if (bubble.visible && detail::check_tip_bubble(bubble)) (void)platform::hide_layered_window(bubble.window);
    if (bubble.clicks) (void)bubble.clicks->set_shown(false);
    bubble.visible = false;
}

bool tip_bubble_dismissed(TipBubble& bubble) {
    if (!bubble.clicks) return false;
    bool dismissed = false;
    // Hiding the bubble makes the hit test fail for the remaining events of this poll, so one
    // batch dismisses it at most once.
    for (const auto& event : bubble.clicks->poll())
        if (event.kind == platform::CaughtPointer::Kind::release && event.left && tip_bubble_hovered(bubble, event.at)) {
            hide_tip_bubble(bubble);
            dismissed = true;
        }
    return dismissed;
}

// The window is destroyed only if it still proves to be ours, while the remembered capture setting
// is dropped for any nonzero handle. The reset at the end also releases the input window and makes
// a second call harmless.
void destroy_tip_bubble(TipBubble& bubble) {
    if (bubble.window != 0 && detail::check_tip_bubble(bubble)) (void)platform::destroy_layered_window(bubble.window);
    if (bubble.window != 0) grab::forget_window_capture_affinity(bubble.window);
    bubble = TipBubble{};
}

namespace detail {

// A clickable bubble's input window over exactly where the bubble now shows, on top.
core::Result<void> cover_clicks(TipBubble& bubble) {
    // A tooltip has no input window and nothing to cover.
    if (!bubble.clicks) return core::ok();
    BRIVANTA_TRY_VOID(bubble.clicks->set_area(
        {bubble.x, bubble.y, static_cast<std::uint32_t>(bubble.width), static_cast<std::uint32_t>(bubble.height)}));
    return bubble.clicks->set_shown(true);
}

// A handle alone proves little, as the system may give a closed window's number to a new one.
// Existence, ownership by this process, the owner window and the class must all match before the
// handle is used.
core::Result<void> check_tip_bubble(const TipBubble& bubble) {
    auto facts = platform::read_layered_window(bubble.window);
    if (bubble.window == 0 || !facts || !facts->exists || !facts->own || facts->owner != bubble.owner ||
        facts->class_name != kBubbleClass)
        return core::Error::unavailable({"录屏提示窗口已失效", "The recording tip window is gone"});
    return core::ok();
}

core::Result<void> move_tip_bubble(TipBubble& bubble, core::Point<std::int32_t> at) {
    if (at.x == bubble.x && at.y == bubble.y) return core::ok();
    BRIVANTA_TRY_VOID(platform::move_layered_window(bubble.window, at.x, at.y));
    // Stored after the move succeeded and before cover_clicks, which reads the new place from the
    // bubble.
    bubble.x = at.x;
    bubble.y = at.y;
    return cover_clicks(bubble);
}

core::Result<void> upload_tip_bubble(TipBubble& bubble, const BubbleContent& content, BubblePixels pixels,
                                     core::Point<std::int32_t> at) {
    BRIVANTA_TRY_VOID(platform::upload_layered_window(bubble.window, {at.x, at.y, pixels.width, pixels.height},
                                                      pixels.bgra));
    // Shown after the upload, so that the window first appears with its pixels in place.
    if (!bubble.visible) BRIVANTA_TRY_VOID(platform::show_layered_window_above(bubble.window, bubble.owner));
    // Updated after upload and show have succeeded. If either fails, `shown` keeps the earlier
    // content, and a later request for the new content is rendered again instead of being taken as
    // already on screen.
    bubble.shown = content;
    bubble.width = pixels.width;
    bubble.height = pixels.height;
    bubble.x = at.x;
    bubble.y = at.y;
    bubble.visible = true;
    return cover_clicks(bubble);
}

}  // namespace detail
}  // namespace brivanta::recording_window
