#include "settings/trigger_binding.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {
using kestrelwire::Key;
using kestrelwire::MouseButton;
using kestrelwire::WheelDirection;

constexpr std::string_view kMouseNames[] = {"left", "right", "middle", "x1", "x2"};
constexpr std::string_view kWheelNames[] = {"up", "down", "left", "right"};

std::optional<WheelDirection> parse_wheel(std::string_view rest) {
    for (std::size_t i = 0; i < std::size(kWheelNames); ++i) {
        if (rest == kWheelNames[i]) return static_cast<WheelDirection>(i);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> key_code(const TriggerButton& button) {
    if (const auto* key = std::get_if<Key>(&button)) return key->code;
    return std::nullopt;
}

// The hotkey modifier bit a modifier key code stands for, if any.
std::uint32_t modifier_bit(std::uint16_t code) {
    switch (code) {
        case 16: case 160: case 161: return settings::kShift;
        case 17: case 162: case 163: return settings::kCtrl;
        case 18: case 164: case 165: return settings::kAlt;
        case 91: case 92: return settings::kWin;
        default: return 0;
    }
}

bool hotkey_conflicts_with(const Hotkey& hotkey, const TriggerCombination& combination) {
    for (const auto& held : combination.held) {
        if (key_code(held) == hotkey.key) return true;
    }
    const auto* terminal = std::get_if<TriggerButton>(&combination.terminal);
    if (!terminal) return false;
    const auto code = key_code(*terminal);
    if (!code) return false;
    return *code == hotkey.key || (modifier_bit(*code) & hotkey.modifiers) != 0;
}

}  // namespace

core::Result<TriggerCombination> make_trigger_combination(std::vector<TriggerButton> held,
                                                                          const TriggerInput& terminal) {
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    if (std::find(held.begin(), held.end(), TriggerButton{MouseButton::left}) != held.end())
        return binding_error(BindingError::left_button_held);
    if (held.empty()) {
        if (std::holds_alternative<WheelDirection>(terminal)) return binding_error(BindingError::wheel_alone);
        if (terminal == TriggerInput{TriggerButton{MouseButton::left}} ||
            terminal == TriggerInput{TriggerButton{MouseButton::right}})
            return binding_error(BindingError::click_alone);
    }
    TriggerCombination combination{std::move(held), terminal};
    auto checked = kestrelwire::validate_trigger_bindings({library_trigger_binding(combination, 1)});
    if (const auto* error = std::get_if<kestrelwire::TriggerBindingError>(&checked)) {
        return binding_error(error->kind == kestrelwire::TriggerBindingError::Kind::too_many_held
                                 ? BindingError::too_many_held
                                 : BindingError::unsupported_combination);
    }
    return combination;
}

kestrelwire::TriggerBinding library_trigger_binding(const TriggerCombination& combination, std::uint64_t id) {
    return {combination.held, id, combination.terminal};
}

std::optional<TriggerButton> parse_trigger_input(std::string_view text) {
    if (text.starts_with("key:")) {
        auto value = settings::parse_u32_hex(text.substr(4));
        if (!value || *value > 0xFFFF) return std::nullopt;
        return TriggerButton{Key{static_cast<std::uint16_t>(*value)}};
    }
    if (text.starts_with("mouse:")) {
        const auto rest = text.substr(6);
        for (std::size_t i = 0; i < std::size(kMouseNames); ++i) {
            if (rest == kMouseNames[i]) return TriggerButton{static_cast<MouseButton>(i)};
        }
    }
    return std::nullopt;
}

std::string trigger_input_stored_text(const TriggerButton& button) {
    if (const auto code = key_code(button)) return fmt::format("key:{:02x}", *code);
    return fmt::format("mouse:{}", kMouseNames[static_cast<std::size_t>(std::get<MouseButton>(button))]);
}

std::string trigger_stored_text(const TriggerCombination& combination) {
    std::vector<std::string> parts;
    for (const auto& held : combination.held) parts.push_back(trigger_input_stored_text(held));
    if (const auto* button = std::get_if<TriggerButton>(&combination.terminal)) {
        parts.push_back(trigger_input_stored_text(*button));
    } else {
        parts.push_back(fmt::format("wheel:{}", kWheelNames[static_cast<std::size_t>(std::get<WheelDirection>(combination.terminal))]));
    }
    return fmt::format("{}", fmt::join(parts, " + "));
}

std::optional<TriggerCombination> parse_trigger_text(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto plus = text.find('+', start);
        parts.push_back(settings::trim_unicode(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    std::optional<TriggerInput> terminal;
    const auto last = parts.back();
    if (last.starts_with("wheel:")) {
        if (auto direction = parse_wheel(last.substr(6))) terminal = *direction;
    } else if (auto button = parse_trigger_input(last)) {
        terminal = *button;
    }
    if (!terminal) return std::nullopt;
    std::vector<TriggerButton> held;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto button = parse_trigger_input(parts[i]);
        if (!button) return std::nullopt;
        held.push_back(*button);
    }
    auto combination = make_trigger_combination(std::move(held), *terminal);
    if (!combination) return std::nullopt;
    return std::move(*combination);
}

std::string format_trigger_input(const TriggerButton& button) {
    if (const auto* mouse = std::get_if<MouseButton>(&button)) {
        switch (*mouse) {
            case MouseButton::left: return std::string(pick_ui_text("鼠标左键", "Left click"));
            case MouseButton::right: return std::string(pick_ui_text("鼠标右键", "Right click"));
            case MouseButton::middle: return std::string(pick_ui_text("鼠标中键", "Middle click"));
            case MouseButton::x1: return std::string(pick_ui_text("侧键 1", "Mouse X1"));
            case MouseButton::x2: break;
        }
        return std::string(pick_ui_text("侧键 2", "Mouse X2"));
    }
    const std::uint16_t code = *key_code(button);
    constexpr std::string_view kModifierKeys[] = {"LShift", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt"};
    constexpr std::string_view kMediaKeys[] = {"VolumeMute", "VolumeDown", "VolumeUp", "MediaNext",
                                               "MediaPrev",  "MediaStop",  "MediaPlay"};
    switch (code) {
        case 16: return "Shift";
        case 17: return "Ctrl";
        case 18: return "Alt";
        case 91: return "LWin";
        case 92: return "RWin";
        case 106: return "Num*";
        case 107: return "Num+";
        case 109: return "Num-";
        case 110: return "Num.";
        case 111: return "Num/";
        default: break;
    }
    if (code >= 160 && code <= 165) return std::string(kModifierKeys[code - 160]);
    if (code >= 96 && code <= 105) return fmt::format("Num{}", code - 96);
    if (code >= 173 && code <= 179) return std::string(kMediaKeys[code - 173]);
    return settings::key_display_name(code);
}

std::vector<std::string> trigger_text_parts(const InputBinding& binding) {
    if (const auto* plain = std::get_if<Hotkey>(&binding)) return settings::hotkey_text_parts(*plain);
    const auto& combination = std::get<TriggerCombination>(binding);
    std::vector<std::string> parts;
    for (const auto& held : combination.held) parts.push_back(format_trigger_input(held));
    if (const auto* button = std::get_if<TriggerButton>(&combination.terminal)) {
        parts.push_back(format_trigger_input(*button));
        return parts;
    }
    switch (std::get<WheelDirection>(combination.terminal)) {
        case WheelDirection::up: parts.emplace_back(pick_ui_text("滚轮上", "Wheel up")); break;
        case WheelDirection::down: parts.emplace_back(pick_ui_text("滚轮下", "Wheel down")); break;
        case WheelDirection::left: parts.emplace_back(pick_ui_text("滚轮左", "Wheel left")); break;
        case WheelDirection::right: parts.emplace_back(pick_ui_text("滚轮右", "Wheel right")); break;
    }
    return parts;
}

std::string format_trigger_text(const InputBinding& binding) {
    return fmt::format("{}", fmt::join(trigger_text_parts(binding), "+"));
}

std::string_view describe_trigger_error(BindingError error) { return settings::describe_hotkey_error(error); }

bool bindings_conflict(const InputBinding& a, const InputBinding& b) {
    const auto* hotkey_a = std::get_if<Hotkey>(&a);
    const auto* hotkey_b = std::get_if<Hotkey>(&b);
    if (hotkey_a && hotkey_b) return *hotkey_a == *hotkey_b;
    if (hotkey_a) return hotkey_conflicts_with(*hotkey_a, std::get<TriggerCombination>(b));
    if (hotkey_b) return hotkey_conflicts_with(*hotkey_b, std::get<TriggerCombination>(a));
    const auto checked = kestrelwire::validate_trigger_bindings(
        {library_trigger_binding(std::get<TriggerCombination>(a), 1),
         library_trigger_binding(std::get<TriggerCombination>(b), 2)});
    const auto* error = std::get_if<kestrelwire::TriggerBindingError>(&checked);
    using Kind = kestrelwire::TriggerBindingError::Kind;
    return error && (error->kind == Kind::duplicate_trigger || error->kind == Kind::terminal_is_prefix);
}

}  // namespace brivanta::settings
