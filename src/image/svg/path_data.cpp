/*
 * Replays SVG path data and point lists as cairo path calls, reducing every command to moves,
 * lines, cubic curves, arcs and closes. A forward-only reader splits the text into commands,
 * numbers and flags; the path loop keeps the current point, the subpath start and the last control
 * point that later commands depend on. Parsing ends at the first thing it cannot read: what was
 * appended before stays in cairo's path, and the returned count covers just that part.
 */
#include "image/svg/path_data.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

#include "image/svg/cairo_library.hpp"

namespace brivanta::image {
namespace {

// A cursor over text it does not own, so the caller's buffer must outlive it. A failed read skips
// separators at most, leaving the offending character in place.
class Numbers {
public:
    explicit Numbers(std::string_view text) : text_(text) {}

    void skip_separators() {
        while (at_ < text_.size() && (text_[at_] == ',' || text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\f'))
            ++at_;
    }
    bool at_end() {
        skip_separators();
        return at_ >= text_.size();
    }
    bool next_is_number() {
        skip_separators();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    std::optional<char> command() {
        skip_separators();
        if (at_ >= text_.size()) return std::nullopt;
        return text_[at_++];
    }
    // Measures the token by hand before strtod sees it, because path data may run numbers
    // together: "1.5.5" reads as 1.5 then .5, and "10-5" as 10 then -5.
    std::optional<double> number() {
        if (!next_is_number()) return std::nullopt;
        std::size_t end = at_;
        if (text_[end] == '-' || text_[end] == '+') ++end;
        bool dot = false;
        while (end < text_.size() && ((text_[end] >= '0' && text_[end] <= '9') || (text_[end] == '.' && !dot))) {
            dot = dot || text_[end] == '.';
            ++end;
        }
        // The exponent joins the token only when a digit follows it; otherwise the "e" stays
        // unread.
        if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
            std::size_t exponent = end + 1;
            if (exponent < text_.size() && (text_[exponent] == '-' || text_[exponent] == '+')) ++exponent;
            if (exponent < text_.size() && text_[exponent] >= '0' && text_[exponent] <= '9') {
                end = exponent;
                while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
            }
        }
        const std::string token(text_.substr(at_, end - at_));
        char* parsed_end = nullptr;
        const double value = std::strtod(token.c_str(), &parsed_end);
        // A lone sign or dot parses to nothing and "1e999" overflows to infinity; both count as no
        // number, which keeps non-finite coordinates away from cairo.
        if (parsed_end == token.c_str() || !std::isfinite(value)) return std::nullopt;
        at_ = end;
        return value;
    }
    // Takes exactly one character, since arc flags may touch what follows: "0110" is flag 0, flag
    // 1, then the number 10.
    std::optional<bool> flag() {
        skip_separators();
        if (at_ >= text_.size() || (text_[at_] != '0' && text_[at_] != '1')) return std::nullopt;
        return text_[at_++] == '1';
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The SVG arc from the current point to (x, y), through its centre parametrisation.
void append_arc(cairo_t* cr, double x0, double y0, double rx, double ry, double angle, bool large, bool sweep,
                double x, double y) {
    if (x0 == x && y0 == y) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        cairo_api().cairo_line_to(cr, x, y);
        return;
    }
    const double phi = angle * std::numbers::pi / 180.0;
    const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
    // Half the chord, turned by -phi so that the ellipse's axes line up with x and y.
    const double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
    const double x1 = cos_phi * dx + sin_phi * dy, y1 = -sin_phi * dx + cos_phi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Above 1 the ellipse is too small to reach both ends, so it grows until it just fits. From
    // (0,0) to (10,0) with radii 1, lambda is 25 and both radii become 5.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After such scaling the numerator should be 0, but rounding can leave it slightly negative;
    // the max keeps sqrt from returning NaN.
    double factor = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator / denominator));
    // Two ellipses of this size pass through both ends; the sign picks the centre that matches the
    // flags.
    if (large == sweep) factor = -factor;
    const double cx1 = factor * rx * y1 / ry, cy1 = -factor * ry * x1 / rx;
    const double cx = cos_phi * cx1 - sin_phi * cy1 + (x0 + x) / 2;
    const double cy = sin_phi * cx1 + cos_phi * cy1 + (y0 + y) / 2;
    const double start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double end = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    // atan2 stays within -π to π, so a full turn is added or removed to make the end lie in the
    // sweep direction. A half circle from (0,0) to (10,0) with sweep set starts at π, and its end
    // of 0 becomes 2π.
    if (sweep && end < start) end += 2 * std::numbers::pi;
    if (!sweep && end > start) end -= 2 * std::numbers::pi;
    // Drawing a unit circle under this transform yields the rotated ellipse. Restoring brings back
    // the old transform but keeps the path, which is not part of cairo's saved state.
    cairo_api().cairo_save(cr);
    cairo_api().cairo_translate(cr, cx, cy);
    cairo_api().cairo_rotate(cr, phi);
    cairo_api().cairo_scale(cr, rx, ry);
    if (sweep)
        cairo_api().cairo_arc(cr, 0, 0, 1, start, end);
    else
        cairo_api().cairo_arc_negative(cr, 0, 0, 1, start, end);
    cairo_api().cairo_restore(cr);
}

} // namespace

// Counts each completed command, moves and closes included, and each repetition: "M0 0 L1 1 2 2"
// returns 3.
std::uint64_t append_svg_path_data(cairo_t* cr, std::string_view data) {
    Numbers in(data);
    std::uint64_t segments = 0;
    double x = 0, y = 0, start_x = 0, start_y = 0, control_x = 0, control_y = 0;
    char previous = 0;
    std::optional<char> command = in.command();
    while (command) {
        const char c = *command;
        const bool relative = c >= 'a' && c <= 'z';
        const char upper = relative ? static_cast<char>(c - 'a' + 'A') : c;
        // Relative commands add the current point and absolute ones add 0, so the cases below
        // share one formula.
        const double ox = relative ? x : 0, oy = relative ? y : 0;
        bool ok = true;
        // Once a read fails, ok stays false and the remaining reads are skipped.
        const auto take = [&in, &ok](int count, double* out) {
            for (int i = 0; i < count && ok; ++i) {
                const auto value = in.number();
                if (!value) ok = false;
                else out[i] = *value;
            }
        };
        double v[7] = {};
        switch (upper) {
        case 'M':
            take(2, v);
            if (!ok) return segments;
            x = ox + v[0];
            y = oy + v[1];
            start_x = x;
            start_y = y;
            cairo_api().cairo_move_to(cr, x, y);
            break;
        case 'L': take(2, v); if (ok) { x = ox + v[0]; y = oy + v[1]; cairo_api().cairo_line_to(cr, x, y); } break;
        case 'H': take(1, v); if (ok) { x = ox + v[0]; cairo_api().cairo_line_to(cr, x, y); } break;
        case 'V': take(1, v); if (ok) { y = oy + v[0]; cairo_api().cairo_line_to(cr, x, y); } break;
        case 'C':
        case 'S': {
            double x1 = 0, y1 = 0;
            if (upper == 'C') {
                take(6, v);
                x1 = ox + v[0];
                y1 = oy + v[1];
            } else {
                // Fills from index 2 so the second control point and the end sit where the C form
                // puts them.
                take(4, v + 2);
                const bool smooth = previous == 'C' || previous == 'S';
                // Mirrors the last control point through the current point: with control (10,10)
                // and current point (10,0), the new one is (10,-10). After any other command there
                // is nothing to mirror and the current point serves.
                x1 = smooth ? 2 * x - control_x : x;
                y1 = smooth ? 2 * y - control_y : y;
            }
            if (!ok) break;
            control_x = ox + v[2];
            control_y = oy + v[3];
            x = ox + v[4];
            y = oy + v[5];
            cairo_api().cairo_curve_to(cr, x1, y1, control_x, control_y, x, y);
            break;
        }
        case 'Q':
        case 'T': {
            double qx = 0, qy = 0, ex = 0, ey = 0;
            if (upper == 'Q') {
                take(4, v);
                qx = ox + v[0];
                qy = oy + v[1];
                ex = ox + v[2];
                ey = oy + v[3];
            } else {
                take(2, v);
                const bool smooth = previous == 'Q' || previous == 'T';
                qx = smooth ? 2 * x - control_x : x;
                qy = smooth ? 2 * y - control_y : y;
                ex = ox + v[0];
                ey = oy + v[1];
            }
            if (!ok) break;
            // Cairo has no quadratic curve, so the control point is placed two thirds of the way
            // from each end. From (0,0) through (3,6) to (6,0), the cubic controls are (2,4) and
            // (4,4).
            cairo_api().cairo_curve_to(cr, x + 2.0 / 3.0 * (qx - x), y + 2.0 / 3.0 * (qy - y), ex + 2.0 / 3.0 * (qx - ex),
                           ey + 2.0 / 3.0 * (qy - ey), ex, ey);
            // State changes only after the curve call, which still reads the old x and y. The
            // quadratic control is stored, not the cubic ones, because T mirrors it.
            control_x = qx;
            control_y = qy;
            x = ex;
            y = ey;
            break;
        }
        case 'A': {
            take(3, v);
            // The flags sit between the numbers, so the order of reads matters: radii and angle,
            // two flags, then the end point into v[3] and v[4].
            const auto large = ok ? in.flag() : std::nullopt;
            const auto sweep = large ? in.flag() : std::nullopt;
            if (sweep) take(2, v + 3);
            if (!ok || !sweep) return segments;
            const double ex = ox + v[3], ey = oy + v[4];
            append_arc(cr, x, y, v[0], v[1], v[2], *large, *sweep, ex, ey);
            x = ex;
            y = ey;
            break;
        }
        case 'Z':
            cairo_api().cairo_close_path(cr);
            // Closing returns to the subpath's start, from which a following relative command is
            // measured.
            x = start_x;
            y = start_y;
            break;
        default: return segments;
        }
        if (!ok) return segments;
        ++segments;
        previous = upper;
        // Numbers after a command repeat it; after a move they are implicit lines.
        if (upper != 'Z' && in.next_is_number()) {
            // Reuses the letter in its original case without consuming any text, so "m1 2 3 4"
            // moves to (1,2) and draws a line to (4,6).
            command = upper == 'M' ? (relative ? 'l' : 'L') : c;
            if (upper != 'M') previous = upper;
            continue;
        }
        command = in.command();
    }
    return segments;
}

// Returns the number of points used, the first one's move included and the close not.
std::uint64_t append_svg_points(cairo_t* cr, std::string_view points, bool close) {
    Numbers in(points);
    std::uint64_t segments = 0;
    while (true) {
        const auto px = in.number();
        // A coordinate without its partner ends the list, so "0,0 10,0 5" gives two points.
        const auto py = px ? in.number() : std::nullopt;
        if (!py) break;
        if (segments == 0) cairo_api().cairo_move_to(cr, *px, *py);
        else cairo_api().cairo_line_to(cr, *px, *py);
        ++segments;
    }
    if (close && segments > 0) cairo_api().cairo_close_path(cr);
    return segments;
}

} // namespace brivanta::image
