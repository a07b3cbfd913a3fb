/*
 * Compresses packed RGB rows to a JPEG in memory through libjpeg. The outer function owns the
 * codec state and the output pointer, and the inner one makes the library calls that can fail by
 * longjmp. Keeping those objects in the outer frame leaves them valid after a jump, so one cleanup
 * path serves success and failure.
 */
#include "image/encoders/jpeg.hpp"

#include <cstdlib>

#include "image/jpeg_state.hpp"

namespace brivanta::image {

namespace {

// Plain C state only between setjmp and the calls that may jump: nothing here has a destructor.
bool compress(jpeg_compress_struct& info, JpegErrorManager& errors, std::uint32_t width,
              std::uint32_t height, const std::uint8_t* rgb, int quality, unsigned char** out,
              unsigned long* out_size) {
    info.err = errors.install();
    // Must come before the first library call that can fail. A later error lands here a second
    // time with a nonzero value.
    if (setjmp(errors.jump) != 0) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, out_size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Resets the coding parameters from in_color_space, so the colour space goes before it and the
    // overrides below after it.
    jpeg_set_defaults(&info);
    info.JFIF_major_version = 1;
    info.JFIF_minor_version = 2;
    info.density_unit = 0;
    info.X_density = 1;
    info.Y_density = 1;
    info.optimize_coding = FALSE;  // the standard Huffman tables
    jpeg_set_quality(&info, quality, TRUE);
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    // Widened first so that row offsets are computed in size_t.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, though it only reads the pixels. next_scanline advances
        // with each write.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

core::Result<std::vector<std::uint8_t>> encode_jpeg_rgb(std::uint32_t width, std::uint32_t height,
                                                        std::span<const std::uint8_t> rgb,
                                                        std::uint8_t quality) {
    // Zeroed so that the destroy call has nothing to release if creation failed early.
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    // Null makes jpeg_mem_dest allocate with malloc.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool done = compress(info, errors, width, height, rgb.data(), quality, &buffer, &size);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out;
    if (done) out.assign(buffer, buffer + size);
    std::free(buffer);
    if (!done) {
        return core::Error::bad_input({std::string("JPEG 编码失败：") + errors.message,
                                       std::string("JPEG encoding failed: ") + errors.message});
    }
    return out;
}

}  // namespace brivanta::image
