#include "capture/pointer_nudge.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/key_state.hpp"

namespace brivanta::capture {

namespace {

struct NudgeKeyRow {
    std::string_view key;
    NudgeDirection direction;
    std::uint8_t bit;
    std::uint16_t virtual_key;
    std::uint32_t keysym;  // the X keysym of the key
};

constexpr std::array<NudgeKeyRow, 8> kNudgeKeys{{
    {"left", NudgeDirection::Left, 0x01, 0x25, 0xff51},
    {"up", NudgeDirection::Up, 0x02, 0x26, 0xff52},
    {"right", NudgeDirection::Right, 0x04, 0x27, 0xff53},
    {"down", NudgeDirection::Down, 0x08, 0x28, 0xff54},
    {"a", NudgeDirection::Left, 0x10, 0x41, 0x61},
    {"w", NudgeDirection::Up, 0x20, 0x57, 0x77},
    {"d", NudgeDirection::Right, 0x40, 0x44, 0x64},
    {"s", NudgeDirection::Down, 0x80, 0x53, 0x73},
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

core::Result<std::uint8_t> held_nudge_key_bits() {
    std::array<std::uint32_t, kNudgeKeys.size()> keysyms{};
    for (std::size_t i = 0; i < kNudgeKeys.size(); ++i) keysyms[i] = kNudgeKeys[i].keysym;
    BRIVANTA_TRY(const auto down, platform::keysyms_down(keysyms));
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < kNudgeKeys.size() && i < down.size(); ++i) {
        if (down[i]) bits |= kNudgeKeys[i].bit;
    }
    return bits;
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

namespace {

bool is_shift_virtual_key(std::uint16_t vk) { return vk == 0x10 || vk == 0xA0 || vk == 0xA1; }

}  // namespace

std::optional<core::Point<std::int32_t>> native_nudge_message(NativeNudgeKeys& state, const NativeInputEvent& event,
                                                              bool allowed) {
    const auto vk = static_cast<std::uint16_t>(event.wparam & 0xFFFF);
    const auto& m = event.modifiers;
    const bool modifier = m.control || m.alt || m.platform || m.function;
    const bool key_message = is_key_message(event.message);
    const bool down = event.message == message::kKeyDown || event.message == message::kSysKeyDown;
    const bool repeat = is_key_repeat(event);
    const auto nudge_key = key_message ? nudge_virtual_key(vk) : std::nullopt;
    const auto clear_bit = [&state](std::uint8_t bit) {
        const auto keep = static_cast<std::uint8_t>(~bit);
        state.pressed &= keep;
        state.repeatable &= keep;
    };
    if (nudge_key) {
        const auto [name, bit] = *nudge_key;
        if (down && !repeat) clear_bit(bit);
        if (!down) {
            state.step.reset();
            clear_bit(bit);
            return std::nullopt;
        }
        if (event.message == message::kKeyDown && allowed && !modifier && (!repeat || (state.repeatable & bit) != 0)) {
            const NudgeKey key{name, m.control, m.alt, m.shift, m.platform, m.function, repeat};
            const auto step = nudge_step(state.step, key, true, false);
            if (step) {
                state.pressed |= bit;
                state.repeatable |= bit;
            }
            return step;
        }
        state.step.reset();
        return std::nullopt;
    }
    if (event.message == message::kKillFocus) {
        state.repeatable = 0;
        state.step.reset();
        return std::nullopt;
    }
    const bool plain_shift = key_message && is_shift_virtual_key(vk) && !modifier;
    if (event.message == message::kPaint || event.message == message::kMouseMove || plain_shift) return std::nullopt;
    state.step.reset();
    return std::nullopt;
}

}  // namespace brivanta::capture
