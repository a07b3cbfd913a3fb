/*
 * Maps the kinds of staged files to their fixed names by numeric value, so changing a value
 * changes the name it stands for.
 */
#include "recording/recovery_file_kind.hpp"

#include <fmt/format.h>

namespace brivanta::recording {

std::array<RecoveryFileKind, kRecoveryFileKinds> all_recovery_file_kinds() {
    std::array<RecoveryFileKind, kRecoveryFileKinds> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = static_cast<RecoveryFileKind>(i);
    return kinds;
}

std::string recovery_file_name(RecoveryFileKind kind) {
    switch (kind) {
    case RecoveryFileKind::video: return "video.mp4";
    case RecoveryFileKind::gif: return "result.gif";
    case RecoveryFileKind::system_audio: return "system.wav";
    case RecoveryFileKind::microphone: return "mic.wav";
    default:
        // Value 4 gives attempt 0 and value 9 gives attempt 5.
        return fmt::format("encoder-attempt-{}.mp4",
                           static_cast<unsigned>(kind) - static_cast<unsigned>(RecoveryFileKind::encoder_attempt_0));
    }
}

bool is_recovery_mp4_kind(RecoveryFileKind kind) {
    const auto value = static_cast<unsigned>(kind);
    // The range test comes first, as shifting by 32 or more is undefined. For microphone, 0x3F1 >>
    // 3 is 0x7E, whose lowest bit is 0: not an MP4.
    return value < kRecoveryFileKinds && ((0x3F1u >> value) & 1u) != 0;
}

}  // namespace brivanta::recording
