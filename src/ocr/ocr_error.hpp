#pragma once

#include <string>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::ocr {

// The OCR engine's own faults carry one Chinese text in both slots: they are diagnostics that
// travel up unchanged, while only the image-budget and language-pack messages are bilingual.
inline core::Error ocr_error(core::ErrorKind kind, const std::string& zh) {
    return core::Error::untranslated(kind, zh);
}

// The error of a cancelled OCR job. Callers recognise it by its kind (`ErrorKind::cancelled`),
// never by its text; it is a quiet end, not a failure to report.
inline core::Error ocr_cancelled() {
    return ocr_error(core::ErrorKind::cancelled, "OCR 任务已取消");
}

// The words of an OCR job's cancellation, for the cancel source that starts the job.
inline core::CancelMessages ocr_cancel_messages() {
    return {ocr_cancelled().message(), "当前 OCR 请求已有活动推理选项"};
}

} // namespace brivanta::ocr
