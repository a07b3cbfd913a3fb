#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

// The codec benchmark's synthetic video: a static base picture per case (grid, lettering, four
// orientation squares) and frame i drawn from it with a moving bar and its label. Fully
// deterministic, so decoded frames can be compared with the picture that was encoded.
namespace brivanta::cli_heavy {

struct SyntheticCodecCase {
    std::string name;
    std::uint32_t encoded_width = 0, encoded_height = 0;
    std::uint32_t source_width = 0, source_height = 0;
    std::uint32_t frame_count = 0;
    std::uint32_t average_bitrate = 0;
};

// The budget figure of a source: width × height × 16 at most 64 MiB.
inline constexpr std::uint64_t kSyntheticFrameBudgetBytes = 64ull << 20;

// Pixels are 0xAARRGGBB words stored little-endian (bytes B, G, R, A), rows packed.
class SyntheticCodecSource {
public:
    // Refuses a source past the budget ("合成素材缓冲预算 <bytes> 超过 64 MiB") and one 280 pixels wide
    // or narrower, where the bar has no room to move.
    static core::Result<SyntheticCodecSource> build(const SyntheticCodecCase& codec_case);

    const SyntheticCodecCase& codec_case() const { return case_; }
    // Frame `index` in the working frame, valid until the next call.
    std::span<const std::uint8_t> render_frame(std::uint32_t index);

private:
    explicit SyntheticCodecSource(SyntheticCodecCase codec_case);

    SyntheticCodecCase case_;
    std::vector<std::uint8_t> base_;
    std::vector<std::uint8_t> frame_;
};

// Draws ASCII digits and capitals of the 5 × 7 bitmap font at `scale`, 6 × scale pixels per
// character; any other character leaves its cell empty. Clipped to the image.
void draw_bitmap_text(std::span<std::uint8_t> pixels, std::uint32_t width, std::int64_t x, std::int64_t y,
                      std::string_view text, std::uint32_t scale, std::uint32_t colour);

}  // namespace brivanta::cli_heavy
