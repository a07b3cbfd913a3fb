#pragma once
// The ten files a staging folder can hold, by one byte each: the take's video, its GIF, its two
// audio tracks and the encoder's six attempts. The unfinished-recordings panel lists them in this
// order and offers its verification and copy for the MP4 ones only.
#include <array>
#include <cstdint>
#include <string>

namespace brivanta::recording {

enum class RecoveryFileKind : std::uint8_t {
    video = 0,
    gif = 1,
    system_audio = 2,
    microphone = 3,
    encoder_attempt_0 = 4, // … encoder_attempt_0 + 5
};

inline constexpr std::size_t kRecoveryFileKinds = 10;

// Every kind, in kind order.
std::array<RecoveryFileKind, kRecoveryFileKinds> all_recovery_file_kinds();
// "video.mp4", "result.gif", "system.wav", "mic.wav", "encoder-attempt-0.mp4" … "encoder-attempt-5.mp4".
std::string recovery_file_name(RecoveryFileKind kind);
// The video and the encoder attempts (mask 0x3F1 over the value).
bool is_recovery_mp4_kind(RecoveryFileKind kind);

}  // namespace brivanta::recording
