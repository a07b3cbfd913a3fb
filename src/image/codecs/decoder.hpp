#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "image/byte_order.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/decode/image_view.hpp"

namespace brivanta::image {

// What a decoder learnt from its header, before it allocates anything of the image's size.
struct DecoderHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The samples the format holds (a 16-bit grey PNM is L16 although the decoder writes BGRA).
    SourceColorType color_type = SourceColorType::Rgba8;
    // Whole-image working memory the decoder keeps beside its output (a progressive JPEG's
    // coefficient arrays), in bytes.
    std::uint64_t workspace_bytes = 0;
    // The orientation the file itself declares, where the decoder reads one (TIFF).
    ImageOrientation orientation = ImageOrientation::Unchanged;
};

// The gate between a decoder's header and its pixels: the caller's every check on the sizes a
// decoder declares (limits, budgets, agreement with a preflight) runs in `admit`, before any
// buffer of the image's size exists.
class DecodeAllowance {
public:
    virtual ~DecodeAllowance() = default;
    virtual core::Result<void> admit(const DecoderHeader& header) = 0;
};

// 16-bit samples as the file holds them, `channels` a pixel (1 grey, 2 grey and alpha, 3 RGB,
// 4 RGBA), rows top to bottom: the decode path converts them through the 16-bit colour
// management instead of narrowing them first.
struct WideSamples {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::vector<std::uint16_t> samples;
};

// What a decoder that keeps 16-bit sources gives: BGRA for every other source.
using DecodedSamples = std::variant<BgraImage, WideSamples>;

// What a decoder reads. On the decode path `view` presents the file with the container walk's
// edits applied (its metadata cut out) and `bytes` is that view in one piece: in place when the
// view is one piece of the file, else joined into a buffer of its own; a decoder that reads the
// view as a stream (`reads_view`) gets no bytes for a view of several pieces. Called without a
// view, `bytes` is the file and a stream reader reads a plain view of it.
struct DecodeInput {
    std::span<const std::uint8_t> bytes;
    ImageView* view = nullptr;
};

// The view a stream-reading decoder reads: the input's own, rewound, or `plain` built over the
// bytes when the input has none.
core::Result<ImageView*> input_view(const DecodeInput& input, std::optional<ImageView>& plain,
                                    const core::CancelToken& cancel);

// One format in the decoder table. `name` is the format as messages spell it ("PNG", "JPEG").
//
// `sniff` tells whether `bytes` start with the format's signature. It reads at most a few header
// bytes, copes with fewer than it needs, and never allocates: the dispatcher asks every entry in
// turn, and the first that accepts names the format.
//
// `decode` gives straight-alpha BGRA rows top to bottom, not yet oriented. It reads the header,
// has it admitted (`allocate_decoded_image`) before a pixel buffer exists, and looks at `cancel`
// between rows or chunks where the library lets it. Every refusal names the format.
//
// `decode_samples`, where a format has it, decodes as `decode` but hands a 16-bit source's
// samples over as they are (`WideSamples`), so that its colour management sees the full
// precision, and reads the input's view where the format reads a stream. The decode path uses
// it where it exists.
struct DecoderEntry {
    const char* name;
    ImageSourceFormat format;
    bool (*sniff)(std::span<const std::uint8_t> bytes);
    core::Result<BgraImage> (*decode)(std::span<const std::uint8_t> bytes,
                                      DecodeAllowance& allowance, const core::CancelToken& cancel);
    core::Result<DecodedSamples> (*decode_samples)(const DecodeInput& input,
                                                   DecodeAllowance& allowance,
                                                   const core::CancelToken& cancel) = nullptr;
    // Whether `decode_samples` reads the input's view as a stream instead of parsing `bytes` in
    // one piece: such a decoder reads a view of several pieces without having it joined first.
    bool reads_view = false;
};

// A zeroed BGRA image of the header's size, once `allowance` has admitted the header.
core::Result<BgraImage> allocate_decoded_image(const DecoderHeader& header,
                                               DecodeAllowance& allowance);

// A zeroed 16-bit sample buffer of the header's size (its colour type one of L16, La16, Rgb16,
// Rgba16), once `allowance` has admitted the header.
core::Result<WideSamples> allocate_wide_samples(const DecoderHeader& header,
                                                DecodeAllowance& allowance);

// The samples narrowed to straight-alpha BGRA without colour management: grey to blue, green and
// red alike, opaque without an alpha sample. For the table's BGRA decoders.
BgraImage narrow_wide_samples(const WideSamples& wide);

// `decode_samples` with a 16-bit result narrowed: the `decode` of a format that has both.
core::Result<BgraImage> narrowed(core::Result<DecodedSamples> decoded);

// "<format> decoding failed: <reason>", the reason often in the library's words.
core::Error decoding_failed(std::string_view format, std::string_view reason);

// "Image reading canceled", the cancelled error of every decode.
core::Error image_reading_cancelled();

// A 16-bit sample rounded to the nearest 8-bit value.
constexpr std::uint8_t narrow_sample_16(std::uint32_t sample) {
    return static_cast<std::uint8_t>((sample * 255 + 32'767) / 65'535);
}

// A linear float sample clipped to 0..1 and scaled to 8 bits, as every float result is shown.
constexpr std::uint8_t float_to_byte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<std::uint8_t>(value * 255.0f + 0.5f);
}

// Whether `bytes` begin with `prefix` (false for a shorter input).
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix);

}  // namespace brivanta::image
