#pragma once

// Image files for the decode tests, written by the formats' own libraries (libpng, giflib,
// libtiff) or, for formats without one here, by the few lines their file layouts take.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "image/bgra_image.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image::testing {

inline void put_le16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.insert(out.end(),
               {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

inline void put_be16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.insert(out.end(),
               {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

inline void put_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void put_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline std::vector<std::uint8_t> write_png(png_image& info, const void* pixels) {
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, pixels, 0, nullptr)) return {};
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, pixels, 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

inline int write_to_vector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// An asymmetric pattern: every pixel differs from its mirror images and turns; alpha varies unless
// `opaque`.
inline BgraImage pattern_image(std::uint32_t width, std::uint32_t height, bool opaque = false) {
    BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4), 0, width, height};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(17 * x + 3);
            p[1] = static_cast<std::uint8_t>(29 * y + 5);
            p[2] = static_cast<std::uint8_t>(7 * x + 13 * y);
            p[3] = opaque ? 255 : static_cast<std::uint8_t>(255 - 3 * (x + y));
        }
    }
    return image;
}

inline std::vector<std::uint8_t> png_file(const BgraImage& image) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = image.width;
    info.height = image.height;
    info.format = PNG_FORMAT_BGRA;
    return write_png(info, image.pixels.data());
}

// `image` as a PNG file at `path`, for the tests that open files by name.
inline void write_png_file(const std::filesystem::path& path, const BgraImage& image) {
    const std::vector<std::uint8_t> bytes = png_file(image);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> png_grey16_file(std::uint32_t width, std::uint32_t height,
                                                 const std::vector<std::uint16_t>& grey16) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = width;
    info.height = height;
    info.format = PNG_FORMAT_LINEAR_Y;
    return write_png(info, grey16.data());
}

// The offset of a JPEG's first baseline frame header (SOF0) and the length of its segment.
inline std::pair<std::size_t, std::size_t> jpeg_frame_segment(const std::vector<std::uint8_t>& jpeg) {
    std::size_t frame = 2;
    while (!(jpeg[frame] == 0xff && jpeg[frame + 1] == 0xc0))
        frame += 2 + (std::size_t{jpeg[frame + 2]} << 8 | jpeg[frame + 3]);
    return {frame, 2 + (std::size_t{jpeg[frame + 2]} << 8 | jpeg[frame + 3])};
}

// A PNG signature, an IHDR chunk declaring `width` × `height` RGBA, an IDAT chunk holding only the
// start of a zlib stream and IEND: a well-formed container whose image data is missing.
inline std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put_be32(bytes, 13);
    const std::size_t type_at = bytes.size();
    bytes.insert(bytes.end(), {'I', 'H', 'D', 'R'});
    put_be32(bytes, width);
    put_be32(bytes, height);
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    put_be32(bytes, static_cast<std::uint32_t>(crc32(0, bytes.data() + type_at, 17)));
    put_be32(bytes, 2);
    const std::size_t data_at = bytes.size();
    bytes.insert(bytes.end(), {'I', 'D', 'A', 'T', 0x78, 0x9c});
    put_be32(bytes, static_cast<std::uint32_t>(crc32(0, bytes.data() + data_at, 6)));
    put_be32(bytes, 0);
    const std::size_t end_at = bytes.size();
    bytes.insert(bytes.end(), {'I', 'E', 'N', 'D'});
    put_be32(bytes, static_cast<std::uint32_t>(crc32(0, bytes.data() + end_at, 4)));
    return bytes;
}

// A GIF of the image's colours (at most 256) through giflib; `transparent` marks the first pixel's
// colour transparent.
inline std::vector<std::uint8_t> gif_file(const BgraImage& image, bool interlaced,
                                          bool transparent) {
    std::map<std::uint32_t, int> indices;
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> raster;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const std::uint32_t key = image.pixels[i] | (std::uint32_t{image.pixels[i + 1]} << 8) |
                                  (std::uint32_t{image.pixels[i + 2]} << 16);
        auto [at, added] = indices.try_emplace(key, static_cast<int>(colours.size()));
        if (added) colours.push_back({image.pixels[i + 2], image.pixels[i + 1], image.pixels[i]});
        raster.push_back(static_cast<GifPixelType>(at->second));
    }
    while (colours.size() < 256)
        colours.push_back({0, 0, 0});
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_to_vector, &error);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, static_cast<int>(image.width), static_cast<int>(image.height), 8, 0,
                      map);
    if (transparent) {
        GraphicsControlBlock control{};
        control.TransparentColor = raster[0];
        GifByteType block[4];
        const std::size_t length = EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block);
    }
    EGifPutImageDesc(gif, 0, 0, static_cast<int>(image.width), static_cast<int>(image.height),
                     interlaced, nullptr);
    // An interlaced image is written in pass order, as a decoder reads it.
    std::vector<std::uint32_t> rows;
    if (interlaced) {
        for (auto [start, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}}) {
            for (std::uint32_t y = start; y < image.height; y += step)
                rows.push_back(y);
        }
    } else {
        for (std::uint32_t y = 0; y < image.height; ++y)
            rows.push_back(y);
    }
    for (const std::uint32_t y : rows)
        EGifPutLine(gif, &raster[std::size_t{y} * image.width], static_cast<int>(image.width));
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A GIF whose screen and one image declare `width` × `height`, with no image data.
inline std::vector<std::uint8_t> gif_screen_only(std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                  static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), 0x80,
                  0, 0});
    bytes.insert(bytes.end(), 6, 0); // a two-colour global table
    // One image descriptor covering the screen, and a one-byte code stream that ends at once.
    bytes.insert(bytes.end(),
                 {0x2c, 0, 0, 0, 0, static_cast<std::uint8_t>(width),
                  static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(height),
                  static_cast<std::uint8_t>(height >> 8), 0, 2, 0, 0x3b});
    return bytes;
}

// An LZW TIFF of the image (8-bit RGBA, unassociated alpha) through libtiff with an orientation
// tag.
inline std::vector<std::uint8_t> tiff_file(const BgraImage& image, std::uint16_t orientation,
                                           std::uint32_t rows_per_strip) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "a.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    std::vector<std::uint8_t> row(std::size_t{image.width} * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* p = &image.pixels[std::size_t{y} * image.width * 4];
        for (std::uint32_t x = 0; x < image.width; ++x) {
            row[x * 4] = p[x * 4 + 2];
            row[x * 4 + 1] = p[x * 4 + 1];
            row[x * 4 + 2] = p[x * 4];
            row[x * 4 + 3] = p[x * 4 + 3];
        }
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> qoi_file(const BgraImage& image) {
    std::vector<std::uint8_t> bytes = {'q', 'o', 'i', 'f'};
    put_be32(bytes, image.width);
    put_be32(bytes, image.height);
    bytes.insert(bytes.end(), {4, 0});
    // Every pixel as QOI_OP_RGBA, then a run of the last pixel, which the decoder must repeat.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        bytes.insert(bytes.end(), {0xff, image.pixels[i + 2], image.pixels[i + 1], image.pixels[i],
                                   image.pixels[i + 3]});
    }
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    return bytes;
}

inline std::vector<std::uint8_t> farbfeld_file(const BgraImage& image) {
    std::vector<std::uint8_t> bytes = {'f', 'a', 'r', 'b', 'f', 'e', 'l', 'd'};
    put_be32(bytes, image.width);
    put_be32(bytes, image.height);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (const int channel : {2, 1, 0, 3}) {
            // 8-bit v as 16-bit v × 257, which rounds back to v exactly.
            const std::uint8_t v = image.pixels[i + static_cast<std::size_t>(channel)];
            bytes.insert(bytes.end(), {v, v});
        }
    }
    return bytes;
}

inline std::vector<std::uint8_t> text_header_file(const std::string& header,
                                                  const std::vector<std::uint8_t>& binary_samples) {
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), binary_samples.begin(), binary_samples.end());
    return bytes;
}

// A DDS header for `code` ("DXT1", "DXT5", "DX10" naming `dxgi_format`) and `width` × `height`,
// followed by `data_bytes` zero bytes.
inline std::vector<std::uint8_t> dds_file(const char* code, std::uint32_t width,
                                          std::uint32_t height, std::size_t data_bytes,
                                          std::uint32_t dxgi_format = 71) {
    std::vector<std::uint8_t> bytes = {'D', 'D', 'S', ' '};
    put_le32(bytes, 124);
    put_le32(bytes, 0x1007);
    put_le32(bytes, height);
    put_le32(bytes, width);
    bytes.resize(76, 0);
    put_le32(bytes, 32);
    put_le32(bytes, 4);
    bytes.insert(bytes.end(), code, code + 4);
    bytes.resize(128, 0);
    if (std::strcmp(code, "DX10") == 0) {
        put_le32(bytes, dxgi_format);
        put_le32(bytes, 3);
        put_le32(bytes, 0);
        put_le32(bytes, 1);
        put_le32(bytes, 0);
    }
    bytes.resize(bytes.size() + data_bytes, 0);
    return bytes;
}

} // namespace brivanta::image::testing
