#include "recording_window/recording_device_lists.hpp"

#include <algorithm>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

constexpr std::size_t kIdTail = 6;

std::string id_tail(const std::string& id) { return id.size() > kIdTail ? id.substr(id.size() - kIdTail) : id; }

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

}  // namespace

bool take_loaded_device_lists(RecordingDeviceLists& lists) {
    if (!lists.loader) return false;
    std::optional<DeviceListPair> delivered;
    {
        std::lock_guard guard(lists.loader->lock);
        delivered = std::move(lists.loader->result);
        lists.loader->result.reset();
    }
    if (!delivered) return false;
    lists.lists = std::move(*delivered);
    lists.loader.reset();
    return true;
}

const std::vector<AudioDevice>& device_list(const RecordingDeviceLists& lists, DeviceDirection direction) {
    static const std::vector<AudioDevice> none;
    if (!lists.lists) return none;
    const auto* list = std::get_if<std::vector<AudioDevice>>(&(*lists.lists)[static_cast<std::size_t>(direction)]);
    return list ? *list : none;
}

bool saved_device_missing(const RecordingDeviceLists& lists, DeviceDirection direction,
                          const std::optional<std::string>& saved) {
    if (!saved || !lists.lists) return false;
    const auto* list = std::get_if<std::vector<AudioDevice>>(&(*lists.lists)[static_cast<std::size_t>(direction)]);
    return list && std::ranges::none_of(*list, [&](const AudioDevice& d) { return d.id == *saved; });
}

std::string selected_device_label(const RecordingDeviceLists& lists, DeviceDirection direction,
                                  const std::optional<std::string>& saved) {
    if (!saved) return pick("跟随系统默认", "System default");
    const auto& list = device_list(lists, direction);
    for (const auto& device : list)
        if (device.id == *saved) return recording_device_label(device, list);
    if (lists.loader) return pick("正在读取设备…", "Loading devices…");
    if (!lists.lists) return pick("已保存的设备", "Saved device");
    if (std::holds_alternative<core::BilingualText>((*lists.lists)[static_cast<std::size_t>(direction)]))
        return pick("未能读取设备列表", "Device list unavailable");
    return pick("所选设备暂不可用", "Selected device unavailable");
}

std::string recording_device_label(const AudioDevice& device, const std::vector<AudioDevice>& list) {
    std::string label = device.name;
    const bool shared_name = std::ranges::any_of(
        list, [&](const AudioDevice& other) { return other.id != device.id && other.name == device.name; });
    if (shared_name) {
        const std::string tail = id_tail(device.id);
        // Number the devices whose name and tail both coincide, in list order.
        std::size_t number = 0, same_tails = 0;
        for (const auto& other : list) {
            if (other.name != device.name || id_tail(other.id) != tail) continue;
            ++same_tails;
            if (other.id == device.id) number = same_tails;
        }
        label = "[" + tail + (same_tails > 1 ? "·" + std::to_string(number) : std::string()) + "] " + label;
    }
    if (device.is_default) label += pick("（当前默认）", " (current default)");
    return label;
}

}  // namespace brivanta::recording_window
