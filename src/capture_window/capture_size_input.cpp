/*
 * Turns the typed X, Y, W and H into a rectangle of canvas pixels and asks the capture window to
 * take it. Parsing and validation keep no state and return the first problem found as an error.
 * The apply step calls the window only with a rectangle that passed, and keeps the outcome as its
 * status.
 */
#include "capture_window/capture_size_input.hpp"

#include <charconv>

#include "core/checked_math.hpp"

namespace brivanta::capture_window {

namespace {

core::Error refusal(const std::string& zh, const std::string& en) { return core::Error::bad_input({zh, en}); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::int64_t> parse_size_field(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    // `from_chars` reads a minus but no plus, so the plus is dropped here. After a plus, a minus
    // is not skipped, so "+-5" fails the digit check.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    const std::string_view digits = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" stops short of the end and a number beyond 64 bits sets the error; both are refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

core::Result<PixelRect> validate_size_input(const std::array<std::string, 4>& fields,
                                            const std::array<bool, 4>& composing, const core::DesktopRect& desktop) {
    // Checked before parsing, so a half-entered candidate is not reported as a bad integer.
    for (const bool pending : composing)
        if (pending) return refusal("请先完成输入法候选，再应用尺寸", "Confirm the IME candidate before applying");
    if (desktop.width == 0 || desktop.height == 0)
        return refusal("桌面范围已失效，请重新截图", "Desktop bounds changed; capture again");
    static constexpr const char* kLetters[4] = {"X", "Y", "W", "H"};
    std::int64_t values[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = parse_size_field(fields[i]);
        if (!value) return refusal(std::string(kLetters[i]) + " 必须是整数", std::string(kLetters[i]) + " must be an integer");
        values[i] = *value;
    }
    if (values[2] < 1 || values[3] < 1) return refusal("宽和高必须大于 0", "Width and height must be greater than 0");
    const auto outside = [] {
        return refusal("选区超出桌面范围，请调整坐标或尺寸", "Selection exceeds desktop bounds; adjust X/Y/W/H");
    };
    // With the desktop's origin at -1920, a typed -1900 becomes canvas 20. The subtraction is
    // checked because a typed value can lie at the edge of the 64-bit range.
    const auto canvas_x = core::checked_sub<std::int64_t>(values[0], desktop.x);
    const auto canvas_y = core::checked_sub<std::int64_t>(values[1], desktop.y);
    if (!canvas_x || !canvas_y) return outside();
    const std::int64_t x = *canvas_x, y = *canvas_y;
    constexpr std::int64_t kMax = 4'294'967'295;
    // Keeps the casts below from wrapping: 4294967296 would become 0.
    for (const std::int64_t v : {x, y, values[2], values[3]})
        if (v < 0 || v > kMax) return outside();
    const PixelRect rect{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                         static_cast<std::uint32_t>(values[2]), static_cast<std::uint32_t>(values[3])};
    if (!core::fits_within(rect, desktop.width, desktop.height)) return outside();
    return rect;
}

void CaptureSizeInput::apply(const AskWindow& ask_window) {
    if (closed_) return;
    const auto rect = validate_size_input(fields, composing, snapshot_.desktop);
    if (!rect) {
        status_ = rect.error().message();
        return;
    }
    // No answer means the window is gone. A message inside the answer leaves the panel open; an
    // empty one clears the status and closes it.
    const auto answer = ask_window(snapshot_, *rect);
    if (!answer) {
        status_ = core::BilingualText{"截图窗口已关闭", "Capture window closed"};
        return;
    }
    status_ = *answer;
    if (!*answer) closed_ = true;
}

}  // namespace brivanta::capture_window
