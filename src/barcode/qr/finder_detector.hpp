#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::barcode {

// Which way round a code is drawn.
enum class QrPolarity : std::uint8_t {
    Dark = 0,  // dark modules on a light ground
    Light = 1, // light modules on a dark ground: an inverted code
};

// One possible finder pattern (the nested square in three corners of every QR code).
struct FinderCandidate {
    std::int64_t last_row = 0; // the row it was last seen in, in the scanned image's own rows
    float x = 0;               // centre
    float y = 0;
    float module_size = 0; // pixels
    std::uint32_t sightings = 0;
    QrPolarity polarity = QrPolarity::Dark;
};

// Row classes, one byte a pixel: what `classify_rows` writes and `scan_finder_rows` reads.
inline constexpr std::uint8_t kClassNeither = 0;
inline constexpr std::uint8_t kClassDark = 1;
inline constexpr std::uint8_t kClassLight = 2;

// Finder patterns of a grey image (one byte a pixel, rows packed) of both polarities: the `Dark`
// ones first, then the `Light` ones. Centres and module sizes are multiplied by `scale` (4 for a
// quarter-size copy); the last rows stay in the scanned image's rows.
std::vector<FinderCandidate> scan_finder_candidates(std::span<const std::uint8_t> grey,
                                                    std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t scale);

// Classes rows [first_row, end_row) of `grey` into `classes` (same layout): dark or light against
// the mean of the 73 pixels around each pixel in its row, or neither.
void classify_rows(std::span<const std::uint8_t> grey, std::uint32_t width, std::uint32_t first_row,
                   std::uint32_t end_row, std::span<std::uint8_t> classes);

// Finder candidates of one polarity in a classified image, at its own scale, in the order they
// were retired from the live list.
std::vector<FinderCandidate> scan_finder_rows(std::span<const std::uint8_t> classes,
                                              std::uint32_t width, std::uint32_t height,
                                              QrPolarity polarity);

// True when the line parallel to A→B, three module sizes towards C, crosses alternating modules
// of about one module each, as the timing pattern between two finders does. Works on the
// full-size grey image; a module counts as dark when it is below `threshold` (light for `Light`).
bool check_timing_line(std::span<const std::uint8_t> grey, std::uint32_t width,
                       std::uint32_t height, const FinderCandidate& a, const FinderCandidate& b,
                       const FinderCandidate& c, std::uint8_t threshold, QrPolarity polarity);

} // namespace brivanta::barcode
