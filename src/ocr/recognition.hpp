#pragma once

#include <vector>

#include "core/cancel_token.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
// The OCR job's source type for the callers that still name it (console commands).
#include "core/cancel_token.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

// Which engine reads the text; the caller chooses, nothing falls back from one to the other.
enum class OcrProvider { Ppocr = 0, Windows = 1 };

core::Result<OcrProvider> parse_ocr_provider(std::string_view text);

// The front door of every text recognition: the image is moved in and dropped by the call, the
// token is checked before and after the provider, a cancel drops a finished result. The
// environment is the local engine's (`ppocr::recognize_text_local`).
core::Result<OcrResult> recognize_text(image::BgraImage image, OcrProvider provider,
                                       OcrProfile profile, const core::Environment& environment,
                                       const core::CancelToken& token);

// Detection only, always with the local engine.
core::Result<std::vector<OcrBox>> detect_text(image::BgraImage image, OcrProfile profile,
                                              const core::Environment& environment,
                                              const core::CancelToken& token);

} // namespace brivanta::ocr
