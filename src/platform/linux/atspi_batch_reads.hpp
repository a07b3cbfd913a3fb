#pragma once

// What reading a container's children needs of each child (its role, its state set and its screen
// extents), asked of all the children at once. libatspi sends one call and waits for its answer
// before the next; a container of 100 children then costs 300 round trips one after another. Here
// every call goes out on the application's own connection first and the answers are collected
// after, so the application answers them back to back. Locked by the caller, like every AT-SPI
// call.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brivanta::platform {

struct AtspiChildRead {
    AtspiRole role = ATSPI_ROLE_INVALID;
    bool showing = false;
    bool selected = false;
    // None when the element has no Component interface.
    std::optional<AtspiRect> extents;
};

// A call that failed: its method name and the D-Bus error name (or what went wrong locally).
struct AtspiCallFailure {
    std::string call;
    std::string reason;
};

// One answer per element, in order, until the first failure or until `deadline` passes while the
// answers are collected (the rest are not read). Each call waits at most `timeout_ms`.
struct AtspiBatchOutcome {
    std::vector<AtspiChildRead> reads;
    std::optional<AtspiCallFailure> failure;
};
AtspiBatchOutcome read_children_batched(std::span<AtspiAccessible* const> elements, int timeout_ms,
                                        std::chrono::steady_clock::time_point deadline);

}  // namespace brivanta::platform
