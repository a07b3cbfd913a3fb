#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "image/codecs/decoder.hpp"
#include "image/exr/budget.hpp"

namespace brivanta::image {

// An OpenEXR file opened by the OpenEXR library over the caller's buffer, after its plan was
// approved: the library found the same part, windows and alpha channel as the plan. It reports
// the display window's size and 32-bit float RGB (RGBA with an "A" channel); no profile, EXIF or
// orientation.
class ExrImageDecoder {
public:
    ExrImageDecoder(ExrImageDecoder&&) noexcept;
    ExrImageDecoder& operator=(ExrImageDecoder&&) noexcept;
    ~ExrImageDecoder();

    std::uint32_t width() const;
    std::uint32_t height() const;
    SourceColorType color_type() const;
    // width × height × 12 (16 with alpha): the float image `read_exr_image` writes.
    std::uint64_t total_bytes() const;

    struct State;

private:
    explicit ExrImageDecoder(std::unique_ptr<State> state);
    friend core::Result<ExrImageDecoder> open_exr_decoder(std::span<const std::uint8_t>,
                                                          const ExrDecodePlan&,
                                                          const core::CancelToken&);
    friend core::Result<void> read_exr_image(ExrImageDecoder&, std::span<std::uint8_t>);

    std::unique_ptr<State> state_;
};

// Parses the headers through a reader that looks at `cancel` before and after every read and
// seek, and refuses a file in which the library's first flat RGB part differs from `plan`.
core::Result<ExrImageDecoder> open_exr_decoder(std::span<const std::uint8_t> bytes,
                                               const ExrDecodePlan& plan,
                                               const core::CancelToken& cancel);

// The display window's R, G, B (and A) as little-endian 32-bit floats, row by row; display
// pixels without data stay 0.0. `out` must be exactly `total_bytes()` long. The library reads on
// a worker thread with a 2 MiB stack while the caller waits; nothing is written to `out` unless
// the whole part was read.
core::Result<void> read_exr_image(ExrImageDecoder& decoder, std::span<std::uint8_t> out);

// The planned part decoded through the adapter into BGRA: floats clipped to 0..1, opaque without
// an alpha channel. `allowance` admits the float image before any pixel buffer exists.
core::Result<BgraImage> decode_planned_openexr(std::span<const std::uint8_t> bytes,
                                               const ExrDecodePlan& plan,
                                               DecodeAllowance& allowance,
                                               const core::CancelToken& cancel);

// The decoder table's OpenEXR entry: the file planned with its own length as the accounted
// source, then decoded as above.
extern const DecoderEntry kOpenExrDecoder;

} // namespace brivanta::image
