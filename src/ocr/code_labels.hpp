#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ocr/ocr_result.hpp"

// Where the capture window writes the text of each decoded QR code or barcode: at the centre of
// the code's quad, moved by the recognised area's origin.
namespace brivanta::ocr {

struct DecodedCode {
    std::string text;
    // Relative to the recognised area.
    OcrQuad quad{};
};

struct CodeLabel {
    std::string text;
    float x = 0, y = 0;  // window pixels
};

std::vector<CodeLabel> code_label_points(const std::vector<DecodedCode>& codes, std::uint32_t origin_x,
                                         std::uint32_t origin_y);

}  // namespace brivanta::ocr
