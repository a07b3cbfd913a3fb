/*
 * Compresses a BGRA image to JPEG through libjpeg and streams the result to a byte writer in
 * chunks. The entry point checks the layout and quality, then creates everything that owns memory
 * before entering the function that libjpeg's errors jump back into. Each row is flattened to
 * three bytes a pixel and handed to libjpeg, which fills the destination's buffer and calls back
 * when it must be emptied. A writer's refusal is stored in the destination, because the jump
 * itself can carry no error object.
 */
#include "image/jpeg/encoder.hpp"

#include <optional>
#include <string>
#include <vector>

#include <jerror.h>

#include "image/codecs/encoder.hpp"
#include "image/codecs/flatten.hpp"
#include "image/jpeg/state.hpp"

namespace brivanta::image {

using core::Error;

namespace {

constexpr std::size_t kOutputChunkBytes = 65'536;

// A libjpeg destination that hands each filled buffer to the caller's writer. libjpeg finds it
// through `client_data`; a refusal is kept here and ends the compression through the error
// manager.
struct WriterDestination {
    // The callbacks are captureless because libjpeg takes plain function pointers; they reach this
    // object through `client_data`, which must therefore be set before compression starts.
    explicit WriterDestination(ByteWriter& writer) : out(writer), buffer(kOutputChunkBytes) {
        base.init_destination = [](j_compress_ptr info) { of(info).rewind(); };
        base.empty_output_buffer = [](j_compress_ptr info) -> boolean {
            // libjpeg asks for the whole buffer to go out, whatever the cursor says.
            if (!of(info).pass_on(kOutputChunkBytes)) ERREXIT(info, JERR_FILE_WRITE);
            // libjpeg goes on writing at the cursor after this call, so both cursor and free count
            // must be reset first.
            of(info).rewind();
            return TRUE;
        };
        base.term_destination = [](j_compress_ptr info) {
            auto& destination = of(info);
            // Only the filled part goes out at the end: with 65,000 bytes still free, the last
            // write is 536 bytes.
            if (!destination.pass_on(kOutputChunkBytes - destination.base.free_in_buffer)) ERREXIT(info, JERR_FILE_WRITE);
        };
    }

    static WriterDestination& of(j_compress_ptr info) { return *static_cast<WriterDestination*>(info->client_data); }

    void rewind() {
        base.next_output_byte = buffer.data();
        base.free_in_buffer = buffer.size();
    }

    // Returns before the caller may jump, so nothing made here outlives the call.
    bool pass_on(std::size_t count) {
        auto written = write_from_callback(out, std::span(buffer).first(count));
        if (written) return true;
        refusal = std::move(written).error();
        return false;
    }

    // libjpeg moves the cursor and free count inside this member through `info.dest`, so the
    // object must stay in place during compression.
    jpeg_destination_mgr base{};
    ByteWriter& out;
    std::vector<JOCTET> buffer;
    std::optional<Error> refusal;
};

enum class Compressed { Done, Failed, Cancelled };

// Plain C state only between setjmp and the calls that may jump: everything with a destructor
// belongs to the caller.
Compressed compress(JpegCompressState& jpeg, WriterDestination& destination, const BgraImage& image,
                    int quality, std::span<std::uint8_t> row, const core::CancelToken& cancel) {
    jpeg_compress_struct& info = jpeg.info;
    // The jump target is set before the first libjpeg call, since creating the compressor can
    // already raise an error.
    if (setjmp(jpeg.errors.jump) != 0) return Compressed::Failed;
    jpeg_create_compress(&info);
    info.client_data = &destination;
    info.dest = &destination.base;
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // The defaults depend on the input colour space set above and overwrite the settings changed
    // below, so this call has to stay between them.
    jpeg_set_defaults(&info);
    info.JFIF_major_version = 1;
    info.JFIF_minor_version = 2;
    // Unit 0 makes the 1:1 density a pixel aspect ratio and claims no physical resolution.
    info.density_unit = 0;
    info.X_density = 1;
    info.Y_density = 1;
    info.optimize_coding = FALSE;  // the standard Huffman tables
    // TRUE keeps the scaled quantisation entries within 255, as baseline JPEG requires.
    jpeg_set_quality(&info, quality, TRUE);
    // The defaults halve the chroma resolution in both directions; factors of 1 on all three
    // components keep it full.
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = std::size_t{image.width} * 4;
    // `jpeg_write_scanlines` advances `next_scanline`, which also selects the source row, so the
    // loop has no counter of its own.
    while (info.next_scanline < info.image_height) {
        if (cancel.is_cancelled()) return Compressed::Cancelled;
        flatten_row_onto_white(std::span(image.pixels).subspan(info.next_scanline * stride, stride), row);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    return Compressed::Done;
}

}  // namespace

Result<void> validate_jpeg_quality(std::uint8_t quality) {
    if (quality < 1 || quality > 100) return Error::bad_input({"JPEG 质量应为 1–100", "JPEG quality must be 1–100"});
    return core::ok();
}

Result<void> encode_jpeg(const BgraImage& image, const JpegOptions& options, ByteWriter& out,
                         const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_layout(image.width, image.height, image.pixels));
    BRIVANTA_TRY_VOID(validate_jpeg_quality(options.quality));
    JpegCompressState jpeg;
    WriterDestination destination(out);
    std::vector<std::uint8_t> row(std::size_t{image.width} * 3);
    const Compressed compressed = compress(jpeg, destination, image, options.quality, row, cancel);
    // A refused write also comes back as Failed, so the writer's own error is taken first, ahead
    // of libjpeg's general message.
    if (destination.refusal) return std::move(*destination.refusal);
    switch (compressed) {
    case Compressed::Cancelled: return encoding_cancelled();
    case Compressed::Failed:
        return Error::bad_input({std::string("JPEG 编码失败：") + jpeg.errors.message,
                                 std::string("JPEG encoding failed: ") + jpeg.errors.message});
    case Compressed::Done: break;
    }
    // Reached only after a complete image; a cancelled or failed run returns without flushing, and
    // chunks already handed over are not taken back.
    return out.flush();
}

}  // namespace brivanta::image
