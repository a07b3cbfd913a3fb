/*
 * Builds the option menus' rows and turns a row's id back into a choice. The row functions and
 * `option_choice_of` share the same tables and labels, so an id made by the first is understood by
 * the second. The choice then goes to `apply_option_choice`, which edits the options, and to
 * `option_choice_closes_popup`. Encoder policy and quality candidate choices lie outside
 * `RecordingOptions`: applying one changes nothing and returns false.
 */
#include "recording_window/recording_option_menus.hpp"

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "recording_window/recording_mix_steps.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

// These lists decide both which rows appear and which ids are accepted. A new delay or rate must
// also be added to the checks behind `normalize_recording_options`, otherwise loading or saving
// replaces it: an unknown delay becomes 0, an unknown rate the nearest known one.
constexpr std::array<std::uint32_t, 6> kDelays{0, 1, 2, 3, 5, 10};
constexpr std::array<std::uint32_t, 5> kRates{5, 16, 24, 30, 60};
constexpr std::array<Preset, 3> kPresets{Preset::high_quality_mp4, Preset::compact_mp4, Preset::gif};
// A policy's position here is the number in its row id, so "encoder-policy-2" means
// `hardware_only`; reordering the list changes what the ids mean.
constexpr std::array<recording::EncoderPolicy, 4> kPolicies{
    recording::EncoderPolicy::automatic, recording::EncoderPolicy::hardware_preferred,
    recording::EncoderPolicy::hardware_only, recording::EncoderPolicy::software_only};

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

// The whole rest of the id as a decimal number.
std::optional<std::uint32_t> number_after(std::string_view id, std::string_view prefix) {
    if (!id.starts_with(prefix)) return std::nullopt;
    id.remove_prefix(prefix.size());
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    // Comparing `end` with the end of the id refuses trailing text such as "delay-3s", and `error`
    // covers a missing number or one too large for 32 bits. Leading zeros pass, so "delay-03"
    // reads as 3.
    if (id.empty() || error != std::errc() || end != id.data() + id.size()) return std::nullopt;
    return value;
}

template <class T, std::size_t N>
bool listed(const std::array<T, N>& values, T value) {
    for (const T& v : values)
        if (v == value) return true;
    return false;
}

}  // namespace

std::string_view encoder_policy_label(recording::EncoderPolicy policy) {
    using P = recording::EncoderPolicy;
    switch (policy) {
        case P::hardware_preferred: return settings::pick_ui_text("硬件优先", "Hardware first");
        case P::hardware_only: return settings::pick_ui_text("仅硬件", "Hardware only");
        case P::software_only: return settings::pick_ui_text("仅软件", "Software only");
        // Automatic leaves the switch for the return below, which also gives a value outside the
        // enumeration a label.
        case P::automatic: break;
    }
    return settings::pick_ui_text("自动", "Auto");
}

std::string_view encoder_policy_description(recording::EncoderPolicy policy) {
    using P = recording::EncoderPolicy;
    switch (policy) {
        case P::hardware_preferred:
            return settings::pick_ui_text("先尝试硬件，再回退到已确认的软件编码器。", "Try hardware, then verified software.");
        case P::hardware_only:
            return settings::pick_ui_text("无法验证硬件编码器时停止录制。", "Stop if hardware encoding cannot be verified.");
        case P::software_only:
            return settings::pick_ui_text("仅使用已确认的软件编码器。", "Require a verified software encoder.");
        case P::automatic: break;
    }
    return settings::pick_ui_text("沿用自动输入与兼容回退。", "Use automatic input and compatibility fallback.");
}

std::string_view key_position_name(KeyPosition position) {
    switch (position) {
        case KeyPosition::top_left: return settings::pick_ui_text("左上", "Top left");
        case KeyPosition::top_right: return settings::pick_ui_text("右上", "Top right");
        case KeyPosition::bottom_left: return settings::pick_ui_text("左下", "Bottom left");
        case KeyPosition::bottom_center: return settings::pick_ui_text("底部居中", "Bottom center");
        case KeyPosition::bottom_right: break;
    }
    return settings::pick_ui_text("右下", "Bottom right");
}

std::vector<MenuRow> delay_menu_rows(std::uint32_t delay) {
    std::vector<MenuRow> rows;
    // A row is checked only on an exact match, so a delay of 4 would leave the whole menu
    // unchecked.
    for (const auto n : kDelays) rows.push_back({fmt::format("delay-{}", n), delay_choice_label(n), n == delay});
    return rows;
}

std::vector<MenuRow> frame_rate_menu_rows(std::uint32_t fps) {
    std::vector<MenuRow> rows;
    for (const auto n : kRates) rows.push_back({fmt::format("fps-{}", n), fmt::format("{}FPS", n), n == fps});
    return rows;
}

std::vector<MenuRow> preset_menu_rows(Preset preset) {
    std::vector<MenuRow> rows;
    for (const auto p : kPresets) {
        // The label serves as the id's tail too, so two presets must not share a label in either
        // language.
        const std::string label(preset_label(p));
        rows.push_back({"preset-" + label, label, p == preset});
    }
    return rows;
}

std::vector<MenuRow> encoder_policy_menu_rows(recording::EncoderPolicy policy) {
    std::vector<MenuRow> rows;
    for (std::size_t n = 0; n < kPolicies.size(); ++n)
        rows.push_back({fmt::format("encoder-policy-{}", n), std::string(encoder_policy_label(kPolicies[n])),
                        kPolicies[n] == policy});
    return rows;
}

MenuRow quality_candidates_menu_row(Preset preset, std::uint8_t candidate) {
    // With a GIF preset the row loses its check mark but stays enabled, even though a candidate
    // may still be chosen.
    return {"rec-quality-options", pick("画质候选…", "Quality candidates…"),
            candidate != kCurrentSettingsCandidate && preset != Preset::gif, true, true};
}

std::vector<MenuRow> input_display_check_rows(const RecordingOptions& options) {
    // The typing filter keeps its check mark while its row is disabled, so the stored setting
    // stays visible when keystrokes are hidden.
    return {{"input-keys", pick("显示按键", "Show keystrokes"), options.show_keys},
            {"input-mouse", pick("显示鼠标点击和滚轮", "Show mouse clicks and wheel"), options.show_mouse},
            {"input-filter", pick("过滤打字按键", "Filter typing keys"), options.filter_typing, options.show_keys},
            {"input-cursor", pick("录制鼠标指针", "Record mouse pointer"), options.show_cursor}};
}

std::optional<OptionChoice> option_choice_of(std::string_view id) {
    // A number that parses but is not on the list, as in "delay-4", falls through all the later
    // tests and ends as none.
    if (const auto n = number_after(id, "delay-"); n && listed(kDelays, *n)) return DelayChoice{*n};
    if (const auto n = number_after(id, "fps-"); n && listed(kRates, *n)) return FrameRateChoice{*n};
    if (const auto n = number_after(id, "encoder-policy-"); n && *n < kPolicies.size())
        return EncoderPolicyChoice{kPolicies[*n]};
    // The number is cast straight to `KeyPosition`, so these ids depend on the enumerators'
    // values, and the bound of 4 has to grow with a further position.
    if (const auto n = number_after(id, "input-key-pos-"); n && *n <= 4)
        return KeyPositionChoice{static_cast<KeyPosition>(*n)};
    // The labels are taken in the language in use now: an id built before a language switch no
    // longer matches, except for GIF, whose label is the same in both.
    for (const auto p : kPresets)
        if (id == "preset-" + std::string(preset_label(p))) return PresetChoice{p};
    if (id == "rec-quality-options") return QualityCandidatesChoice{};
    if (id == "input-keys") return InputFlagChoice{InputFlag::keys};
    if (id == "input-mouse") return InputFlagChoice{InputFlag::mouse};
    if (id == "input-filter") return InputFlagChoice{InputFlag::filter_typing};
    if (id == "input-cursor") return InputFlagChoice{InputFlag::cursor};
    return std::nullopt;
}

bool apply_option_choice(RecordingOptions& options, const OptionChoice& choice) {
    // The copy lets the last line detect a real change, so picking the delay, rate or preset
    // already in force also returns false.
    const RecordingOptions before = options;
    if (const auto* d = std::get_if<DelayChoice>(&choice)) options.delay = d->seconds;
    else if (const auto* f = std::get_if<FrameRateChoice>(&choice)) options.fps = f->fps;
    else if (const auto* p = std::get_if<PresetChoice>(&choice)) options.preset = p->preset;
    else if (const auto* k = std::get_if<KeyPositionChoice>(&choice)) {
        if (options.show_keys) options.key_position = k->position;
    } else if (const auto* flag = std::get_if<InputFlagChoice>(&choice)) {
        // The flags are toggled, not set, so applying the same choice twice restores the first
        // state. Hiding the keystrokes leaves the typing filter and key position as they were,
        // ready for when keystrokes are shown again.
        switch (flag->flag) {
            case InputFlag::keys: options.show_keys = !options.show_keys; break;
            case InputFlag::mouse: options.show_mouse = !options.show_mouse; break;
            case InputFlag::filter_typing:
                if (options.show_keys) options.filter_typing = !options.filter_typing;
                break;
            case InputFlag::cursor: options.show_cursor = !options.show_cursor; break;
        }
    }
    return options != before;
}

bool option_choice_closes_popup(const OptionChoice& choice) {
    // Only these three close the popup; an encoder policy or quality candidates choice leaves it
    // open, as the input display choices do.
    return std::holds_alternative<DelayChoice>(choice) || std::holds_alternative<FrameRateChoice>(choice) ||
           std::holds_alternative<PresetChoice>(choice);
}

}  // namespace brivanta::recording_window
