#include "image/tiff/decoder.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

#include "image/tiff/samples.hpp"
#include "image/tiff/tiff_library.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "TIFF";
constexpr std::uint32_t kBandRows = 64;
// libtiff's own allocations (directories, strip buffers) may each take at most this much.
constexpr tmsize_t kMaxSingleAllocation = 268'435'456;

bool sniff(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return false;
    const bool little =
        bytes[0] == 'I' && bytes[1] == 'I' && bytes[3] == 0 && (bytes[2] == 42 || bytes[2] == 43);
    const bool big =
        bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
    return little || big;
}

// The source seen by libtiff: the input's view, read and sought through libtiff's procedures,
// and the first error libtiff reported, which becomes the decode's message.
struct ViewFile {
    ImageView* view = nullptr;
    std::string error;
};

tmsize_t read_view(thandle_t handle, void* target, tmsize_t size) {
    if (size <= 0) return 0;
    auto* file = static_cast<ViewFile*>(handle);
    return static_cast<tmsize_t>(
        file->view->read({static_cast<std::uint8_t*>(target), static_cast<std::size_t>(size)}));
}

tmsize_t refuse_write(thandle_t, void*, tmsize_t) { return 0; }

// libtiff passes a relative offset as the unsigned form of a signed one.
toff_t seek_view(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<ViewFile*>(handle);
    const auto origin = whence == SEEK_CUR   ? ImageView::SeekOrigin::Current
                        : whence == SEEK_END ? ImageView::SeekOrigin::End
                                             : ImageView::SeekOrigin::Start;
    if (origin == ImageView::SeekOrigin::Start && offset > static_cast<toff_t>(INT64_MAX))
        return static_cast<toff_t>(-1);
    const auto position = file->view->seek(origin, static_cast<std::int64_t>(offset));
    return position ? *position : static_cast<toff_t>(-1);
}

int close_view(thandle_t) { return 0; }
toff_t size_of_view(thandle_t handle) { return static_cast<ViewFile*>(handle)->view->size(); }

// A view in one piece is handed to libtiff as a read-only mapping: it then decodes each strip or
// tile from the view's memory instead of copying it into a buffer of its own first.
int map_view(thandle_t handle, void** base, toff_t* size) {
    const auto piece = static_cast<ViewFile*>(handle)->view->contiguous();
    if (!piece || piece->empty()) return 0;
    *base = const_cast<std::uint8_t*>(piece->data());
    *size = piece->size();
    return 1;
}
void unmap_view(thandle_t, void*, toff_t) {}

int keep_first_error(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* file = static_cast<ViewFile*>(user);
    if (file->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        file->error = module != nullptr ? std::string(module) + ": " + text : std::string(text);
    }
    return 1;
}

int ignore_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* tiff) const { tiff_api().TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { tiff_api().TIFFOpenOptionsFree(options); }
};
struct RgbaEnd {
    void operator()(TIFFRGBAImage* image) const { tiff_api().TIFFRGBAImageEnd(image); }
};

core::Error failure(const ViewFile& file, const char* fallback) {
    return decoding_failed(kFormat, file.error.empty() ? fallback : file.error);
}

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
        std::swap(pixels[0], pixels[2]);
        const unsigned alpha = pixels[3];
        if (!has_alpha || alpha == 255) continue;
        for (int c = 0; c < 3; ++c) {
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
    if (tiff_api().TIFFIsTiled(tiff))
        tiff_api().TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    if (unit == 0 || unit >= height) return std::max<std::uint32_t>(height, 1);
    return std::max<std::uint32_t>(1, kBandRows / unit) * unit;
}

ImageOrientation orientation_of(std::uint16_t tag) {
    return orientation_from_exif(tag).value_or(ImageOrientation::Unchanged);
}

// Float RGB has no place in libtiff's RGBA interface, so its header comes from the tags.
DecoderHeader float_header(TIFF* tiff, const TiffSampleLayout& layout) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    return {layout.width, layout.height,
            layout.channels == 4 ? SourceColorType::Rgba32F : SourceColorType::Rgb32F,
            tiff_chunk_bytes(tiff), orientation_of(orientation)};
}

// A layout read chunk by chunk, 8-bit into BGRA and 16-bit as samples for the 16-bit colour
// management.
core::Result<DecodedSamples> read_layout(TIFF* tiff, const ViewFile& file,
                                         const TiffSampleLayout& layout,
                                         const DecoderHeader& header, DecodeAllowance& allowance,
                                         const core::CancelToken& cancel) {
    DecodedSamples decoded;
    TiffReadOutcome outcome = TiffReadOutcome::Failed;
    if (layout.sample_bytes == 2) {
        BRIVANTA_TRY(WideSamples wide, allocate_wide_samples(header, allowance));
        outcome = read_tiff_wide(tiff, layout, wide, cancel);
        decoded = std::move(wide);
    } else {
        BRIVANTA_TRY(BgraImage image, allocate_decoded_image(header, allowance));
        outcome = read_tiff_bgra(tiff, layout, image, cancel);
        decoded = std::move(image);
    }
    if (outcome == TiffReadOutcome::Cancelled) return image_reading_cancelled();
    if (outcome == TiffReadOutcome::Failed) return failure(file, "image data");
    return decoded;
}

// Every other layout through libtiff's RGBA interface, in bands of rows.
core::Result<DecodedSamples> read_rgba(TIFF* tiff, const ViewFile& file, TIFFRGBAImage& rgba,
                                       const DecoderHeader& header, DecodeAllowance& allowance,
                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    const std::uint32_t band = band_rows(tiff, image.height);
    for (std::uint32_t row = 0; row < image.height; row += band) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        const std::uint32_t rows = std::min(band, image.height - row);
        rgba.row_offset = static_cast<int>(row);
        rgba.col_offset = 0;
        auto* target = reinterpret_cast<std::uint32_t*>(image.pixels.data() +
                                                        std::size_t{row} * image.width * 4);
        if (!tiff_api().TIFFRGBAImageGet(&rgba, target, image.width, rows)) return failure(file, "image data");
        to_straight_bgra(image.pixels.data() + std::size_t{row} * image.width * 4,
                         std::size_t{rows} * image.width, rgba.alpha != 0);
    }
    return image;
}

core::Result<DecodedSamples> decode_samples(const DecodeInput& input,
                                            DecodeAllowance& allowance,
                                            const core::CancelToken& cancel) {
    std::optional<ImageView> plain;
    BRIVANTA_TRY(ImageView* view, input_view(input, plain, cancel));
    ViewFile file{view, {}};
    BRIVANTA_TRY_VOID(load_tiff());
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(tiff_api().TIFFOpenOptionsAlloc());
    if (!options) return decoding_failed(kFormat, "out of memory");
    tiff_api().TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    tiff_api().TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_first_error, &file);
    tiff_api().TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignore_warning, nullptr);
    const std::unique_ptr<TIFF, TiffClose> tiff(
        tiff_api().TIFFClientOpenExt("memory", "r", &file, read_view, refuse_write, seek_view, close_view,
                          size_of_view, map_view, unmap_view, options.get()));
    if (!tiff) return failure(file, "header");
    if (const auto layout = tiff_float_layout(tiff.get()))
        return read_layout(tiff.get(), file, *layout, float_header(tiff.get(), *layout), allowance,
                           cancel);
    char refusal[1024] = {};
    if (!tiff_api().TIFFRGBAImageOK(tiff.get(), refusal)) return decoding_failed(kFormat, refusal);
    TIFFRGBAImage rgba{};
    // Stop at the first strip or tile that cannot be read: otherwise libtiff leaves its rows
    // blank and reports the image whole.
    if (!tiff_api().TIFFRGBAImageBegin(&rgba, tiff.get(), 1, refusal))
        return decoding_failed(kFormat, refusal);
    const std::unique_ptr<TIFFRGBAImage, RgbaEnd> rgba_owner(&rgba);
    // Rows as stored: the orientation goes back to the dispatcher, which applies all eight.
    rgba.req_orientation = rgba.orientation;
    const DecoderHeader header{rgba.width, rgba.height, color_type_of(rgba),
                               tiff_chunk_bytes(tiff.get()), orientation_of(rgba.orientation)};
    if (const auto layout =
            tiff_sample_layout(tiff.get(), rgba.photometric, rgba.samplesperpixel, rgba.alpha))
        return read_layout(tiff.get(), file, *layout, header, allowance, cancel);
    return read_rgba(tiff.get(), file, rgba, header, allowance, cancel);
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    return narrowed(decode_samples({bytes}, allowance, cancel));
}

} // namespace

constinit const DecoderEntry kTiffDecoder{kFormat, ImageSourceFormat::Tiff, sniff, decode,
                                          decode_samples, true};

} // namespace brivanta::image
