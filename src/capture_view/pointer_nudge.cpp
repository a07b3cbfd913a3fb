#include "capture_view/pointer_nudge.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace brivanta::capture_view {

namespace {

struct NudgeKeyRow {
    std::string_view key;
    NudgeDirection direction;
    std::uint8_t bit;
    std::uint16_t virtual_key;
};

constexpr std::array<NudgeKeyRow, 8> kNudgeKeys{{
    {"left", NudgeDirection::Left, 0x01, 0x25},
    {"up", NudgeDirection::Up, 0x02, 0x26},
    {"right", NudgeDirection::Right, 0x04, 0x27},
    {"down", NudgeDirection::Down, 0x08, 0x28},
    {"a", NudgeDirection::Left, 0x10, 0x41},
    {"w", NudgeDirection::Up, 0x20, 0x57},
    {"d", NudgeDirection::Right, 0x40, 0x44},
    {"s", NudgeDirection::Down, 0x80, 0x53},
}};

const NudgeKeyRow* row_of(std::string_view key) {
    for (const auto& row : kNudgeKeys) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

constexpr std::int64_t kEdgeLimit = std::int64_t{1} << 31;

}  // namespace

NudgeDirection nudge_direction(std::string_view key) {
    const auto* row = row_of(key);
    return row ? row->direction : NudgeDirection::None;
}

bool is_nudge_key(std::string_view key) { return nudge_direction(key) != NudgeDirection::None; }

std::uint8_t nudge_key_bit(std::string_view key) {
    const auto* row = row_of(key);
    return row ? row->bit : 0;
}

std::optional<std::pair<std::string_view, std::uint8_t>> nudge_virtual_key(std::uint16_t virtual_key) {
    for (const auto& row : kNudgeKeys) {
        if (row.virtual_key == virtual_key) return std::pair{row.key, row.bit};
    }
    return std::nullopt;
}

std::optional<core::Point<std::int32_t>> nudge_step(NudgeStepState& state, const NudgeKey& key, bool allowed,
                                                    bool suppressed) {
    const NudgeDirection direction = nudge_direction(key.key);
    if (direction == NudgeDirection::None || suppressed || key.ctrl || key.alt || key.win || key.fn || !allowed) {
        state.reset();
        return std::nullopt;
    }
    std::int32_t step = 1;
    if (key.repeat && state.direction == direction) {
        state.count = static_cast<std::uint8_t>(std::min<int>(state.count + 1, 255));
        step = std::min(state.count / 2, 19) + 1;
    } else {
        state.direction = direction;
        state.count = 0;
    }
    switch (direction) {
        case NudgeDirection::Left: return core::Point<std::int32_t>{-step, 0};
        case NudgeDirection::Right: return core::Point<std::int32_t>{step, 0};
        case NudgeDirection::Up: return core::Point<std::int32_t>{0, -step};
        default: return core::Point<std::int32_t>{0, step};
    }
}

bool nudge_rect_usable(const core::DesktopRect& rect) {
    return rect.width > 0 && rect.height > 0 && std::int64_t{rect.x} + rect.width <= kEdgeLimit &&
           std::int64_t{rect.y} + rect.height <= kEdgeLimit;
}

bool nudge_point_inside(const core::DesktopRect& rect, core::Point<std::int32_t> point) {
    return nudge_rect_usable(rect) && point.x >= rect.x && point.y >= rect.y &&
           std::int64_t{point.x} <= std::int64_t{rect.x} + rect.width - 1 &&
           std::int64_t{point.y} <= std::int64_t{rect.y} + rect.height - 1;
}

std::optional<core::Point<std::int32_t>> nudge_target(const core::DesktopRect& rect, core::Point<std::int32_t> pointer,
                                                      std::int32_t dx, std::int32_t dy) {
    if (!nudge_point_inside(rect, pointer)) return std::nullopt;
    const std::int64_t x = std::int64_t{pointer.x} + dx, y = std::int64_t{pointer.y} + dy;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    if (x < lo || x > hi || y < lo || y > hi) return std::nullopt;
    const std::int64_t right = std::int64_t{rect.x} + rect.width - 1, bottom = std::int64_t{rect.y} + rect.height - 1;
    return core::Point<std::int32_t>{static_cast<std::int32_t>(std::clamp<std::int64_t>(x, rect.x, right)),
                                     static_cast<std::int32_t>(std::clamp<std::int64_t>(y, rect.y, bottom))};
}

bool points_inside_rect(const core::DesktopRect& rect, core::Point<std::int32_t> a, core::Point<std::int32_t> b) {
    return !(a == b) && nudge_point_inside(rect, a) && nudge_point_inside(rect, b);
}

std::uint8_t classify_nudge_move(const core::DesktopRect& rect, core::Point<std::int32_t> before,
                                 core::Point<std::int32_t> after,
                                 std::optional<core::Point<std::int32_t>> expected, bool moved, bool valid) {
    if (!expected || !valid || !nudge_rect_usable(rect)) return 2;
    if (!nudge_point_inside(rect, before) || !nudge_point_inside(rect, after) || !nudge_point_inside(rect, *expected)) return 2;
    if (!(after == before)) return moved ? 0 : 2;
    return before == *expected ? 1 : 2;
}

void nudge_key_released(NudgeViewState& state, const NudgeKey& key, bool still_possible, bool suppressed) {
    const std::uint8_t bit = nudge_key_bit(key.key);
    if (!key.repeat) {
        state.pressed &= static_cast<std::uint8_t>(~bit);
        state.repeat &= static_cast<std::uint8_t>(~bit);
        state.carried &= static_cast<std::uint8_t>(~bit);
    }
    const bool modifier = key.ctrl || key.alt || key.win || key.fn;
    if (!still_possible || suppressed || modifier) state.carried = 0;
    if (!(bit != 0 && !modifier && !key.shift && still_possible && !suppressed)) state.step.reset();
}

}  // namespace brivanta::capture_view
