#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

inline constexpr std::uint64_t kClosedPinMaxAgeMs = 604'800'000;  // 7 days
inline constexpr std::uint64_t kMaxWorkspaceBytes = 268'435'456;  // 256 MiB

// A file about to be published: its size counts instead of what the disk holds under the name.
struct PendingAsset {
    std::string name;
    std::uint64_t bytes = 0;
};

struct TrimOptions {
    // The record the caller commits; never removed.
    std::optional<std::string> kept_pin{};
    std::vector<PendingAsset> pending{};
    // False while the relocation of former assets has not been confirmed: nothing is removed.
    bool deletion_allowed = true;
};

// A record the byte budget removed: the user is told, and the removal is logged.
struct TrimmedPin {
    std::string id;
    std::string title;
    bool closed = false;
};

// The count rules: removable records without an image file or closed for more than 7 days go;
// more than 50 active records fail; the oldest removable closed records go while more than 20
// are closed. Removable: deletion allowed, not the kept pin, not in use.
core::Result<void> enforce_active_pin_limit(const std::filesystem::path& root, PinWorkspace& workspace,
                                            const TrimOptions& options);

// The count rules, then the 256 MiB budget of the workspace text and its distinct asset files,
// removing closed records before active ones, oldest first. Answers what the budget removed.
core::Result<std::vector<TrimmedPin>> trim_closed_pins(const std::filesystem::path& root, PinWorkspace& workspace,
                                                       const TrimOptions& options);

}  // namespace brivanta::pin
