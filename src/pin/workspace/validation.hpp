#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// Workspace limits.
inline constexpr std::size_t kMaxPinGroups = 32;
inline constexpr std::size_t kMaxPinRecords = 70;
inline constexpr std::size_t kMaxActivePins = 50;
inline constexpr std::size_t kMaxClosedPins = 20;
inline constexpr std::size_t kMaxGroupNameCharacters = 64;
inline constexpr std::size_t kMaxPinTitleCharacters = 256;
inline constexpr std::uint32_t kMaxExactCaptureSide = 16384;

enum class EmptyName : std::uint8_t { refused, allowed };

// At most `max_characters` Unicode scalar values, no control character (U+0000-U+001F,
// U+007F-U+009F) and, unless allowed, something besides white space.
core::Result<void> check_pin_name(std::string_view name, std::size_t max_characters, EmptyName empty);

// A group's own rules: its id ("0" or a group id) and its name.
core::Result<void> check_pin_group(const WireGroup& group);

// Zoom factors finite in 0.0001..8, opacity >= 26, turns <= 3, brightness -100..100, window
// sides 1..30000; x and y are not limited.
core::Result<void> check_pin_window_state(const WireState& state, const WirePlacement& placement);
core::Result<void> check_exact_capture_size(WindowSizing sizing, const WirePlacement& placement);

// Whether a record's documents are at hand (a listing reads records without them).
enum class RecordDocuments : std::uint8_t { absent, loaded };

// The rules of one record after another, in order: its id, unique and in one of the groups, its
// status, title and window values, how its documents (when loaded) and asset names fit together,
// and an asset stem no record admitted before it uses. A record that breaks one is not admitted,
// so the records after it are checked as if it were not there.
class PinRecordChecks {
public:
    explicit PinRecordChecks(const std::vector<WireGroup>& groups);
    core::Result<void> admit(const PinRecord& record, RecordDocuments documents);

private:
    std::set<std::string, std::less<>> groups_;
    std::set<std::string, std::less<>> ids_;
    std::set<std::string, std::less<>> stems_;
};

// Every rule of a stored workspace, in order; the first broken one decides the error.
core::Result<void> validate_pin_workspace(const PinWorkspace& workspace);

}  // namespace brivanta::pin
