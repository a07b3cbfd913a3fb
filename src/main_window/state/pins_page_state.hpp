#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pin/workspace/wire_pin.hpp"
#include "platform/types.hpp"

namespace brivanta::main_window {

// What the Pins page asks of a live pin window.
enum class PinCommand : std::uint8_t { lock, unlock, hide, show, click_through_on, click_through_off, close };

// One pin as the page shows it: its record and, when a window shows it, that window's state.
struct PinsPageEntry {
    pin::PinRecord record;
    bool live = false;
    bool locked = false;
    bool click_through = false;
};

// The Pins page's part: the workspace's pins and groups, the screens they lie on, and the pins whose
// command is still waiting for its answer (one at a time per pin).
class PinsPageState {
public:
    const std::vector<PinsPageEntry>& entries() const { return entries_; }
    const std::vector<pin::WireGroup>& groups() const { return groups_; }
    const std::vector<platform::PhysicalRect>& screens() const { return screens_; }
    bool is_pending(const std::string& pin_id) const { return pending_.contains(pin_id); }

    void replace(std::vector<PinsPageEntry> entries, std::vector<pin::WireGroup> groups,
                 std::vector<platform::PhysicalRect> screens) {
        entries_ = std::move(entries);
        groups_ = std::move(groups);
        screens_ = std::move(screens);
    }
    // False when the pin already waits for an answer.
    bool start(const std::string& pin_id) { return pending_.insert(pin_id).second; }
    void finish(const std::string& pin_id) { pending_.erase(pin_id); }

private:
    std::vector<PinsPageEntry> entries_;
    std::vector<pin::WireGroup> groups_;
    std::vector<platform::PhysicalRect> screens_;
    std::set<std::string> pending_;
};

}  // namespace brivanta::main_window
