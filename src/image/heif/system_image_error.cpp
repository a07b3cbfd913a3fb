/*
 * Turns failures of the HEIF/AVIF route into `core::Error` values that carry two classifications:
 * a general `core::ErrorKind` for callers at large and the finer `SystemImageErrorKind`, stored in
 * the detail number. The named helpers go through `system_image_error`, which sets both, and
 * `system_image_error_kind` reads the finer one back. Codes from libheif enter by
 * `system_image_error_from_libheif`, which picks the kind and appends the numbers to every text
 * but the budget one.
 */
#include "image/heif/system_image_error.hpp"

#include <libheif/heif.h>

#include <string>

namespace brivanta::image {

namespace {

// Unsupported and InvalidData both fall to the default and become `bad_input`, so only the detail
// number tells them apart afterwards.
core::ErrorKind core_kind(SystemImageErrorKind kind) {
    switch (kind) {
    case SystemImageErrorKind::Unavailable: return core::ErrorKind::unavailable;
    case SystemImageErrorKind::Message: return core::ErrorKind::budget;
    case SystemImageErrorKind::Canceled: return core::ErrorKind::cancelled;
    case SystemImageErrorKind::Failed: return core::ErrorKind::io;
    default: return core::ErrorKind::bad_input;
    }
}

// Both languages get the same suffix: code 2 with subcode 0 adds " (libheif error 2.0)".
core::BilingualText with_code(core::BilingualText text, int code, int subcode) {
    const std::string suffix =
        " (libheif error " + std::to_string(code) + "." + std::to_string(subcode) + ")";
    text.zh += suffix;
    text.en += suffix;
    return text;
}

} // namespace

// The cast is unchecked, so the result means something only for an error built by
// `system_image_error`. A detail of 0 matches no enumerator, since they start at 1.
SystemImageErrorKind system_image_error_kind(const core::Error& error) {
    return static_cast<SystemImageErrorKind>(error.detail());
}

core::Error system_image_error(SystemImageErrorKind kind, core::BilingualText text) {
    return core::Error(core_kind(kind), std::move(text)).with_detail(static_cast<int>(kind));
}

core::Error invalid_system_image(core::BilingualText text) {
    return system_image_error(SystemImageErrorKind::InvalidData, std::move(text));
}

core::Error unsupported_system_image(core::BilingualText text) {
    return system_image_error(SystemImageErrorKind::Unsupported, std::move(text));
}

core::Error system_image_message(core::BilingualText text) {
    return system_image_error(SystemImageErrorKind::Message, std::move(text));
}

core::Error system_image_budget_error() {
    return system_image_message({"系统图片超过尺寸、输出或256MiB可见缓冲预算",
                                 "System image exceeds the dimension, output, or 256 MiB "
                                 "visible-buffer budget"});
}

core::Error system_image_cancelled() {
    return system_image_error(SystemImageErrorKind::Canceled,
                              {"系统图片读取已取消", "System image reading canceled"});
}

core::Result<void> check_system_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return system_image_cancelled();
    return {};
}

core::Error system_image_error_from_libheif(int code, int subcode) {
    // A codec without a decoder plugin is a missing component, not a fault of the file.
    const bool no_decoder =
        code == heif_error_Unsupported_feature && subcode == heif_suberror_Unsupported_codec;
    // Must come before the switch, whose `heif_error_Unsupported_feature` case would otherwise
    // report a missing codec as an unsupported image.
    if (no_decoder || code == heif_error_Plugin_loading_error) {
        return system_image_error(
            SystemImageErrorKind::Unavailable,
            with_code({"系统HEIF/AVIF解码组件或接口不可用",
                       "System HEIF/AVIF decoder component or interface is unavailable"},
                      code, subcode));
    }
    switch (code) {
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
        return unsupported_system_image(
            with_code({"系统不支持此图片编码、操作或像素格式",
                       "The system does not support this image encoding, operation, or pixel "
                       "format"},
                      code, subcode));
    case heif_error_Invalid_input:
        return invalid_system_image(
            with_code({"系统报告图片数据无效", "The system reported invalid image data"}, code,
                      subcode));
    // Running out of memory counts as a budget refusal, so it shares that fixed text and drops the
    // code and subcode.
    case heif_error_Memory_allocation_error:
        return system_image_budget_error();
    default:
        break;
    }
    // Codes not named above end here; the numbers in the text are what distinguishes one cause
    // from another.
    return system_image_error(
        SystemImageErrorKind::Failed,
        with_code({"系统图片解码失败", "System image decoding failed"}, code, subcode));
}

} // namespace brivanta::image
