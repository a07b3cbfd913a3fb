#pragma once
// "recovery.json" of a staging folder: what a later start needs to finish an interrupted take.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"

namespace brivanta::recording {

enum class StagingPhase : std::uint8_t { preparing, recording, interrupted };

struct RecoveryManifest {
    // The file name the take was to be published under, in the staging folder's parent (raw
    // bytes: file names need not be UTF-8; written in base64).
    std::string destination_name;
    StagingPhase phase = StagingPhase::preparing;
    std::int64_t created_unix_ms = 0;
    // The staged "video.mp4" once its writer created it: a file found there later under another
    // identity is not the take's (absent in records written before the video existed).
    std::optional<core::FileIdentity> video_identity{};

    friend bool operator==(const RecoveryManifest&, const RecoveryManifest&) = default;
};

std::string write_recovery_manifest(const RecoveryManifest& manifest);
// Refuses a document of another shape, an unknown phase, and a destination name that is empty,
// ".", "..", or holds "/" or NUL: recovery publishes only beside the staging folder.
core::Result<RecoveryManifest> read_recovery_manifest(std::string_view text);

}  // namespace brivanta::recording
