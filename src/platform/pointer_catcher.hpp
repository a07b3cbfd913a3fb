#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"

// An input-only window over a rectangle of the desktop: it draws nothing, so what lies under it
// stays on the screen (and in a grab of it), while the pointer's presses, moves and releases over
// it come to us instead of the program below. It has its own X connection, read by `poll`.
namespace brivanta::platform {

struct CaughtPointer {
    enum class Kind : std::uint8_t { press, move, release };
    Kind kind = Kind::move;
    core::Point<std::int32_t> at;  // desktop pixels
    bool left = true;              // the left button (press and release)
};

// The pointer's shape over the window: the one of the window below, or the pointing hand that
// says "click here".
enum class CatcherCursor : std::uint8_t { inherited, hand };

class PointerCatcher {
public:
    static core::Result<std::unique_ptr<PointerCatcher>> create(const core::DesktopRect& area,
                                                                CatcherCursor cursor = CatcherCursor::inherited);
    ~PointerCatcher();
    PointerCatcher(const PointerCatcher&) = delete;
    PointerCatcher& operator=(const PointerCatcher&) = delete;

    // Mapped on top of every other window, or unmapped.
    core::Result<void> set_shown(bool shown);
    // Moves the window over `area`.
    core::Result<void> set_area(const core::DesktopRect& area);
    // The pointer events since the last call, in order; never blocks.
    std::vector<CaughtPointer> poll();

    struct State;

private:
    explicit PointerCatcher(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::platform
