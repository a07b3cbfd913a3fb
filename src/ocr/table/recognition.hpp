#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

namespace brivanta::ocr {

struct TableRecognitionResult {
    OcrResult ocr;
    std::optional<TableGrid> table;
    std::optional<std::vector<std::uint64_t>> covered_lines;
    std::optional<core::BilingualText> note; // picked when it is shown
};

// Text plus the best table of an image region. Only text recognition errors and cancellation end
// the call; a table source that fails is reported in the note.
core::Result<TableRecognitionResult> recognize_table(image::BgraImage image, OcrProfile profile,
                                                     const core::Environment& environment,
                                                     const core::CancelToken& token);

} // namespace brivanta::ocr
