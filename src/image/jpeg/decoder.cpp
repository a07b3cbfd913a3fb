#include "image/jpeg/decoder.hpp"

#include <string>

#include <jerror.h>

#include "image/jpeg/state.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "JPEG";

bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// libjpeg reports image data that ends early only as a warning and decodes on with gray, so a
// cut file would come out as a whole image: the source runs out (JWRN_JPEG_EOF), or a scan's
// data stops at a marker before its last block (JWRN_HIT_MARKER, for a file cut and closed with
// an end marker again, or a few bytes declaring a huge image). Valid data never raises either.
bool is_premature_end(int message_code) { return message_code == JWRN_JPEG_EOF || message_code == JWRN_HIT_MARKER; }

// Ends the decode at those warnings as a fatal error would, leaving the code in `msg_code` for
// `failure` to tell them apart. Every other message (the library's recoverable warnings about
// odd but decodable data, and its trace lines) is dropped: the library's standard handler prints
// them raw on stderr, which a decoded image has no use for. It is only ever called from inside
// the library calls below, after their setjmp.
void end_at_premature_end(j_common_ptr info, int level) {
    if (level < 0 && is_premature_end(info->err->msg_code)) {
        std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
    }
}

// Every scan of a progressive file is decoded over the whole image before the first row comes
// out, and a few bytes of end-of-band runs make a scan: a small file of thousands of scans costs
// many seconds of CPU while staying under every size limit, and the row loop's cancel check
// never runs meanwhile. Real encoders write a dozen scans or so (one per coefficient band and
// component, with refinements, stays below a hundred), so more than this many ends the decode.
constexpr int kMaxScans = 100;

// libjpeg calls its progress monitor while it reads each scan, once per row of blocks; there the
// scan count is bounded and a cancel reaches the scan loop. Like a fatal error it leaves by the
// error manager's jump, with `stop` telling why.
enum class ScanStop { None, Cancelled, TooManyScans };

struct ScanGuard {
    jpeg_progress_mgr base;
    const core::CancelToken* cancel;
    ScanStop stop;
};

void guard_scans(j_common_ptr common) {
    auto* guard = reinterpret_cast<ScanGuard*>(common->progress);
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (guard->cancel->is_cancelled()) guard->stop = ScanStop::Cancelled;
    else if (info->input_scan_number > kMaxScans) guard->stop = ScanStop::TooManyScans;
    else return;
    std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->jump, 1);
}

core::Error too_many_scans() {
    return core::Error::budget({"JPEG 解码失败：扫描数超过 " + std::to_string(kMaxScans) + " 个",
                                "JPEG decoding failed: more than " + std::to_string(kMaxScans) +
                                    " scans"});
}

// libjpeg's source over the view, 8192 bytes at a time. At the view's end it gives the warning
// and the end marker that libjpeg's own memory source gives, so a cut file ends as one.
struct ViewSource {
    jpeg_source_mgr base;
    ImageView* view;
    JOCTET buffer[8192];
};

void init_view_source(j_decompress_ptr) {}
void term_view_source(j_decompress_ptr) {}

boolean fill_view_buffer(j_decompress_ptr info) {
    static const JOCTET kEnd[2] = {0xff, JPEG_EOI};
    auto* source = reinterpret_cast<ViewSource*>(info->src);
    const std::size_t count = source->view->read({source->buffer, sizeof source->buffer});
    if (count == 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->base.next_input_byte = kEnd;
        source->base.bytes_in_buffer = sizeof kEnd;
        return TRUE;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = count;
    return TRUE;
}

void skip_view_data(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& base = *info->src;
    auto left = static_cast<std::size_t>(count);
    while (left > base.bytes_in_buffer) {
        left -= base.bytes_in_buffer;
        fill_view_buffer(info);
    }
    base.next_input_byte += left;
    base.bytes_in_buffer -= left;
}

void attach_view_source(ViewSource& source, ImageView& view) {
    source.view = &view;
    source.base.init_source = init_view_source;
    source.base.fill_input_buffer = fill_view_buffer;
    source.base.skip_input_data = skip_view_data;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = term_view_source;
    source.base.next_input_byte = nullptr;
    source.base.bytes_in_buffer = 0;
}

core::Error failure(const JpegDecompressState& jpeg) {
    if (is_premature_end(jpeg.errors.base.msg_code)) {
        return core::Error::bad_input({"JPEG 解码失败：图像数据提前结束", "JPEG decoding failed: the image data ends early"});
    }
    return decoding_failed(kFormat, jpeg.errors.message);
}

std::uint64_t round_up(JDIMENSION value, int multiple) {
    const auto step = static_cast<std::uint64_t>(multiple);
    return (value + step - 1) / step * step;
}

// A JPEG of several scans (progressive, or sequential with fewer components a scan than the
// frame has) is decoded into whole-image coefficient arrays before its first row comes out: one
// 128-byte block per 8 × 8 samples of every component, padded to whole sampling units as libjpeg
// pads them. A tiny file can declare a huge image, and those arrays (1.5 GiB for a 16384 × 16384
// colour image) come on top of the pixels, so they are counted before the library allocates them.
std::uint64_t coefficient_buffer_bytes(jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(&info)) return 0;
    std::uint64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        bytes += round_up(component.width_in_blocks, component.h_samp_factor) *
                 round_up(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

bool is_cmyk(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// CMYK samples to BGRA: red is (1 − C)(1 − K), and so on. Adobe's writers store the samples
// inverted (an APP14 marker says so), so there the stored values are already 1 − C and 1 − K.
void cmyk_row_to_bgra(std::uint8_t* row, std::uint32_t width, bool inverted) {
    for (std::uint32_t x = 0; x < width; ++x, row += 4) {
        unsigned ink[4] = {row[0], row[1], row[2], row[3]};
        if (!inverted) {
            for (unsigned& value : ink)
                value = 255 - value;
        }
        const unsigned k = ink[3];
        row[0] = static_cast<std::uint8_t>((ink[2] * k + 127) / 255);
        row[1] = static_cast<std::uint8_t>((ink[1] * k + 127) / 255);
        row[2] = static_cast<std::uint8_t>((ink[0] * k + 127) / 255);
        row[3] = 255;
    }
}

// The functions below keep only plain C state between setjmp and the calls that may jump: the
// owner, the image and the token belong to the caller.

bool read_header(JpegDecompressState& jpeg, ViewSource& source, std::uint64_t& coefficient_bytes) {
    if (setjmp(jpeg.errors.jump) != 0) return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg.info.src = &source.base;
    jpeg_read_header(&jpeg.info, TRUE);
    // libjpeg converts CMYK to nothing but CMYK: those rows come out as 4 bytes a pixel too and
    // are turned into BGRA in place.
    jpeg.info.out_color_space = is_cmyk(jpeg.info) ? JCS_CMYK : JCS_EXT_BGRA;
    coefficient_bytes = coefficient_buffer_bytes(jpeg.info);
    return true;
}

enum class RowsRead { Done, Failed, Cancelled, TooManyScans };

RowsRead read_rows(JpegDecompressState& jpeg, ScanGuard& guard, BgraImage& image,
                   const core::CancelToken& cancel) {
    jpeg_decompress_struct& info = jpeg.info;
    if (setjmp(jpeg.errors.jump) != 0) {
        switch (guard.stop) {
        case ScanStop::Cancelled: return RowsRead::Cancelled;
        case ScanStop::TooManyScans: return RowsRead::TooManyScans;
        case ScanStop::None: return RowsRead::Failed;
        }
    }
    info.progress = &guard.base;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t{image.width} * 4;
    while (info.output_scanline < info.output_height) {
        if (cancel.is_cancelled()) return RowsRead::Cancelled;
        JSAMPROW row = image.pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
        if (info.out_color_space == JCS_CMYK)
            cmyk_row_to_bgra(row, image.width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return RowsRead::Done;
}

SourceColorType color_type_of(const jpeg_decompress_struct& info) {
    return info.num_components == 1 ? SourceColorType::L8 : SourceColorType::Rgb8;
}

// The file is read through the input's view: libjpeg never sees the profile and EXIF segments
// the container walk has read already.
core::Result<DecodedSamples> decode_samples(const DecodeInput& input, DecodeAllowance& allowance,
                                            const core::CancelToken& cancel) {
    std::optional<ImageView> plain;
    BRIVANTA_TRY(ImageView* view, input_view(input, plain, cancel));
    ViewSource source{};
    attach_view_source(source, *view);
    JpegDecompressState jpeg;
    jpeg.errors.base.emit_message = end_at_premature_end;
    std::uint64_t coefficient_bytes = 0;
    if (!read_header(jpeg, source, coefficient_bytes)) return failure(jpeg);
    const DecoderHeader header{jpeg.info.image_width, jpeg.info.image_height,
                               color_type_of(jpeg.info), coefficient_bytes};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    ScanGuard guard{{}, &cancel, ScanStop::None};
    guard.base.progress_monitor = guard_scans;
    switch (read_rows(jpeg, guard, image, cancel)) {
    case RowsRead::Done: return image;
    case RowsRead::Cancelled: return image_reading_cancelled();
    case RowsRead::TooManyScans: return too_many_scans();
    case RowsRead::Failed: break;
    }
    return failure(jpeg);
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    return narrowed(decode_samples({bytes}, allowance, cancel));
}

}  // namespace

constinit const DecoderEntry kJpegDecoder{kFormat, ImageSourceFormat::Jpeg, sniff, decode, decode_samples,
                                          true};

}  // namespace brivanta::image
