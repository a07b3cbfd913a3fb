/*
 * Decodes a TIFF held in memory, either to 8-bit BGRA pixels or to 16-bit samples. The callbacks
 * at the top let libtiff read the caller's buffer through a MemoryFile, which also collects the
 * error text that failure later reports. decode_samples opens the file, has libtiff judge and
 * describe the layout, then takes one of two paths: read_wide for plain 16-bit strips, or bands
 * through the RGBA reader followed by to_straight_bgra. decode runs the same path and narrows its
 * result.
 */
#include "image/decoders/tiff.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "TIFF";
// The row count that band_rows aims for when strips or tiles are shorter than this.
constexpr std::uint32_t kBandRows = 64;
// libtiff's own allocations (directories, strip buffers) may each take at most this much.
constexpr tmsize_t kMaxSingleAllocation = 268'435'456;

// The first two bytes give the byte order, and the 16-bit number after them is stored in that
// order: 42 for classic TIFF, 43 for BigTIFF. That is why the zero byte comes last for "II" and
// first for "MM".
bool sniff(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return false;
    const bool little =
        bytes[0] == 'I' && bytes[1] == 'I' && bytes[3] == 0 && (bytes[2] == 42 || bytes[2] == 43);
    const bool big =
        bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
    return little || big;
}

// The source seen by libtiff: the caller's buffer, read in place, and the first error libtiff
// reported, which becomes the decode's message.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    toff_t position = 0;
    std::string error;
};

// Reads short at the end instead of failing: with 100 bytes and position 90, a request for 20
// copies 10 and returns 10. A position at or past the end returns 0, and testing that first keeps
// the subtraction below from wrapping.
tmsize_t read_memory(thandle_t handle, void* target, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size < 0 || file->position >= file->bytes.size()) return 0;
    const auto count =
        std::min<toff_t>(static_cast<toff_t>(size), file->bytes.size() - file->position);
    std::memcpy(target, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t refuse_write(thandle_t, void*, tmsize_t) { return 0; }

// A sum that would wrap around 64 bits is refused with -1 and leaves the position as it was.
// Positions past the end are accepted, and read_memory then returns 0 there.
toff_t seek_memory(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    file->position = base + offset;
    return file->position;
}

// Nothing to release: the buffer belongs to the caller and the MemoryFile to decode_samples.
int close_memory(thandle_t) { return 0; }
toff_t size_of_memory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int no_map(thandle_t, void**, toff_t*) { return 0; }
void no_unmap(thandle_t, void*, toff_t) {}

// Later errors leave the stored text alone. The message is cut to 511 characters by the buffer,
// and returning 1 tells libtiff the error is handled, so its global handler is not called as well.
int keep_first_error(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* file = static_cast<MemoryFile*>(user);
    if (file->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        file->error = module != nullptr ? std::string(module) + ": " + text : std::string(text);
    }
    return 1;
}

int ignore_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct RgbaEnd {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// The fallback names the step that failed, for cases where libtiff reported nothing itself.
core::Error failure(const MemoryFile& file, const char* fallback) {
    return decoding_failed(kFormat, file.error.empty() ? fallback : file.error);
}

// Describes the source's samples, not the pixels produced. Depths below 8 bits fall through to the
// 8-bit types, so a 1-bit grey scan is L8, and colour models other than grey, such as palette,
// count as RGB.
SourceColorType color_type_of(const TIFFRGBAImage& rgba) {
    const bool alpha = rgba.alpha != 0;
    const bool grey =
        rgba.photometric == PHOTOMETRIC_MINISBLACK || rgba.photometric == PHOTOMETRIC_MINISWHITE;
    if (rgba.bitspersample == 32) return alpha ? SourceColorType::Rgba32F : SourceColorType::Rgb32F;
    if (rgba.bitspersample == 16) {
        if (grey) return alpha ? SourceColorType::La16 : SourceColorType::L16;
        return alpha ? SourceColorType::Rgba16 : SourceColorType::Rgb16;
    }
    if (grey) return alpha ? SourceColorType::La8 : SourceColorType::L8;
    return alpha ? SourceColorType::Rgba8 : SourceColorType::Rgb8;
}

// libtiff's RGBA rows hold R, G, B, A bytes with the colour premultiplied by alpha (it
// premultiplies unassociated alpha too); ours are B, G, R, A with straight alpha.
void to_straight_bgra(std::uint8_t* pixels, std::size_t count, bool has_alpha) {
    for (std::size_t i = 0; i < count; ++i, pixels += 4) {
        // The swap comes before the early exit because opaque pixels need their channels reordered
        // too.
        std::swap(pixels[0], pixels[2]);
        const unsigned alpha = pixels[3];
        if (!has_alpha || alpha == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Divides by alpha with rounding: a stored 64 at alpha 128 gives (64 × 255 + 64) / 128
            // = 128. A colour larger than its alpha would exceed 255 and is clamped, and alpha 0
            // is handled apart to avoid dividing by zero.
            pixels[c] = alpha == 0 ? 0
                                   : static_cast<std::uint8_t>(
                                         std::min(255u, (pixels[c] * 255u + alpha / 2) / alpha));
        }
    }
}

// Rows a band reads at once: whole strips (or rows of tiles), since libtiff decodes a strip again
// for every band that touches it, and at least 64 rows where strips are smaller.
std::uint32_t band_rows(TIFF* tiff, std::uint32_t height) {
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    // A file without the rows-per-strip tag gets libtiff's huge default and so lands here as one
    // strip. The result is at least 1, so a loop stepping by it moves forward.
    if (unit == 0 || unit >= height) return std::max<std::uint32_t>(height, 1);
    // The largest whole number of units within 64 rows, or one unit if it is taller: strips of 10
    // rows give 60, strips of 128 give 128.
    return std::max<std::uint32_t>(1, kBandRows / unit) * unit;
}

// A tag value that orientation_from_exif does not recognise leaves the image unturned.
ImageOrientation orientation_of(const TIFFRGBAImage& rgba) {
    return orientation_from_exif(rgba.orientation).value_or(ImageOrientation::Unchanged);
}

// The channels of a 16-bit file whose samples we read as they are: unsigned samples, chunky, in
// strips, grey or RGB with at most an alpha sample beside them. 0 for every other layout, which
// goes through libtiff's RGBA reader.
std::uint32_t wide_channels(TIFF* tiff, const TIFFRGBAImage& rgba) {
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    if (rgba.bitspersample != 16 || planar != PLANARCONFIG_CONTIG ||
        format != SAMPLEFORMAT_UINT || TIFFIsTiled(tiff)) {
        return 0;
    }
    const bool grey =
        rgba.photometric == PHOTOMETRIC_MINISBLACK || rgba.photometric == PHOTOMETRIC_MINISWHITE;
    if (!grey && rgba.photometric != PHOTOMETRIC_RGB) return 0;
    const std::uint32_t channels = (grey ? 1u : 3u) + (rgba.alpha != 0 ? 1u : 0u);
    // Extra samples beyond one alpha make the counts differ: RGB with alpha and a fifth sample
    // gives 4 against 5, so the file is left to the RGBA reader.
    return channels == rgba.samplesperpixel ? channels : 0;
}

// Rows of 16-bit samples read one at a time (libtiff decodes each strip once and puts the
// samples in the host's byte order): white-is-zero grey inverted, associated alpha taken out of
// the colour.
core::Result<DecodedSamples> read_wide(TIFF* tiff, const MemoryFile& file,
                                       const TIFFRGBAImage& rgba, const DecoderHeader& header,
                                       DecodeAllowance& allowance,
                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY(WideSamples wide, allocate_wide_samples(header, allowance));
    const std::size_t row_samples = std::size_t{wide.width} * wide.channels;
    // TIFFReadScanline writes a full scanline into the row it is given, so its length must match
    // ours exactly: 100 RGB pixels are 300 samples, 600 bytes. A longer one would run into the
    // next row, or past the buffer on the last.
    if (TIFFScanlineSize64(tiff) != row_samples * 2) return failure(file, "unexpected row length");
    const bool inverted = rgba.photometric == PHOTOMETRIC_MINISWHITE;
    const bool associated = rgba.alpha == EXTRASAMPLE_ASSOCALPHA;
    for (std::uint32_t y = 0; y < wide.height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        std::uint16_t* row = wide.samples.data() + y * row_samples;
        // Rows are asked for in ascending order, as libtiff needs for compressed strips, which it
        // can only decode forwards.
        if (TIFFReadScanline(tiff, row, y, 0) < 0) return failure(file, "image data");
        for (std::size_t x = 0; x < row_samples; x += wide.channels) {
            std::uint16_t* pixel = row + x;
            const std::uint32_t colours = wide.channels - (rgba.alpha != 0 ? 1 : 0);
            if (inverted) pixel[0] = static_cast<std::uint16_t>(65'535 - pixel[0]);
            if (!associated) continue;
            const std::uint32_t alpha = pixel[wide.channels - 1];
            for (std::uint32_t c = 0; c < colours; ++c) {
                // The same rounding division as in to_straight_bgra, at 16 bits: 16,384 at alpha
                // 32,768 gives 32,768. The largest product, 65,535 × 65,535 plus half of alpha,
                // still fits in 32 unsigned bits.
                pixel[c] = alpha == 0 ? 0
                                      : static_cast<std::uint16_t>(std::min<std::uint32_t>(
                                            65'535, (pixel[c] * 65'535u + alpha / 2) / alpha));
            }
        }
    }
    return wide;
}

core::Result<DecodedSamples> decode_samples(const DecodeInput& input,
                                            DecodeAllowance& allowance,
                                            const core::CancelToken& cancel) {
    const std::span<const std::uint8_t> bytes = input.bytes;
    // Declared before the TIFF handle, which keeps a pointer to it for reads and errors and uses
    // it until closed.
    MemoryFile file{bytes, 0, {}};
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return decoding_failed(kFormat, "out of memory");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_first_error, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignore_warning, nullptr);
    // "m" keeps libtiff from mapping the file: it reads through our procedures only.
    const std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpenExt("memory", "rm", &file, read_memory, refuse_write, seek_memory,
                          close_memory, size_of_memory, no_map, no_unmap, options.get()));
    if (!tiff) return failure(file, "header");
    char refusal[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), refusal)) return decoding_failed(kFormat, refusal);
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageBegin(&rgba, tiff.get(), 0, refusal))
        return decoding_failed(kFormat, refusal);
    // Declared after tiff so that the RGBA state is released while the handle it refers to is
    // still open.
    const std::unique_ptr<TIFFRGBAImage, RgbaEnd> rgba_owner(&rgba);
    // Rows as stored: the orientation goes back to the dispatcher, which applies all eight.
    rgba.req_orientation = rgba.orientation;
    // The decoded size of one strip or tile, passed on in the header before the output is
    // allocated. The signed size is held at 0 or above before it becomes unsigned.
    const std::uint64_t strip_bytes = static_cast<std::uint64_t>(std::max<tmsize_t>(
        TIFFIsTiled(tiff.get()) ? TIFFTileSize(tiff.get()) : TIFFStripSize(tiff.get()), 0));
    const DecoderHeader header{rgba.width, rgba.height, color_type_of(rgba), strip_bytes,
                               orientation_of(rgba)};
    if (wide_channels(tiff.get(), rgba) != 0)
        return read_wide(tiff.get(), file, rgba, header, allowance, cancel);
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    const std::uint32_t band = band_rows(tiff.get(), image.height);
    for (std::uint32_t row = 0; row < image.height; row += band) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        // The last band may be shorter: 200 rows in bands of 60 are read as 60, 60, 60 and 20.
        const std::uint32_t rows = std::min(band, image.height - row);
        rgba.row_offset = static_cast<int>(row);
        rgba.col_offset = 0;
        auto* target = reinterpret_cast<std::uint32_t*>(image.pixels.data() +
                                                        std::size_t{row} * image.width * 4);
        if (!TIFFRGBAImageGet(&rgba, target, image.width, rows)) return failure(file, "image data");
        to_straight_bgra(image.pixels.data() + std::size_t{row} * image.width * 4,
                         std::size_t{rows} * image.width, rgba.alpha != 0);
    }
    return image;
}

// Wraps the bytes as a DecodeInput, so this entry and decode_samples share one reading path.
core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    return narrowed(decode_samples({bytes}, allowance, cancel));
}

} // namespace

// The header's extern declaration gives this const object external linkage; without that include
// it would be local to this file.
constinit const DecoderEntry kTiffDecoder{kFormat, ImageSourceFormat::Tiff, sniff, decode,
                                          decode_samples};

} // namespace brivanta::image
