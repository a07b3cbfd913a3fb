#include "image/decoders/png.hpp"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>

#include "image/decoders/png_row_reader.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "PNG";
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Frees libpng's read state on every way out (it frees itself after a finished read, and freeing
// again does nothing).
struct PngImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The view as a read-only stdio stream, which libpng's simplified reader accepts beside memory;
// stdio's own buffer is the 8192-byte reader in front of the view.
ssize_t read_view(void* cookie, char* buffer, size_t size) {
    auto* view = static_cast<ImageView*>(cookie);
    return static_cast<ssize_t>(view->read({reinterpret_cast<std::uint8_t*>(buffer), size}));
}

std::unique_ptr<FILE, FileClose> open_view_stream(ImageView& view) {
    return std::unique_ptr<FILE, FileClose>(
        fopencookie(&view, "r", cookie_io_functions_t{read_view, nullptr, nullptr, nullptr}));
}

bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

// The samples of an 8-bit file, from the format libpng reports before any transform is asked for.
SourceColorType color_type_of(png_uint_32 format) {
    const bool colour = (format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool alpha = (format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (colour) return alpha ? SourceColorType::Rgba8 : SourceColorType::Rgb8;
    return alpha ? SourceColorType::La8 : SourceColorType::L8;
}

constexpr SourceColorType kWideTypes[] = {SourceColorType::L16, SourceColorType::La16,
                                          SourceColorType::Rgb16, SourceColorType::Rgba16};

// A 16-bit file through libpng's row reader: the samples as stored (transparency expanded to an
// alpha sample, no gamma applied), in the host's byte order, the cancel flag probed before each
// row. The colour management of 16-bit sources takes them from here.
core::Result<DecodedSamples> decode_wide(ImageView& view, DecodeAllowance& allowance,
                                         const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(view.seek(ImageView::SeekOrigin::Start, 0));
    PngRowReader reader;
    if (!reader.open(view, cancel)) return decoding_failed(kFormat, "out of memory");
    const auto failure = [&reader]() -> core::Error {
        if (reader.cancelled) return image_reading_cancelled();
        return decoding_failed(kFormat, reader.error);
    };
    // The container walk reads the profile, the texts and the EXIF; libpng need not keep them.
    static constexpr png_byte kIgnored[] = "iCCP\0tEXt\0zTXt\0iTXt\0eXIf\0";
    int passes = 1;
    const bool read_info = guarded(reader, [&] {
        png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 5);
        png_read_info(reader.png, reader.info);
        if (png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(reader.png);
        if constexpr (std::endian::native == std::endian::little) png_set_swap(reader.png);
        passes = png_set_interlace_handling(reader.png);
        png_read_update_info(reader.png, reader.info);
    });
    if (!read_info) return failure();
    const unsigned channels = png_get_channels(reader.png, reader.info);
    if (png_get_bit_depth(reader.png, reader.info) != 16 || channels < 1 || channels > 4)
        return decoding_failed(kFormat, "unexpected 16-bit sample layout");
    const DecoderHeader header{png_get_image_width(reader.png, reader.info),
                               png_get_image_height(reader.png, reader.info),
                               kWideTypes[channels - 1]};
    BRIVANTA_TRY(WideSamples wide, allocate_wide_samples(header, allowance));
    if (png_get_rowbytes(reader.png, reader.info) != std::size_t{wide.width} * channels * 2)
        return decoding_failed(kFormat, "unexpected 16-bit row length");
    // Interlaced files pass over every row once per pass, each pass adding its pixels in place.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < wide.height; ++y) {
            if (cancel.is_cancelled()) return image_reading_cancelled();
            auto* row = reinterpret_cast<png_bytep>(wide.samples.data() + std::size_t{y} * wide.width * channels);
            if (!guarded(reader, [&] { png_read_row(reader.png, row, nullptr); })) return failure();
        }
    }
    if (!guarded(reader, [&] { png_read_end(reader.png, nullptr); })) return failure();
    return wide;
}

// The file is read through the input's view, so libpng never sees the metadata chunks the
// container walk has read already.
core::Result<DecodedSamples> decode_samples(const DecodeInput& input, DecodeAllowance& allowance,
                                            const core::CancelToken& cancel) {
    std::optional<ImageView> plain;
    BRIVANTA_TRY(ImageView* view, input_view(input, plain, cancel));
    const auto stream = open_view_stream(*view);
    if (!stream) return decoding_failed(kFormat, "out of memory");
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    const std::unique_ptr<png_image, PngImageFree> owner(&info);
    if (!png_image_begin_read_from_stdio(&info, stream.get())) return decoding_failed(kFormat, info.message);
    if ((info.format & PNG_FORMAT_FLAG_LINEAR) != 0) return decode_wide(*view, allowance, cancel);
    const DecoderHeader header{info.width, info.height, color_type_of(info.format)};
    info.format = PNG_FORMAT_BGRA;
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    if (cancel.is_cancelled()) return image_reading_cancelled();
    if (!png_image_finish_read(&info, nullptr, image.pixels.data(), 0, nullptr)) return decoding_failed(kFormat, info.message);
    return image;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    return narrowed(decode_samples({bytes}, allowance, cancel));
}

}  // namespace

constinit const DecoderEntry kPngDecoder{kFormat, ImageSourceFormat::Png, sniff, decode, decode_samples,
                                         true};

}  // namespace brivanta::image
