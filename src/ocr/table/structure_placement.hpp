#pragma once

#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/table/lines.hpp"

namespace brivanta::ocr {

// The structure model's grid made usable: edges moved onto the image's rules, the recognised
// lines inside its box placed in its cells. A line the box cuts through refuses the structure.
core::Result<TableCandidate>
place_text_in_structure_grid(const OcrResult& result, const RulingLineSet* lines, TableGrid grid);

} // namespace brivanta::ocr
