// fuzz-links: lumetra_image
// Feeds arbitrary bytes to the sampled preview of a large PNG and to the read of a part of it at
// full resolution, as the image viewer uses them: the first eight bytes pick the part (x, y,
// width, height as fractions of the source) and the size it is read at, the rest is the file.
// Both must end in an image whose buffer matches its size, or an error. The preview's limits are
// the viewer's; the resident figure leaves the fuzzer's memory limit room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "image/png/preview.hpp"

namespace {

using namespace brivanta;

void check(const image::BgraImage& image) {
    if (!image.has_consistent_size()) std::abort();
}

std::uint32_t part(std::uint32_t side, std::uint8_t fraction) {
    return static_cast<std::uint32_t>(std::uint64_t{side} * fraction / 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const core::CancelToken cancel;
    std::vector<std::uint8_t> file(data + 8, data + size);
    // 192 MiB counted as held already: what is left is the most one preview may use.
    auto preview = image::build_png_preview(std::move(file), 201'326'592, 65'536, 256, cancel);
    if (!preview) return 0;
    check((*preview)->preview);
    const auto& source = **preview;
    const std::uint32_t x = part(source.source_width, data[0]);
    const std::uint32_t y = part(source.source_height, data[1]);
    const image::PixelRect rect{x, y, std::max(1u, part(source.source_width - x, data[2])),
                                std::max(1u, part(source.source_height - y, data[3]))};
    const image::PreviewSize output{std::max(1u, std::min(rect.width, std::uint32_t{data[4]} * 4 + data[5])),
                                    std::max(1u, std::min(rect.height, std::uint32_t{data[6]} * 4 + data[7]))};
    if (auto region = image::read_png_preview_region(source, rect, output, 201'326'592 + source.weight(), cancel))
        check(*region);
    return 0;
}
