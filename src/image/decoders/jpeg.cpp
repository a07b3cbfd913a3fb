#include "image/decoders/jpeg.hpp"

#include <jerror.h>

#include "image/jpeg_state.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "JPEG";

bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// libjpeg reports data that ends early only as a warning (JWRN_JPEG_EOF) and decodes on with
// gray, so a cut file would come out as a whole image. That warning ends the decode here as a
// fatal error would, leaving its code in `msg_code` for `failure` to tell it apart; every other
// message goes to the library's standard handler. It is only ever called from inside the
// library calls below, after their setjmp.
void end_at_premature_end(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
    }
    static const auto standard = [] {
        jpeg_error_mgr manager{};
        return jpeg_std_error(&manager)->emit_message;
    }();
    standard(info, level);
}

core::Error failure(const JpegDecompressState& jpeg) {
    if (jpeg.errors.base.msg_code == JWRN_JPEG_EOF) {
        return core::Error::bad_input(
            {"JPEG 解码失败：文件在图像数据结束前中断", "JPEG decoding failed: the file ends before its image data does"});
    }
    return decoding_failed(kFormat, jpeg.errors.message);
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
    jpeg.errors.base.emit_message = end_at_premature_end;
    if (!read_header(jpeg, bytes)) return failure(jpeg);
    BRIVANTA_TRY(auto image, allocate_decoded_image(jpeg.info.image_width, jpeg.info.image_height, kFormat, decoded_pixels));
    switch (read_rows(jpeg, image, cancel)) {
    case RowsRead::Done: return image;
    case RowsRead::Cancelled: return image_reading_cancelled();
    case RowsRead::Failed: break;
    }
    return failure(jpeg);
}

}  // namespace

constinit const DecoderEntry kJpegDecoder{kFormat, sniff, decode};

}  // namespace brivanta::image
