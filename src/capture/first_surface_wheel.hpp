#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/named_thread.hpp"

namespace brivanta::capture {

using core::Result;

// The wheel's scroll lines and characters per notch.
struct WheelSettings {
    std::uint32_t scroll_lines = 3;
    std::uint32_t scroll_chars = 3;
};

// One read, in the reader thread or synchronously; the stamps only with timing.
struct WheelSettingsRead {
    WheelSettings settings;
    std::optional<std::uint64_t> thread_id;
    std::int64_t begin_qpc = 0;
    std::int64_t end_qpc = 0;
    std::optional<double> read_ms;
};

// A read started at the beginning of the freeze on "brivanta-wheel-settings", collected once by
// the first-surface launch. Dropping an uncollected request joins its thread.
struct WheelSettingsRequest {
    std::string mode;  // "parallel-request-worker" or "synchronous-spawn-fallback"
    std::shared_ptr<std::optional<WheelSettingsRead>> pending;
    std::shared_ptr<core::NamedThread> thread;
    std::optional<WheelSettingsRead> immediate;
    std::optional<double> spawn_ms;
    std::optional<std::string> spawn_error;
    bool timed = false;
};

struct WheelSettingsResult {
    WheelSettingsRead read;
    std::string mode;  // the request's mode, or "synchronous-caller"
    std::optional<double> spawn_ms;
    std::optional<std::string> spawn_error;
    bool timed = false;
    std::optional<double> wait_ms;
};

// The system's wheel settings. X11 has no desktop-wide wheel setting that libxcb can read: the
// toolkits' default of 3 lines and 3 characters per notch stands for it.
WheelSettings read_wheel_scroll_settings();

WheelSettingsRequest spawn_wheel_settings_reader(bool timed);
// Fails with "滚轮参数读取线程异常退出" or, for a request already collected, "滚轮参数请求已被消费".
Result<WheelSettingsResult> collect_wheel_settings(WheelSettingsRequest& request);
WheelSettingsResult read_wheel_settings_now(bool timed);

}  // namespace brivanta::capture
