#include "image/png/decoder.hpp"

#include <bit>
#include <cstring>
#include <vector>

#include <png.h>

#include "image/codecs/row_conversion.hpp"
#include "image/png/row_reader.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "PNG";
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

// What ended a read: a cancel seen between pieces, or libpng's error.
core::Error failure(const PngRowReader& reader) {
    if (reader.cancelled) return image_reading_cancelled();
    return decoding_failed(kFormat, reader.error);
}

constexpr SourceColorType kWideTypes[] = {SourceColorType::L16, SourceColorType::La16,
                                          SourceColorType::Rgb16, SourceColorType::Rgba16};

// A 16-bit file through libpng's row reader: the samples as stored (transparency expanded to an
// alpha sample, no gamma applied), in the host's byte order, the cancel flag probed before each
// row. The colour management of 16-bit sources takes them from here.
core::Result<DecodedSamples> decode_wide(PngRowReader& reader, DecodeAllowance& allowance,
                                         const core::CancelToken& cancel) {
    int passes = 1;
    const bool set_up = guarded(reader, [&] {
        if (png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(reader.png);
        if constexpr (std::endian::native == std::endian::little) png_set_swap(reader.png);
        passes = png_set_interlace_handling(reader.png);
        png_read_update_info(reader.png, reader.info);
    });
    if (!set_up) return failure(reader);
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
            if (!guarded(reader, [&] { png_read_row(reader.png, row, nullptr); })) return failure(reader);
        }
    }
    if (!guarded(reader, [&] { png_read_end(reader.png, nullptr); })) return failure(reader);
    return wide;
}

// An 8-bit file (or one of fewer bits, or a palette) through libpng's row reader: palettes,
// fewer bits and transparency expanded, gamma brought to sRGB as libpng's simplified reader
// does. Rows of a plain file are read into one row of samples and converted to BGRA here; an
// interlaced file's passes are combined by libpng in the image itself, so libpng turns those
// rows into BGRA.
core::Result<DecodedSamples> decode_narrow(PngRowReader& reader, DecodeAllowance& allowance,
                                           const core::CancelToken& cancel) {
    const png_byte type = png_get_color_type(reader.png, reader.info);
    const bool transparency = png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    const bool colour = (type & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    const bool interlaced = png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE;
    int passes = 1;
    const bool set_up = guarded(reader, [&] {
        png_set_expand(reader.png);
        png_set_alpha_mode(reader.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
        if (interlaced) {
            png_set_gray_to_rgb(reader.png);
            png_set_add_alpha(reader.png, 0xff, PNG_FILLER_AFTER);
            png_set_bgr(reader.png);
            passes = png_set_interlace_handling(reader.png);
        }
        png_read_update_info(reader.png, reader.info);
    });
    if (!set_up) return failure(reader);
    const unsigned channels = png_get_channels(reader.png, reader.info);
    const DecoderHeader header{png_get_image_width(reader.png, reader.info),
                               png_get_image_height(reader.png, reader.info),
                               colour ? (alpha ? SourceColorType::Rgba8 : SourceColorType::Rgb8)
                                      : (alpha ? SourceColorType::La8 : SourceColorType::L8)};
    BRIVANTA_TRY(BgraImage image, allocate_decoded_image(header, allowance));
    const std::size_t stride = std::size_t{image.width} * 4;
    if (png_get_bit_depth(reader.png, reader.info) != 8 || channels < 1 || channels > 4 ||
        png_get_rowbytes(reader.png, reader.info) != (interlaced ? stride : std::size_t{image.width} * channels))
        return decoding_failed(kFormat, "unexpected 8-bit sample layout");
    std::vector<png_byte> row(interlaced ? 0 : std::size_t{image.width} * channels);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < image.height; ++y) {
            if (cancel.is_cancelled()) return image_reading_cancelled();
            std::uint8_t* out = image.pixels.data() + y * stride;
            if (!guarded(reader, [&] { png_read_row(reader.png, interlaced ? out : row.data(), nullptr); }))
                return failure(reader);
            if (!interlaced) chunky_row_to_bgra(row.data(), image.width, channels, out);
        }
    }
    if (!guarded(reader, [&] { png_read_end(reader.png, nullptr); })) return failure(reader);
    return image;
}

// The file is read through the input's view, so libpng never sees the metadata chunks the
// container walk has read already, nor keeps them: the walk reads the profile, the texts and the
// EXIF.
core::Result<DecodedSamples> decode_samples(const DecodeInput& input, DecodeAllowance& allowance,
                                            const core::CancelToken& cancel) {
    std::optional<ImageView> plain;
    BRIVANTA_TRY(ImageView* view, input_view(input, plain, cancel));
    PngRowReader reader;
    if (!reader.open(*view, cancel)) return decoding_failed(kFormat, "out of memory");
    static constexpr png_byte kIgnored[] = "iCCP\0tEXt\0zTXt\0iTXt\0eXIf\0";
    const bool read_info = guarded(reader, [&] {
        png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 5);
        png_read_info(reader.png, reader.info);
    });
    if (!read_info) return failure(reader);
    if (png_get_bit_depth(reader.png, reader.info) == 16)
        return decode_wide(reader, allowance, cancel);
    return decode_narrow(reader, allowance, cancel);
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    return narrowed(decode_samples({bytes}, allowance, cancel));
}

}  // namespace

constinit const DecoderEntry kPngDecoder{kFormat, ImageSourceFormat::Png, sniff, decode, decode_samples,
                                         true};

}  // namespace brivanta::image
