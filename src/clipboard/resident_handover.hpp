#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "clipboard/clipboard_write.hpp"

// A copy handed to the resident program, which holds the selection for as long as no other
// program takes it: the copying capture or pin process may end at once, and no background owner
// is started. The way in is the resident's checked mailbox (a socket of this user only); the
// content travels as a sealed memory file attached to one copy-data packet.
namespace brivanta::clipboard {

// The copy-data tag of the hand-over ("LMCB").
inline constexpr std::uint32_t kClipboardHandOverTag = 0x4C4D4342;

// The packet that goes with the content file: the mailbox's copy-data header with the tag, no bytes.
std::vector<std::uint8_t> clipboard_hand_over_packet();

// The copy-data tag of a copy handed over as it is made ("LMCC"): the packet carries the other
// end of a `platform::ClipboardOwnerLaunch`, on which the types, then the content's parts follow.
inline constexpr std::uint32_t kClipboardChannelTag = 0x4C4D4343;
std::vector<std::uint8_t> clipboard_channel_packet();

class ResidentMailboxClipboard final : public ResidentClipboard {
public:
    explicit ResidentMailboxClipboard(std::filesystem::path runtime_dir) : runtime_dir_(std::move(runtime_dir)) {}

    // True once the resident holds the selection; false when none runs, it refused, or it did not
    // answer in time (the caller then keeps the content through a background owner).
    Result<bool> take_clipboard(std::span<const platform::ClipboardItem> items) override;
    // A launch whose other end the resident took; neither a launch nor `whole` when none runs or
    // it refused.
    Channel open_clipboard_channel() override;

private:
    std::filesystem::path runtime_dir_;
};

}  // namespace brivanta::clipboard
