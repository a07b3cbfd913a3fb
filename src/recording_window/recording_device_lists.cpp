/*
 * Reads the sound devices of both directions on a background thread and turns a saved device
 * choice into label text. `load` hands the loader thread a shared slot, and `take_loaded` has to
 * be polled until it moves the slot's result into `lists_`. Until then the pending slot turns
 * further loads away, while the earlier lists stay readable. The free functions work on the
 * collected lists and the loading state, not on the slot's content, so they take no lock.
 */
#include "recording_window/recording_device_lists.hpp"

#include <algorithm>
#include <set>
#include <system_error>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

constexpr std::size_t kIdSuffixCharacters = 8;
// A loader stuck on an unanswering sound server is left to end alone when the window goes.
constexpr std::chrono::milliseconds kLoaderJoinLimit{100};

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

DeviceListEntry entry_of(core::Result<recording::AudioDeviceList> listed) {
    if (!listed) return listed.error().message();
    return std::move(*listed);
}

// Null until a load has been collected or has failed to start. The enum value is the array index,
// so it must match the order `list_recording_devices` fills. The pointer aims into `lists_` and
// dangles once the lists are replaced.
const DeviceListEntry* entry(const RecordingDeviceLists& lists, DeviceDirection direction) {
    if (!lists.lists()) return nullptr;
    return &(*lists.lists())[static_cast<std::size_t>(direction)];
}

}  // namespace

DeviceListPair list_recording_devices() {
    return {entry_of(recording::list_audio_endpoints(recording::AudioDirection::output)),
            entry_of(recording::list_audio_endpoints(recording::AudioDirection::input))};
}

RecordingDeviceLists::~RecordingDeviceLists() {
    if (thread_.joinable()) thread_.join_within(kLoaderJoinLimit);
}

void RecordingDeviceLists::load(DeviceLister lister) {
    if (loader_) return;
    auto slot = std::make_shared<DeviceLoaderSlot>();
    // The thread of a collected load may still be returning after it filled its slot, so it gets a
    // bounded wait before `thread_` is assigned again.
    if (thread_.joinable()) thread_.join_within(kLoaderJoinLimit);
    try {
        // The lambda shares ownership of the slot and does not capture `this`, so a loader that
        // outlives this object still writes to live memory. The lister runs before the lock is
        // taken; otherwise a blocked sound server would block `take_loaded` too.
        thread_ = core::NamedThread("brivanta-recording-devices", [slot, lister = std::move(lister)](core::CancelToken) {
            DeviceListPair listed = lister();
            const std::lock_guard guard(slot->lock);
            slot->result = std::move(listed);
            return core::ok();
        });
    } catch (const std::system_error& e) {
        const auto failure = core::BilingualText::untranslated(e.what());
        lists_ = DeviceListPair{failure, failure};
        return;
    }
    // Set only once the thread exists, so after a failed start `loading()` is false and the next
    // `load` tries again.
    loader_ = std::move(slot);
}

bool RecordingDeviceLists::take_loaded() {
    if (!loader_) return false;
    std::optional<DeviceListPair> delivered;
    {
        // The guard's scope must end before `loader_.reset()`, which can destroy the slot and its
        // mutex.
        const std::lock_guard guard(loader_->lock);
        delivered = std::move(loader_->result);
        loader_->result.reset();
    }
    if (!delivered) return false;
    lists_ = std::move(*delivered);
    loader_.reset();
    return true;
}

const recording::AudioDeviceList& device_list(const RecordingDeviceLists& lists, DeviceDirection direction) {
    static const recording::AudioDeviceList none;
    const auto* e = entry(lists, direction);
    const auto* list = e ? std::get_if<recording::AudioDeviceList>(e) : nullptr;
    return list ? *list : none;
}

const core::BilingualText* device_list_failure(const RecordingDeviceLists& lists, DeviceDirection direction) {
    const auto* e = entry(lists, direction);
    return e ? std::get_if<core::BilingualText>(e) : nullptr;
}

bool saved_device_missing(const RecordingDeviceLists& lists, DeviceDirection direction,
                          const std::optional<std::string>& saved) {
    const auto* e = entry(lists, direction);
    const auto* list = e ? std::get_if<recording::AudioDeviceList>(e) : nullptr;
    // An unloaded or failed list proves nothing, so the answer is false. A list that loaded empty
    // does count as missing the device.
    return saved && list && std::ranges::none_of(*list, [&](const recording::AudioDevice& d) { return d.id == *saved; });
}

std::string selected_device_label(const RecordingDeviceLists& lists, DeviceDirection direction,
                                  const std::optional<std::string>& saved) {
    if (!saved) return pick("跟随系统默认", "System default");
    const auto& list = device_list(lists, direction);
    // Searched first, so a refresh in progress still shows the name from the earlier lists.
    for (const auto& device : list)
        if (device.id == *saved) return recording_device_label(device, list);
    if (lists.loading()) return pick("正在读取设备…", "Loading devices…");
    if (!lists.lists()) return pick("已保存的设备", "Saved device");
    if (device_list_failure(lists, direction)) return pick("未能读取设备列表", "Device list unavailable");
    return pick("所选设备暂不可用", "Selected device unavailable");
}

std::string endpoint_id_suffix(std::string_view id) {
    // Counted in UTF-8 characters, so a suffix never starts inside one.
    std::size_t start = id.size();
    for (std::size_t characters = 0; start > 0 && characters < kIdSuffixCharacters; ++characters) {
        // Steps back one byte, then over UTF-8 continuation bytes (10xxxxxx) to the character's
        // lead byte. "abcdefghij" gives "cdefghij".
        --start;
        while (start > 0 && (static_cast<unsigned char>(id[start]) & 0xC0) == 0x80) --start;
    }
    return std::string(id.substr(start));
}

std::string recording_device_label(const recording::AudioDevice& device, const recording::AudioDeviceList& list) {
    std::string label = device.name;
    const bool shared_name = std::ranges::any_of(
        list, [&](const recording::AudioDevice& other) { return other.id != device.id && other.name == device.name; });
    if (shared_name) {
        const std::string suffix = endpoint_id_suffix(device.id);
        // Two devices named "USB" with ids "a-12345678" and "b-12345678" share the suffix
        // "12345678", so the second is labelled "[12345678·2] USB". The order comes from the ids,
        // so reordering the list leaves the numbers alone.
        std::set<std::string> same_suffix{device.id};  // byte order
        for (const auto& other : list)
            if (other.name == device.name && endpoint_id_suffix(other.id) == suffix) same_suffix.insert(other.id);
        std::string mark = suffix;
        if (same_suffix.size() > 1) {
            const auto position = std::distance(same_suffix.begin(), same_suffix.find(device.id)) + 1;
            mark += "·" + std::to_string(position);
        }
        label = "[" + mark + "] " + label;
    }
    if (device.is_default) label += pick("（当前默认）", " (current default)");
    return label;
}

}  // namespace brivanta::recording_window
