#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"

// The wire of the resident program's checked mailbox: a socket in the runtime folder that takes
// packets only from processes of this user (`platform::PeerListener`). Every program that hands
// the resident work (a second start, the capture and pin processes, the console) writes these
// packets; the resident reads them.
namespace brivanta::mailbox {

inline constexpr std::uint32_t kPostedMessageMagic = 0x4C4D574D;  // "LMWM"
inline constexpr std::uint32_t kCopyDataMagic = 0x4C4D4344;       // "LMCD"
// The checked socket carries packets of at most 4096 bytes, so copy data is limited to the rest
// after the 8-byte header (the design allows 64 KiB; a Linux path is at most 4096 bytes anyway).
inline constexpr std::size_t kCopyDataLimit = 4096 - 8;

// The design's WM_COPYDATA: a tag (dwData) and its bytes.
struct CopyData {
    std::uint32_t tag = 0;
    std::vector<std::uint8_t> bytes;
};

// The resident's mailbox in the runtime folder.
std::filesystem::path resident_mailbox_path(const std::filesystem::path& runtime_dir);

std::vector<std::uint8_t> encode_copy_data(std::uint32_t tag, std::span<const std::uint8_t> bytes);
// Nullopt for anything but a whole copy-data packet: a wrong magic, a short header, bytes above
// `kCopyDataLimit`.
std::optional<CopyData> decode_copy_data(std::span<const std::uint8_t> bytes);

// Sends one packet and waits up to `timeout_ms` for the answer: true accepted, false refused.
core::Result<bool> send_to_resident(const std::filesystem::path& runtime_dir, std::span<const std::uint8_t> packet,
                                    int timeout_ms);

}  // namespace brivanta::mailbox
