#include "image/decoders/jpeg.hpp"

#include "image/jpeg_state.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "JPEG";

bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// The functions below keep only plain C state between setjmp and the calls that may jump: the
// owner, the image and the token belong to the caller.

bool read_header(JpegDecompressState& jpeg, std::span<const std::uint8_t> bytes) {
    if (setjmp(jpeg.errors.jump) != 0) return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg_mem_src(&jpeg.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg.info, TRUE);
    jpeg.info.out_color_space = JCS_EXT_BGRA;
    return true;
}

enum class RowsRead { Done, Failed, Cancelled };

RowsRead read_rows(JpegDecompressState& jpeg, BgraImage& image, const core::CancelToken& cancel) {
    jpeg_decompress_struct& info = jpeg.info;
    if (setjmp(jpeg.errors.jump) != 0) return RowsRead::Failed;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t{image.width} * 4;
    while (info.output_scanline < info.output_height) {
        if (cancel.is_cancelled()) return RowsRead::Cancelled;
        JSAMPROW row = image.pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return RowsRead::Done;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, core::Budget& decoded_pixels,
                               const core::CancelToken& cancel) {
    JpegDecompressState jpeg;
    if (!read_header(jpeg, bytes)) return decoding_failed(kFormat, jpeg.errors.message);
    BRIVANTA_TRY(auto image, allocate_decoded_image(jpeg.info.image_width, jpeg.info.image_height, kFormat, decoded_pixels));
    switch (read_rows(jpeg, image, cancel)) {
    case RowsRead::Done: return image;
    case RowsRead::Cancelled: return image_reading_cancelled();
    case RowsRead::Failed: break;
    }
    return decoding_failed(kFormat, jpeg.errors.message);
}

}  // namespace

constinit const DecoderEntry kJpegDecoder{kFormat, sniff, decode};

}  // namespace brivanta::image
