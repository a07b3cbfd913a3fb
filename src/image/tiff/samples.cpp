/*
 * Copies the strips or tiles of a TIFF's current directory into a BGRA image or a buffer of 16-bit
 * samples. The two layout functions accept or refuse the directory, and finish by having
 * chunk_grid compare libtiff's row and chunk sizes with the layout. The two readers then hand a
 * row callback to visit_chunks, which works out the grid again and decodes chunk after chunk into
 * one reused buffer. Inversion, removal of associated alpha and opaque filling come afterwards, in
 * a pass over the finished pixels. The directory must therefore stay current from layout to read.
 */
#include "image/tiff/samples.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "image/codecs/row_conversion.hpp"
#include "image/tiff/tiff_library.hpp"

namespace brivanta::image {

namespace {

// How the directory cuts the image: chunks of `width` × `height` pixels (whole rows for strips),
// one set per plane when the samples are planar.
struct ChunkGrid {
    bool tiled = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t planes = 1;
    std::uint64_t row_bytes = 0;   // one row of one chunk
    std::uint64_t chunk_bytes = 0; // the buffer one chunk is decoded into
};

// Gives nullopt when a chunk dimension is zero or libtiff's sizes disagree with the layout, so
// callers can index the decoded buffer by row_bytes. For 16-bit RGB in strips 100 pixels wide, a
// chunky row is 100 * 3 * 2 = 600 bytes and a planar one 100 * 1 * 2 = 200.
std::optional<ChunkGrid> chunk_grid(TIFF* tiff, const TiffSampleLayout& layout) {
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    ChunkGrid grid;
    grid.tiled = tiff_api().TIFFIsTiled(tiff) != 0;
    grid.planes = planar == PLANARCONFIG_SEPARATE ? layout.channels : 1;
    if (grid.tiled) {
        tiff_api().TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &grid.width);
        tiff_api().TIFFGetField(tiff, TIFFTAG_TILELENGTH, &grid.height);
    } else {
        std::uint32_t rows = 0;
        tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        grid.width = layout.width;
        // A strip height beyond the image, as in the tag's default of the largest 32-bit number,
        // becomes the image height, and zero becomes one row. The inner max keeps the upper bound
        // at 1 or more, because clamp needs its bounds in order even for an empty image.
        grid.height = std::clamp<std::uint32_t>(rows, 1, std::max<std::uint32_t>(layout.height, 1));
    }
    if (grid.width == 0 || grid.height == 0) return std::nullopt;
    // Planar grids have as many planes as channels, so this comes to 1 there and to the full
    // channel count when chunky.
    const std::uint32_t chunk_channels = layout.channels / grid.planes;
    grid.row_bytes = std::uint64_t{grid.width} * chunk_channels * layout.sample_bytes;
    const std::uint64_t libtiff_row =
        grid.tiled ? tiff_api().TIFFTileRowSize64(tiff) : tiff_api().TIFFScanlineSize64(tiff);
    grid.chunk_bytes = tiff_chunk_bytes(tiff);
    // The rows libtiff decodes must be the rows the layout describes.
    if (libtiff_row != grid.row_bytes || grid.chunk_bytes < grid.row_bytes * grid.height)
        return std::nullopt;
    return grid;
}

// Visits every chunk once, in rows of chunks, and hands each of its rows to `put` as (image row,
// first column, columns, first sample, samples a pixel, the row's samples): all samples of a
// pixel when chunky, the one sample of its plane when planar.
template <class Put>
TiffReadOutcome visit_chunks(TIFF* tiff, const TiffSampleLayout& layout,
                             const core::CancelToken& cancel, Put put) {
    const auto grid = chunk_grid(tiff, layout);
    if (!grid) return TiffReadOutcome::Failed;
    std::vector<std::uint8_t> chunk;
    try {
        chunk.resize(static_cast<std::size_t>(grid->chunk_bytes));
    } catch (const std::bad_alloc&) {
        return TiffReadOutcome::Failed;
    }
    for (std::uint32_t top = 0; top < layout.height; top += grid->height) {
        if (cancel.is_cancelled()) return TiffReadOutcome::Cancelled;
        // The last row of chunks may reach below the image: with height 100 and chunks of 64, the
        // passes take 64 and then 36 rows.
        const std::uint32_t rows = std::min(grid->height, layout.height - top);
        const auto needed = static_cast<tmsize_t>(grid->row_bytes * rows);
        const std::uint32_t samples = layout.channels / grid->planes;
        for (std::uint32_t plane = 0; plane < grid->planes; ++plane) {
            // A strip is as wide as the image, so this loop runs once for strips and steps across
            // the columns for tiles.
            for (std::uint32_t left = 0; left < layout.width; left += grid->width) {
                const auto sample_plane = static_cast<std::uint16_t>(plane);
                const tmsize_t got =
                    grid->tiled
                        ? tiff_api().TIFFReadEncodedTile(tiff, tiff_api().TIFFComputeTile(tiff, left, top, 0, sample_plane),
                                              chunk.data(), static_cast<tmsize_t>(chunk.size()))
                        : tiff_api().TIFFReadEncodedStrip(tiff, tiff_api().TIFFComputeStrip(tiff, top, sample_plane),
                                               chunk.data(), needed);
                // libtiff reports failure as -1, which is below `needed` as well, so this one test
                // catches both errors and short data. A bottom tile is asked for whole, but just
                // its rows inside the image have to arrive.
                if (got < needed) return TiffReadOutcome::Failed;
                // Tiles at the right edge carry padding: width 100 with tiles of 64 leaves 36
                // columns in the second. The callback gets the trimmed count, while rows in the
                // buffer stay row_bytes apart.
                const std::uint32_t columns = std::min(grid->width, layout.width - left);
                for (std::uint32_t row = 0; row < rows; ++row) {
                    put(top + row, left, columns, grid->planes == 1 ? 0 : plane, samples,
                        chunk.data() + row * grid->row_bytes);
                }
            }
        }
    }
    return TiffReadOutcome::Done;
}

// Where each sample of an 8-bit pixel goes in BGRA: grey to all three colours, R to byte 2,
// B to byte 0, alpha to byte 3.
struct BgraTargets {
    std::uint8_t count = 0;
    std::uint8_t offsets[3] = {};
};

// With fewer than 3 channels, sample 1 is alpha, otherwise sample 3 is. For colour, 2 - sample
// turns RGB order round: R is 0 and goes to byte 2, G stays at 1, B is 2 and goes to byte 0.
BgraTargets bgra_targets(std::uint32_t channels, std::uint32_t sample) {
    const bool grey = channels < 3;
    if (sample == (grey ? 1u : 3u)) return {1, {3}};
    if (grey) return {3, {0, 1, 2}};
    return {1, {static_cast<std::uint8_t>(2 - sample)}};
}

// One row of float samples (in the host's byte order, as libtiff hands them over) into BGRA.
void float_row_to_bgra(const std::uint8_t* in, std::uint32_t columns, std::uint32_t channels,
                       std::uint32_t first, std::uint32_t samples, std::uint8_t* out) {
    for (std::uint32_t x = 0; x < columns; ++x, out += 4) {
        for (std::uint32_t s = 0; s < samples; ++s, in += 4) {
            float value = 0;
            // The chunk is a plain byte buffer, so the value is copied out instead of being read
            // through a float pointer.
            std::memcpy(&value, in, 4);
            // Chunky rows come with first = 0 and s counting the channels, planar rows with first
            // = plane and s = 0, so the sum names the right sample in both cases.
            const BgraTargets targets = bgra_targets(channels, first + s);
            for (std::uint8_t t = 0; t < targets.count; ++t) out[targets.offsets[t]] = float_to_byte(value);
        }
    }
}

// Divides colour by alpha, rounding to nearest: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
// Colour larger than its alpha is capped at the maximum, and zero alpha gives 0 instead of a
// division by zero. With 16-bit samples the largest sum, 65535 * 65535 + 32767, still fits in 32
// bits.
template <class Sample>
Sample unmultiplied(std::uint32_t colour, std::uint32_t alpha, std::uint32_t maximum) {
    if (alpha == 0) return 0;
    return static_cast<Sample>(std::min(maximum, (colour * maximum + alpha / 2) / alpha));
}

} // namespace

std::optional<TiffSampleLayout> tiff_sample_layout(TIFF* tiff, std::uint16_t photometric,
                                                   std::uint32_t samples_per_pixel,
                                                   int alpha) {
    std::uint16_t bits = 0;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    if ((bits != 8 && bits != 16) || format != SAMPLEFORMAT_UINT) return std::nullopt;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    if (!grey && photometric != PHOTOMETRIC_RGB) return std::nullopt;
    const std::uint32_t channels = (grey ? 1u : 3u) + (alpha != 0 ? 1u : 0u);
    // An extra sample that is not alpha fails here: RGB plus one unspecified sample has 4 samples
    // but counts 3 channels.
    if (channels != samples_per_pixel) return std::nullopt;
    TiffSampleLayout layout;
    tiff_api().TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    tiff_api().TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    layout.channels = channels;
    layout.sample_bytes = bits / 8;
    layout.white_is_zero = photometric == PHOTOMETRIC_MINISWHITE;
    layout.associated_alpha = alpha == EXTRASAMPLE_ASSOCALPHA;
    // Called for its checks alone; visit_chunks builds its own grid when the pixels are read.
    if (!chunk_grid(tiff, layout)) return std::nullopt;
    return layout;
}

std::optional<TiffSampleLayout> tiff_float_layout(TIFF* tiff) {
    std::uint16_t bits = 0;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = 0;
    std::uint16_t samples = 0;
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (bits != 32 || format != SAMPLEFORMAT_IEEEFP) return std::nullopt;
    // Read without a default, so a directory lacking the photometric tag is refused like one that
    // is not RGB.
    if (!tiff_api().TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_RGB)
        return std::nullopt;
    std::uint16_t extra_count = 0;
    const std::uint16_t* extra = nullptr;
    tiff_api().TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    // As libtiff reads integer samples: a fourth sample without an extra-samples tag is
    // associated alpha, an unspecified extra sample is no alpha at all.
    int alpha = samples == 4 && extra_count == 0 ? EXTRASAMPLE_ASSOCALPHA : 0;
    if (extra_count == 1 && extra != nullptr &&
        (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA))
        alpha = extra[0];
    // Four samples whose extra one is unspecified leave alpha at 0 and are refused, since 3 would
    // be expected.
    if (samples != (alpha != 0 ? 4 : 3)) return std::nullopt;
    TiffSampleLayout layout;
    tiff_api().TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    tiff_api().TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    layout.channels = samples;
    layout.sample_bytes = 4;
    layout.associated_alpha = alpha == EXTRASAMPLE_ASSOCALPHA;
    if (!chunk_grid(tiff, layout)) return std::nullopt;
    return layout;
}

std::uint64_t tiff_chunk_bytes(TIFF* tiff) {
    const std::uint64_t bytes = tiff_api().TIFFIsTiled(tiff) ? tiff_api().TIFFTileSize64(tiff) : tiff_api().TIFFStripSize64(tiff);
    return bytes;
}

TiffReadOutcome read_tiff_bgra(TIFF* tiff, const TiffSampleLayout& layout, BgraImage& image,
                               const core::CancelToken& cancel) {
    const std::size_t stride = std::size_t{layout.width} * 4;
    // Remembers whether rows arrived plane by plane; such rows write just the bytes of their own
    // sample, so without an alpha plane byte 3 is still unset after the visit.
    bool planar = false;
    const auto outcome = visit_chunks(
        tiff, layout, cancel,
        [&](std::uint32_t y, std::uint32_t left, std::uint32_t columns, std::uint32_t first,
            std::uint32_t samples, const std::uint8_t* in) {
            std::uint8_t* out = image.pixels.data() + y * stride + std::size_t{left} * 4;
            if (layout.sample_bytes == 4) {
                planar = planar || samples != layout.channels;
                float_row_to_bgra(in, columns, layout.channels, first, samples, out);
                return;
            }
            // Single-channel grey takes this path even when the file is marked planar, since its
            // one plane holds the whole pixel.
            if (samples == layout.channels) {
                chunky_row_to_bgra(in, columns, layout.channels, out);
                return;
            }
            planar = true;
            const BgraTargets targets = bgra_targets(layout.channels, first);
            for (std::uint32_t x = 0; x < columns; ++x, out += 4) {
                for (std::uint8_t t = 0; t < targets.count; ++t) out[targets.offsets[t]] = in[x];
            }
        });
    if (outcome != TiffReadOutcome::Done) return outcome;
    const bool has_alpha = layout.channels == 2 || layout.channels == 4;
    if (has_alpha && !layout.associated_alpha && !layout.white_is_zero) return outcome;
    // This early return relies on chunky_row_to_bgra for the alpha byte. Float rows and planar
    // rows without alpha fall through to the loop below, which sets it to 255.
    if (!has_alpha && !planar && !layout.white_is_zero && layout.sample_bytes == 1) return outcome;
    for (std::size_t at = 0; at < image.pixels.size(); at += 4) {
        std::uint8_t* pixel = image.pixels.data() + at;
        if (!has_alpha) pixel[3] = 255;
        // White-is-zero occurs with grey layouts, where the three colour bytes are equal, so
        // inverting the first serves them all: 10 becomes 245.
        if (layout.white_is_zero)
            pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(255 - pixel[0]);
        if (!layout.associated_alpha) continue;
        for (int c = 0; c < 3; ++c) pixel[c] = unmultiplied<std::uint8_t>(pixel[c], pixel[3], 255);
    }
    return outcome;
}

TiffReadOutcome read_tiff_wide(TIFF* tiff, const TiffSampleLayout& layout, WideSamples& wide,
                               const core::CancelToken& cancel) {
    const std::uint32_t channels = layout.channels;
    const auto outcome = visit_chunks(
        tiff, layout, cancel,
        [&](std::uint32_t y, std::uint32_t left, std::uint32_t columns, std::uint32_t first,
            std::uint32_t samples, const std::uint8_t* in) {
            // The index counts 16-bit samples, not bytes, and is computed in size_t so that large
            // images do not wrap at 32 bits.
            std::uint16_t* out =
                wide.samples.data() + (std::size_t{y} * layout.width + left) * channels;
            if (samples == channels) {
                std::memcpy(out, in, std::size_t{columns} * channels * 2);
                return;
            }
            // A planar row fills one slot in each pixel: plane 1 of RGB lands at samples 1, 4, 7
            // and so on. The source is tightly packed, hence the step of 2 bytes.
            for (std::uint32_t x = 0; x < columns; ++x)
                std::memcpy(out + std::size_t{x} * channels + first, in + 2 * x, 2);
        });
    if (outcome != TiffReadOutcome::Done) return outcome;
    if (!layout.white_is_zero && !layout.associated_alpha) return outcome;
    // Two or four channels end in alpha, which must not be divided by itself, so the colour count
    // leaves it out.
    const std::uint32_t colours = channels == 2 || channels == 4 ? channels - 1 : channels;
    for (std::size_t at = 0; at < wide.samples.size(); at += channels) {
        std::uint16_t* pixel = wide.samples.data() + at;
        // Inverting sample 0 is enough because white_is_zero is set for grey alone; a stored 1000
        // becomes 64535.
        if (layout.white_is_zero) pixel[0] = static_cast<std::uint16_t>(65'535 - pixel[0]);
        if (!layout.associated_alpha) continue;
        for (std::uint32_t c = 0; c < colours; ++c)
            pixel[c] = unmultiplied<std::uint16_t>(pixel[c], pixel[channels - 1], 65'535);
    }
    return outcome;
}

} // namespace brivanta::image
