// fuzz-links: lumetra_ocr
// Feeds arbitrary bytes as the text a recognition read off a screenshot (which anyone can put on
// the screen): the lines and words of a result are made from it with boxes and quads, then the
// sensitive-text finder, find with its quads, the text layer and the line retry planning run over
// it. Every input must end in matches, a plan or a refusal, never a crash, and every match must
// lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/find/find_match_quads.hpp"
#include "ocr/ocr_text_layer.hpp"
#include "ocr/retry/local_line_plan.hpp"
#include "ocr/sensitive/sensitive_finder.hpp"

namespace {

using namespace brivanta::ocr;

OcrQuad quad_of(const OcrBox& b) {
    const float x0 = float(b.x), y0 = float(b.y), x1 = float(b.x + b.width), y1 = float(b.y + b.height);
    return {OcrPoint{x0, y0}, OcrPoint{x1, y0}, OcrPoint{x1, y1}, OcrPoint{x0, y1}};
}

// Lines at every line feed, words at every space, 8 px per byte and 20 px per line.
OcrResult result_of(std::string_view text) {
    OcrResult result;
    result.text = std::string(text);
    std::size_t start = 0;
    for (std::uint64_t index = 0; start <= text.size() && index < 4096; ++index) {
        const auto feed = std::min(text.find('\n', start), text.size());
        const auto line = text.substr(start, feed - start);
        std::vector<OcrBox> boxes;
        for (std::size_t at = 0; at < line.size();) {
            const auto end = std::min(line.find(' ', at), line.size());
            if (end > at) {
                const OcrBox box{static_cast<std::uint32_t>(8 * at), static_cast<std::uint32_t>(24 * index),
                                 static_cast<std::uint32_t>(8 * (end - at)), 20};
                result.words.push_back({std::string(line.substr(at, end - at)), box, index, quad_of(box), false});
                result.boxes.push_back(box);
                boxes.push_back(box);
            }
            at = end + 1;
        }
        const auto box = union_boxes(boxes);
        result.lines.push_back({std::string(line), box, box ? std::optional(quad_of(*box)) : std::nullopt, false, nullptr});
        start = feed + 1;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t query_length = data[0] % 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto query = bytes.substr(0, std::min(query_length, bytes.size()));
    const auto result = result_of(bytes);

    for (const auto& match : find_sensitive_matches(result)) {
        if (match.start >= match.end || match.end > result.text.size() || match.regions.empty()) std::abort();
    }
    const auto found = find_text_matches(result.text, query);
    if (found.stored.size() > found.total) std::abort();
    if (const auto layer = build_ocr_text_layer(result)) {
        (void)find_match_quads(*layer, found.stored, FindBounds{0, 0, 65535, 65535}, kMarkAllGraphemeBudget);
    }
    const std::uint64_t end = std::min<std::uint64_t>(result.text.size(), query_length + 3);
    (void)plan_local_line_retry(result, query_length % 3, end, RetryImageRect{0, 0, 65535, 400}, 4);
    return 0;
}
