// fuzz-links: lumetra_image
// Feeds arbitrary bytes to the image decode dispatcher that every file opening goes through: the
// format is recognised from the bytes, checked, decoded and oriented. The first byte picks the
// budget mode, so the shared modes' workspace checks are exercised too. Every input must end in an
// image whose buffer matches its size, or an error. The output budget is lowered from the
// programs' 256 MiB so that a header naming a huge image is refused instead of filling the
// fuzzer's memory limit, which is the same refusal at a smaller size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/cancel_token.hpp"
#include "image/decode/dispatcher.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using brivanta::image::DecodeBudgetMode;
    const auto mode = static_cast<DecodeBudgetMode>(data[0] % 4);
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    brivanta::image::DecodeRequest request;
    request.bytes = bytes;
    request.capacity = bytes.size();
    request.output_budget = 16u << 20;
    request.mode = mode;
    const auto image = brivanta::image::decode_image_source(request, brivanta::core::CancelToken{});
    if (image && !image->pixels.has_consistent_size()) std::abort();
    return 0;
}
