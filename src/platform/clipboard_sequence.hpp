#pragma once

#include <cstdint>
#include <memory>

#include "core/error.hpp"

namespace brivanta::platform {

using core::Result;

// A count of changes of the CLIPBOARD selection's owner since the watch began (XFixes selection
// events: a new owner, or the owner's window or client going away). X keeps no such number, so a
// copy that must not overwrite newer content starts a watch, notes `current()`, and compares it
// again just before writing.
class ClipboardSequence {
public:
    static Result<ClipboardSequence> watch();

    ClipboardSequence(ClipboardSequence&&) noexcept;
    ClipboardSequence& operator=(ClipboardSequence&&) noexcept;
    ~ClipboardSequence();

    // The number of changes seen so far; waits for the server to deliver every event of changes
    // made before the call.
    Result<std::uint64_t> current();

private:
    struct State;
    explicit ClipboardSequence(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::platform
