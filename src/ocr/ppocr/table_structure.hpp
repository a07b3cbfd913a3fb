#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ocr/ppocr/runtime.hpp"
#include "ocr/table/grid.hpp"

namespace brivanta::ocr::ppocr {

// The structure model's tokens: "sos", the model's tokens in metadata order, "eos".
using TableVocabulary = std::vector<std::string>;

core::Result<TableVocabulary> load_table_vocabulary(std::string_view metadata);

// [1, 3, 488, 488], planes B, G, R normalised with the ImageNet constants; the image scaled so its
// longer side is 488, placed top-left, zeros elsewhere.
core::Result<OcrTensor> prepare_table_model_input(const image::BgraImage& image);

struct TableModelOutput {
    std::string name;
    std::vector<std::uint64_t> shape;
    std::vector<float> data;
};

// Checks and names the outputs of a table model run (names in session output order).
core::Result<std::vector<TableModelOutput>>
collect_table_model_outputs(const std::vector<std::string>& names, std::vector<OcrTensor> tensors);

struct TableModelOutputs {
    const TableModelOutput* structure;
    const TableModelOutput* boxes;
};
// Tells the structure and box outputs apart by shape, never by name.
core::Result<TableModelOutputs>
read_table_model_outputs(const std::vector<TableModelOutput>& outputs,
                         std::size_t vocabulary_length);

struct StructureToken {
    std::string text;
    std::uint64_t step = 0;
    float probability = 0;
};

core::Result<TableGrid> decode_table_structure_output(const TableModelOutput& structure,
                                                      const TableModelOutput& boxes,
                                                      const TableVocabulary& vocabulary,
                                                      std::uint32_t width, std::uint32_t height);
core::Result<TableGrid> decode_table_tokens(const std::vector<StructureToken>& tokens,
                                            const TableModelOutput& boxes, std::uint32_t width,
                                            std::uint32_t height);

struct CellBox {
    float x0, y0, x1, y1;
};
core::Result<CellBox> table_cell_box(const TableModelOutput& boxes, std::uint64_t step,
                                     std::uint32_t width, std::uint32_t height);
std::optional<float> median_value(std::vector<float> values);

// One flag per recognised line: all set without a list, else exactly the listed (ascending) lines.
std::optional<std::vector<std::uint8_t>>
table_line_coverage_mask(std::size_t count, const std::optional<std::vector<std::uint64_t>>& lines);

// Which of two table candidates to keep by the recognised lines they cover: 0 keeps the reference
// (it covers strictly more), 1 keeps the reference on equal coverage when it is preferred and the
// tested candidate's kind is 0, 2 keeps the tested candidate.
struct CoverageCandidate {
    std::optional<std::vector<std::uint64_t>> lines;
    std::uint8_t kind = 0;
};
std::uint8_t compare_table_line_coverage(const std::optional<std::vector<std::uint64_t>>& reference,
                                         std::size_t count, bool reference_preferred,
                                         const CoverageCandidate& tested);

} // namespace brivanta::ocr::ppocr
