#include "grab/black_ddb_warm.hpp"

#include <array>
#include <memory>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "platform/device_bitmap.hpp"
#include "grab/capture_error.hpp"

namespace brivanta::grab {

namespace {

constexpr platform::PhysicalRect kPixel{0, 0, 1, 1};

// The two bitmaps, freed slot 0 first then slot 1, whatever step failed. Freeing a server
// bitmap cannot fail on X11 (the request has no reply), so there is no failed release to retry.
struct WarmSlots {
    std::array<std::unique_ptr<platform::DeviceBitmap>, 2> bitmaps;

    ~WarmSlots() { release(); }
    void release() {
        for (auto& bitmap : bitmaps) bitmap.reset();
    }
};

Result<void> prepare_slot(std::unique_ptr<platform::DeviceBitmap>& slot) {
    BRIVANTA_TRY(slot, platform::DeviceBitmap::create(1, 1));
    if (slot->width() != 1 || slot->height() != 1) {
        return plain_capture_error("纯黑暖身不是兼容的 1px 32 位非 DIB bitmap");
    }
    return slot->fill(std::span(&kPixel, 1), 0x000000);
}

Result<bool> reads_black(const platform::DeviceBitmap& bitmap) {
    BRIVANTA_TRY(const auto pixel, bitmap.read_back(kPixel));
    return pixel.size() == 4 && pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

Result<void> warm_slots(WarmSlots& slots) {
    for (auto& slot : slots.bitmaps) BRIVANTA_TRY_VOID(prepare_slot(slot));
    BRIVANTA_TRY_VOID(slots.bitmaps[1]->copy_from(*slots.bitmaps[0], kPixel, 0, 0));
    BRIVANTA_TRY(const bool first_black, reads_black(*slots.bitmaps[0]));
    BRIVANTA_TRY(const bool second_black, reads_black(*slots.bitmaps[1]));
    if (!first_black || !second_black) return plain_capture_error("自有纯黑 DDB 的 1px RGB oracle 失败");
    return core::ok();
}

}  // namespace

Result<void> black_ddb_warm(const DisplayDevice& device, std::string_view role) {
    const auto start = core::qpc_now();
    {
        WarmSlots slots;
        BRIVANTA_TRY_VOID(warm_slots(slots));
        slots.release();
    }
    const auto& r = device.rect;
    nlohmann::ordered_json line;
    line["phase"] = "device_black_ddb_warm";
    line["status"] = "completed";
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["tid"] = trace_thread_id();
    line["role"] = role;
    line["device_name"] = device.name;
    line["rect"] = nlohmann::ordered_json::array({r.x, r.y, r.width, r.height});
    line["elapsed_ms"] = core::qpc_elapsed_ms(start, core::qpc_now());
    line["all_resources_released"] = true;
    line["released_scope"] = "warm-two-memory-dc-two-ddb-one-device-dc";
    line["oracle"] = "own-1px-rgb-black";
    line["desktop_source_used"] = false;
    line["desktop_capture_warm_proven"] = false;
    emit_startup_trace_line(line);
    return core::ok();
}

}  // namespace brivanta::grab
