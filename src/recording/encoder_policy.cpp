/*
 * Turns an encoder policy into an ordered list of steps and tries them until one opens an encoder
 * of an acceptable kind. run_encoder_attempts owns the loop and the judgement; opening is left to
 * the EncoderOpener it is given, so the order and the rejection rules do not depend on the
 * machine. Steps that fail are kept with their causes, either beside the chosen encoder or joined
 * into the final error.
 */
#include "recording/encoder_policy.hpp"

#include <filesystem>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
}

#include "recording/ffmpeg_library.hpp"

namespace brivanta::recording {
namespace {

// An encoder of unknown kind passes under `any` alone.
bool meets(EncoderRequirement requirement, EncoderKind kind) {
    switch (requirement) {
        case EncoderRequirement::any: return true;
        case EncoderRequirement::hardware: return kind == EncoderKind::hardware;
        case EncoderRequirement::software: return kind == EncoderKind::software;
    }
    return false;
}

core::Error rejection(EncoderKind kind) {
    if (kind == EncoderKind::unknown)
        return core::Error::unavailable({"无法确认编码器类型，不满足编码策略", "The encoder kind cannot be verified for the encoder policy"});
    // Reached after meets has refused, so the kind tells the requirement: refused hardware means
    // software was asked for, and the reverse.
    return kind == EncoderKind::hardware
               ? core::Error::unavailable({"编码策略要求软件编码，实际为硬件编码", "The encoder policy asks for software encoding; the encoder is hardware"})
               : core::Error::unavailable({"编码策略要求硬件编码，实际为软件编码", "The encoder policy asks for hardware encoding; the encoder is software"});
}

// Whether a VAAPI device opens; the hardware encoder needs one.
core::Result<void> vaapi_device() {
    AVBufferRef* device = nullptr;
    const int r = ffmpeg().av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    // Released before the result is checked, so both outcomes free it; av_buffer_unref accepts the
    // null left by a failed create.
    ffmpeg().av_buffer_unref(&device);
    if (r < 0) return std::unexpected(core::Error::unavailable({"VAAPI 不可用", "VAAPI unavailable"}));
    // A device opens: the surface upload path is still to be built, so the step is passed over.
    return std::unexpected(core::Error::unavailable({"VAAPI 编码尚不支持", "VAAPI encoding is unavailable"}));
}

}  // namespace

const char* encoder_policy_text(EncoderPolicy policy) {
    switch (policy) {
        case EncoderPolicy::automatic: return "auto";
        case EncoderPolicy::hardware_preferred: return "hardware_preferred";
        case EncoderPolicy::hardware_only: return "hardware_only";
        case EncoderPolicy::software_only: return "software_only";
    }
    return "auto";
}

std::vector<EncoderStep> encoder_steps_for_policy(EncoderPolicy policy) {
    using enum VideoInput;
    using R = EncoderRequirement;
    switch (policy) {
        case EncoderPolicy::automatic: return {{gpu_nv12, R::any}, {cpu_rgb32, R::any}};
        // The memory input appears twice, so software is tried only after both hardware steps have
        // failed.
        case EncoderPolicy::hardware_preferred:
            return {{gpu_nv12, R::hardware}, {cpu_rgb32, R::hardware}, {cpu_rgb32, R::software}};
        case EncoderPolicy::hardware_only: return {{gpu_nv12, R::hardware}, {cpu_rgb32, R::hardware}};
        case EncoderPolicy::software_only: return {{cpu_rgb32, R::software}};
    }
    return {};
}

core::Result<EncoderChoice> run_encoder_attempts(EncoderPolicy policy, const EncoderOpener& opener) {
    std::vector<AttemptFailure> failures;
    std::uint32_t attempt = 0;
    for (const EncoderStep& step : encoder_steps_for_policy(policy)) {
        // With hardware_preferred and no VAAPI device, the system opener fails attempts 0 and 1
        // and opens libx264 on attempt 2, so the choice carries two failures. A rejected encoder
        // is destroyed at the end of its round, before the next step opens one.
        auto opened = opener(step, attempt);
        if (opened && meets(step.requirement, opened->kind))
            return EncoderChoice{std::move(*opened), step, std::move(failures)};
        failures.push_back({attempt, step, opened ? rejection(opened->kind) : std::move(opened).error()});
        ++attempt;
    }
    std::string zh = "没有可用的视频编码器";
    std::string en = "No video encoder could be used";
    for (const AttemptFailure& failure : failures) {
        zh += "；" + failure.cause.message().zh;
        en += "; " + failure.cause.message().en;
    }
    return std::unexpected(core::Error::unavailable({zh, en}));
}

EncoderOpener system_encoder_opener(const Mp4WriterParams& params) {
    // Captures a copy of the parameters, since the opener may outlive the caller's argument.
    return [params](const EncoderStep& step, std::uint32_t) -> core::Result<OpenedEncoder> {
        if (step.input == VideoInput::gpu_nv12 || step.requirement == EncoderRequirement::hardware) {
            BRIVANTA_TRY_VOID(vaapi_device());
        }
        Mp4WriterParams software = params;
        software.video_encoder = "libx264";
        BRIVANTA_TRY(auto writer, Mp4Writer::open(software));
        return OpenedEncoder{std::move(writer), EncoderKind::software};
    };
}

}  // namespace brivanta::recording
