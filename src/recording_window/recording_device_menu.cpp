/*
 * Builds the contents of the sound popup's device selectors and menus, and translates a clicked
 * row id back into a device choice. `device_menu` numbers the rows by position in the direction's
 * list, and `device_choice_of` looks that position up again. Both therefore need the same loaded
 * lists: after a reload the same number can mean another device. Nothing is kept here between
 * calls.
 */
#include "recording_window/recording_device_menu.hpp"

#include <charconv>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

constexpr std::string_view kDeviceRowPrefix = "rec-device-";

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

bool is_output(DeviceDirection direction) { return direction == DeviceDirection::system_output; }

}  // namespace

DeviceSelectorRow device_selector_row(const RecordingDeviceLists& lists, DeviceDirection direction,
                                      const std::optional<std::string>& saved, bool gif) {
    return {is_output(direction) ? "rec-output-device" : "rec-input-device",
            is_output(direction) ? pick("系统输出", "Output") : pick("麦克风输入", "Microphone"),
            selected_device_label(lists, direction, saved), !gif};
}

DeviceMenu device_menu(const RecordingDeviceLists& lists, DeviceDirection direction, const std::optional<std::string>& saved) {
    DeviceMenu menu;
    menu.title = is_output(direction) ? pick("系统输出设备", "System output") : pick("麦克风设备", "Microphone");
    menu.refresh_label = pick("刷新", "Refresh");
    // Shares the device rows' prefix, so `device_choice_of` has to recognise "default" before it
    // parses a number.
    menu.rows.push_back({"rec-device-default", pick("跟随系统默认", "System default"), !saved.has_value()});
    const auto& list = device_list(lists, direction);
    // An empty `saved` compares unequal to every id, so just the default row is marked then.
    for (std::size_t i = 0; i < list.size(); ++i)
        menu.rows.push_back({std::string(kDeviceRowPrefix) + std::to_string(i), recording_device_label(list[i], list),
                             saved == list[i].id});
    if (saved_device_missing(lists, direction, saved))
        menu.missing_note = pick("所选设备暂不可用，选择已保留", "Saved device unavailable; choice kept");
    // Loading is tested first because the lists still hold the previous result, whose failure or
    // emptiness may be about to change.
    if (lists.loading()) {
        menu.state_note = pick("正在读取设备…", "Loading devices…");
    } else if (const auto* failure = device_list_failure(lists, direction)) {
        menu.state_note = std::string(settings::pick_ui_text_pair(*failure));
        menu.state_note_is_failure = true;
    } else if (list.empty()) {
        menu.state_note = pick("没有可用设备", "No available devices");
    }
    menu.fallback_note = pick("不可用的固定设备会临时回退默认，已保存的选择不变。",
                              "Unavailable fixed devices fall back to default; the saved choice is kept.");
    return menu;
}

std::optional<std::optional<std::string>> device_choice_of(std::string_view id, const RecordingDeviceLists& lists,
                                                           DeviceDirection direction) {
    if (!id.starts_with(kDeviceRowPrefix)) return std::nullopt;
    id.remove_prefix(kDeviceRowPrefix.size());
    // The outer optional is filled and the inner one empty: a valid choice of the system default,
    // unlike the `nullopt` of an unknown row.
    if (id == "default") return std::optional<std::string>();
    std::size_t index = 0;
    const auto [end, failed] = std::from_chars(id.data(), id.data() + id.size(), index);
    const auto& list = device_list(lists, direction);
    // The whole remainder must be a number within the list. With two devices "rec-device-1" gives
    // the second one's id, while "rec-device-2", "rec-device-1x" and "rec-device-" give nothing.
    if (failed != std::errc() || end != id.data() + id.size() || index >= list.size()) return std::nullopt;
    return std::optional<std::string>(list[index].id);
}

}  // namespace brivanta::recording_window
