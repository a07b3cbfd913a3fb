#pragma once
// Which video encoders a recording tries, in which order, and what it tells the user when one
// cannot be used: the policy's steps are walked until an encoder opens whose actual kind meets
// the step's requirement.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "recording/mp4_writer.hpp"

namespace brivanta::recording {

enum class EncoderKind : std::uint8_t { hardware, software, unknown };
// cpu_rgb32: the captured BGRA pixels are converted in memory; gpu_nv12: the frames are uploaded
// to the video device as NV12 surfaces.
enum class VideoInput : std::uint8_t { cpu_rgb32, gpu_nv12 };
enum class EncoderRequirement : std::uint8_t { any, hardware, software };
enum class EncoderPolicy : std::uint8_t { automatic, hardware_preferred, hardware_only, software_only };

struct EncoderStep {
    VideoInput input = VideoInput::cpu_rgb32;
    EncoderRequirement requirement = EncoderRequirement::any;
    friend bool operator==(const EncoderStep&, const EncoderStep&) = default;
};

// "auto", "hardware_preferred", "hardware_only", "software_only".
const char* encoder_policy_text(EncoderPolicy policy);
std::vector<EncoderStep> encoder_steps_for_policy(EncoderPolicy policy);

struct OpenedEncoder {
    std::unique_ptr<Mp4Writer> writer;
    EncoderKind kind = EncoderKind::unknown;
};
// Opens the writer of one step; `attempt` counts the steps tried, from 0.
using EncoderOpener = std::function<core::Result<OpenedEncoder>(const EncoderStep& step, std::uint32_t attempt)>;

struct AttemptFailure {
    std::uint32_t attempt = 0;
    EncoderStep step;
    core::Error cause;
};

struct EncoderChoice {
    OpenedEncoder encoder;
    EncoderStep step;
    std::vector<AttemptFailure> failures;  // the steps passed over, in order
};

// The first step whose encoder opens and meets the requirement (an encoder of the wrong or an
// unverifiable kind is dropped and counts as a failure). Every step failing gives an error that
// lists each failure.
core::Result<EncoderChoice> run_encoder_attempts(EncoderPolicy policy, const EncoderOpener& opener);

// The opener of this machine: GPU input and hardware requirements go to VAAPI, which without a
// render node is reported unavailable; the rest to libx264 (software).
EncoderOpener system_encoder_opener(const Mp4WriterParams& params);

}  // namespace brivanta::recording
