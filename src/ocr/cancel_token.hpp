#pragma once

#include "core/cancel_token.hpp"
#include "ocr/ocr_error.hpp"

namespace brivanta::ocr {

// The names the capture OCR task and the console commands still use for the core's cancel token:
// the source of one OCR job, worded as the OCR engine's. The engine itself takes the receiving
// end, `const core::CancelToken&`.
class OcrCancelToken : public core::CancelSource {
public:
    OcrCancelToken() : core::CancelSource(ocr_cancel_messages()) {}
};

inline bool is_ocr_cancelled_error(const core::Error& error) {
    return core::is_cancelled_error(error);
}

using OcrCancelHook = core::CancelHook;
using core::CancelOutcome;

} // namespace brivanta::ocr
