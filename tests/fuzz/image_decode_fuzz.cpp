// fuzz-links: lumetra_image
// Feeds arbitrary bytes to the image decoding entry that opening an image file uses: the decoder
// table picks PNG, JPEG, WebP or BMP by the first bytes and decodes. Every input must end in an
// image whose buffer matches its size, or an error. The pixel allowance is lowered from the
// programs' 1 GiB so that a header naming a huge image is refused instead of filling the fuzzer's
// memory limit, which is the same refusal at a smaller size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/cancel_token.hpp"
#include "image/decoders/decoder_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const brivanta::image::DecodeLimits limits{.decoded_pixels = 4u << 20};
    const auto image = brivanta::image::decode_image(std::span(data, size), limits, brivanta::core::CancelToken{});
    if (image && !image->has_consistent_size()) std::abort();
    return 0;
}
