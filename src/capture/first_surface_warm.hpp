#pragma once

#include <expected>
#include <memory>
#include <optional>

#include "capture/first_surface_shared.hpp"

// The standby process's warm first surface: a window thread started before any request, its
// window created over the whole desktop, painted, proved and left unmapped, waiting for the start
// parameters of the one capture this process serves.
namespace brivanta::capture {

struct WarmSurfaceShared {
    std::atomic<platform::NativeWindow> window{0};
    std::atomic<std::uint64_t> token{0};
    std::atomic<bool> stop_requested{false};
    std::atomic<bool> retired{false};
};

// The content of the process-wide warm slot. Dropping it stops and joins a thread still parked.
struct WarmFirstSurface {
    WarmFirstSurface() = default;
    WarmFirstSurface(WarmFirstSurface&&) noexcept = default;
    WarmFirstSurface& operator=(WarmFirstSurface&&) noexcept = default;
    ~WarmFirstSurface();

    std::optional<core::Channel<std::shared_ptr<FirstSurfaceStart>>::Sender> setup;
    std::shared_ptr<WarmSurfaceShared> shared;
    std::optional<core::NamedThread> thread;
};

// The identity check: not stopped or retired, and the window still carries the token.
bool check_warm_first_surface(const WarmSurfaceShared& shared);

// Takes the parked instance out of the slot (the slot is left empty).
std::optional<WarmFirstSurface> take_warm_first_surface();

// Hands the start parameters to the warm thread and returns its thread; when the instance fails
// its identity check or cannot take them, the parameters come back for a cold start.
std::expected<core::NamedThread, std::shared_ptr<FirstSurfaceStart>> release_warm_first_surface(WarmFirstSurface warm,
                                                                                        std::shared_ptr<FirstSurfaceStart> start);

}  // namespace brivanta::capture
