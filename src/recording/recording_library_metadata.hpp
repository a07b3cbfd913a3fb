#pragma once
// Whether a file in a recordings folder is a usable MP4, and the two facts the library shows of
// it: the picture size of its first video track and the movie duration. The box tree is walked
// from the file under fixed budgets (256 boxes, 65,536 bytes, 8 levels); no media is decoded.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>

#include "core/error.hpp"

namespace brivanta::recording {

struct RecordingMetadata {
    // The track header's size in display orientation.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> dimensions;
    std::optional<std::chrono::nanoseconds> duration;
    friend bool operator==(const RecordingMetadata&, const RecordingMetadata&) = default;
};

struct ProbeUnusable {};   // not a usable MP4: wrong kind, a broken rule, a budget, changed meanwhile
struct ProbeCancelled {};
using RecordingProbe = std::variant<RecordingMetadata, ProbeUnusable, ProbeCancelled, core::Error>;

// `cancelled` is asked before every header and every read.
RecordingProbe read_mp4_metadata(const std::filesystem::path& path, const std::function<bool()>& cancelled = {});

}  // namespace brivanta::recording
