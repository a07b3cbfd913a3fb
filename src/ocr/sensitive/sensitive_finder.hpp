#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/sensitive/sensitive_patterns.hpp"

// Personal data in one recognition result, each match with the image quadrilaterals that cover
// exactly its characters, so that every reported match can be masked. Pure.
namespace brivanta::ocr {

struct SensitiveMatch {
    std::vector<OcrQuad> regions;
    std::uint64_t index = 0;
    // Byte offsets into the full text (the line texts joined by "\n").
    std::uint64_t start = 0, end = 0;
    std::uint64_t line = 0;
    SensitiveKind kind = SensitiveKind::Email;
};

inline constexpr std::size_t kMaxSensitiveMatches = 128;
inline constexpr std::size_t kMaxSensitiveRegions = 4096;

// 1 B … 1 MiB of text that is exactly its 1 … 4096 lines joined, at most 32,768 words on those
// lines, lines of at most 64 KiB without control characters, and bounded engine detail.
bool sensitive_scan_input_is_valid(const OcrResult& result);

// In line order, within a line by (start, end). Empty when nothing was found, the result was
// refused or a limit passed (128 candidates in a line or in all, 4096 regions in all).
std::vector<SensitiveMatch> find_sensitive_matches(const OcrResult& result);

// The upright bounds of a convex quad within 0 … 1,000,000 with a positive size.
struct QuadBounds {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const QuadBounds&, const QuadBounds&) = default;
};
std::optional<QuadBounds> checked_quad_bounds(const OcrQuad& quad);

// Text, words and lines of an acceptable result, without the word-box list.
std::optional<OcrResult> copy_result_for_sensitive_scan(const OcrResult& result);

}  // namespace brivanta::ocr
