/*
 * Turns each decoded code into a text label at its quad's centre, keeping the input order.
 */
#include "ocr/code_labels.hpp"

namespace brivanta::ocr {

std::vector<CodeLabel> code_label_points(const std::vector<DecodedCode>& codes, std::uint32_t origin_x,
                                         std::uint32_t origin_y) {
    std::vector<CodeLabel> labels;
    labels.reserve(codes.size());
    for (const auto& code : codes) {
        const auto& q = code.quad;
        // The mean of the corners also suits tilted quads: x values 10, 30, 30, 10 give 20, and
        // origin 100 makes it 120.
        const float cx = (q[0].x + q[1].x + q[2].x + q[3].x) * 0.25F;
        const float cy = (q[0].y + q[1].y + q[2].y + q[3].y) * 0.25F;
        labels.push_back({code.text, static_cast<float>(origin_x) + cx, static_cast<float>(origin_y) + cy});
    }
    return labels;
}

}  // namespace brivanta::ocr
