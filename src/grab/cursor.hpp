#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "grab/capture_switches.hpp"
#include "platform/screen_grab.hpp"

namespace brivanta::grab {

using core::Result;

// The pointer as it was at the freeze: its image (straight-alpha BGRA with its hot spot) and the
// hot spot's screen position. Absent when the pointer could not be read.
struct CursorSnapshot {
    platform::CursorImage image;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

std::optional<CursorSnapshot> take_cursor_snapshot();

class CursorWorkerSlot;

// A snapshot being taken on its own thread ("brivanta-cursor-copy") while the desktop freezes,
// or already taken on the caller's thread when no thread could be started.
class CursorRequest {
public:
    CursorRequest(CursorRequest&&) noexcept;
    CursorRequest& operator=(CursorRequest&&) noexcept;
    ~CursorRequest();

    const std::string& path() const;  // "precreated", "cold-thread" or "cold-synchronous"

    struct State;  // defined in the implementation only

private:
    friend CursorRequest request_cursor_snapshot(const CaptureSwitches& switches);
    friend std::optional<CursorRequest> request_cursor_from_worker(CursorWorkerSlot& slot,
                                                                   const CaptureSwitches& switches);
    friend std::optional<CursorSnapshot> join_cursor_request(CursorRequest request);
    explicit CursorRequest(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// With the start-up trace on, the copy's thread CPU is observed and the join writes its record.
CursorRequest request_cursor_snapshot(const CaptureSwitches& switches);

// The standby process's parked cursor worker: a "brivanta-cursor-copy" thread created and
// prepared before any request, serving exactly one. The slot is consumed once; dropping it ends
// a worker that was never used.
class CursorWorkerSlot {
public:
    CursorWorkerSlot();
    CursorWorkerSlot(CursorWorkerSlot&&) noexcept;
    CursorWorkerSlot& operator=(CursorWorkerSlot&&) noexcept;
    ~CursorWorkerSlot();

    bool holds_worker() const { return worker_ != nullptr; }

    struct Worker;  // defined in the implementation only

private:
    friend Result<CursorWorkerSlot> spawn_cursor_worker();
    friend std::optional<CursorRequest> request_cursor_from_worker(CursorWorkerSlot& slot,
                                                                   const CaptureSwitches& switches);
    friend void release_cursor_worker_slot(CursorWorkerSlot& slot);
    std::unique_ptr<Worker> worker_;
};

// Starts the parked worker; it opens its display connection and reads the pointer once before it
// answers ready. A failure ("光标待命线程初始化失败：…") means the standby runs without one.
Result<CursorWorkerSlot> spawn_cursor_worker();

// Hands the request to the parked worker (path "precreated") and consumes the slot; none when
// the slot is empty or consumed. A worker that has gone is replaced by `request_cursor_snapshot`.
std::optional<CursorRequest> request_cursor_from_worker(CursorWorkerSlot& slot, const CaptureSwitches& switches);

// Empties the slot, ending and joining a worker that is still parked.
void release_cursor_worker_slot(CursorWorkerSlot& slot);

// Waits for the copy; with the start-up trace on for the request, writes its
// "startup_cursor_request_timing" record.
std::optional<CursorSnapshot> join_cursor_request(CursorRequest request);

// The pointer drawn over the part of an area it covers: opaque BGRA and its rectangle relative
// to the area.
struct CursorPatch {
    std::vector<std::uint8_t> pixels;
    core::DesktopRect rect;
};

// `area` is the area's rectangle in screen coordinates, `area_pixels` its BGRA rows. None when
// the pointer does not overlap the area; an error for pointer images outside 1..1024 a side.
Result<std::optional<CursorPatch>> render_cursor_patch(const CursorSnapshot& snapshot,
                                                       std::span<const std::uint8_t> area_pixels, const core::DesktopRect& area);

// Copies the overlapping rows of a patch (its rectangle relative to `patch_origin`) into a
// destination image whose rectangle is `destination` (same coordinate space).
void paste_cursor_patch(const CursorPatch& patch, const core::DesktopRect& patch_origin, std::span<std::uint8_t> destination_pixels,
                        const core::DesktopRect& destination);

}  // namespace brivanta::grab
