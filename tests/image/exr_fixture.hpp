#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfTiledRgbaFile.h>

#include "support/temp_data_dir.hpp"

namespace brivanta::image::testing {

using ExrBytes = std::vector<std::uint8_t>;

// An OpenEXR file written by the OpenEXR library: every pixel (R, G, B, A) of `pixel`, over a
// data window inside (or beyond) the display window.
inline ExrBytes exr_file(const Imath::Box2i& display, const Imath::Box2i& data, Imf::Rgba pixel,
                         Imf::RgbaChannels channels,
                         Imf::Compression compression = Imf::ZIP_COMPRESSION) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "a.exr";
    {
        Imf::Header header(display, data);
        header.compression() = compression;
        Imf::RgbaOutputFile out(path.c_str(), header, channels);
        const int width = data.max.x - data.min.x + 1, height = data.max.y - data.min.y + 1;
        std::vector<Imf::Rgba> pixels(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel);
        out.setFrameBuffer(pixels.data() - data.min.x - data.min.y * width, 1,
                           static_cast<std::size_t>(width));
        out.writePixels(height);
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tiled OpenEXR file with mipmap levels (tiles of 4 × 4), every pixel of `pixel` over
// `width` × `height`; every level is written.
inline ExrBytes tiled_exr_file(int width, int height, Imf::Rgba pixel) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "tiled.exr";
    {
        Imf::Header header(width, height);
        header.compression() = Imf::ZIP_COMPRESSION;
        Imf::TiledRgbaOutputFile out(path.c_str(), header, Imf::WRITE_RGB, 4, 4, Imf::MIPMAP_LEVELS,
                                     Imf::ROUND_DOWN);
        std::vector<Imf::Rgba> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                      pixel);
        out.setFrameBuffer(pixels.data(), 1, static_cast<std::size_t>(width));
        for (int level = 0; level < out.numLevels(); ++level)
            out.writeTiles(0, out.numXTiles(level) - 1, 0, out.numYTiles(level) - 1, level);
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put_u32(ExrBytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void put_u64(ExrBytes& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void put_text(ExrBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

struct ExrChannel {
    std::string name;
    std::int32_t type = 1; // half
    std::int32_t x_sampling = 1;
    std::int32_t y_sampling = 1;
};

inline ExrBytes exr_channel_list(const std::vector<ExrChannel>& channels) {
    ExrBytes out;
    for (const ExrChannel& channel : channels) {
        put_text(out, channel.name);
        put_u32(out, static_cast<std::uint32_t>(channel.type));
        out.insert(out.end(), {0, 0, 0, 0});
        put_u32(out, static_cast<std::uint32_t>(channel.x_sampling));
        put_u32(out, static_cast<std::uint32_t>(channel.y_sampling));
    }
    out.push_back(0);
    return out;
}

inline ExrBytes exr_box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    ExrBytes out;
    for (const std::int32_t v : {x0, y0, x1, y1})
        put_u32(out, static_cast<std::uint32_t>(v));
    return out;
}

inline ExrBytes exr_float(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    ExrBytes out;
    put_u32(out, bits);
    return out;
}

struct ExrAttribute {
    std::string name;
    std::string type;
    ExrBytes value;
};

// One part of a hand-made file: its attributes and its chunks as they follow the part number
// (a scan-line chunk: y, data size, data).
struct ExrPart {
    std::vector<ExrAttribute> attributes;
    std::vector<ExrBytes> chunks;
};

// A scan-line chunk of line `y` holding `data`.
inline ExrBytes exr_line_chunk(std::int32_t y, const ExrBytes& data) {
    ExrBytes out;
    put_u32(out, static_cast<std::uint32_t>(y));
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The attributes the OpenEXR library wants of every scan-line part, with `channels`, the two
// windows and `compression`.
inline std::vector<ExrAttribute> exr_attributes(const std::vector<ExrChannel>& channels,
                                                const ExrBytes& display, const ExrBytes& data,
                                                std::uint8_t compression = 0) {
    return {{"channels", "chlist", exr_channel_list(channels)},
            {"compression", "compression", {compression}},
            {"dataWindow", "box2i", data},
            {"displayWindow", "box2i", display},
            {"lineOrder", "lineOrder", {0}},
            {"pixelAspectRatio", "float", exr_float(1.0f)},
            {"screenWindowCenter", "v2f", ExrBytes(8, 0)},
            {"screenWindowWidth", "float", exr_float(1.0f)}};
}

// Magic, version, each part's header, the offset tables and the chunks; a multi-part file
// (version bit 0x1000) ends its header list with an empty header and numbers its chunks.
inline ExrBytes assemble_exr(std::uint32_t version, const std::vector<ExrPart>& parts) {
    const bool multipart = (version & 0x1000) != 0;
    ExrBytes out{0x76, 0x2f, 0x31, 0x01};
    put_u32(out, version);
    std::size_t chunk_count = 0;
    for (const ExrPart& part : parts) {
        for (const ExrAttribute& attribute : part.attributes) {
            put_text(out, attribute.name);
            put_text(out, attribute.type);
            put_u32(out, static_cast<std::uint32_t>(attribute.value.size()));
            out.insert(out.end(), attribute.value.begin(), attribute.value.end());
        }
        out.push_back(0);
        chunk_count += part.chunks.size();
    }
    if (multipart) out.push_back(0);
    std::uint64_t offset = out.size() + 8 * chunk_count;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (const ExrBytes& chunk : parts[p].chunks) {
            put_u64(out, offset);
            offset += chunk.size() + (multipart ? 4 : 0);
        }
    }
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (const ExrBytes& chunk : parts[p].chunks) {
            if (multipart) put_u32(out, static_cast<std::uint32_t>(p));
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
    }
    return out;
}

// An uncompressed scan-line part of half channels over `width` × `height` from (x, y), every
// sample of channel i holding `values[i]` (half bits).
inline ExrPart exr_flat_part(const std::vector<ExrChannel>& channels,
                             const std::vector<std::uint16_t>& values, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t height,
                             const ExrBytes& display) {
    ExrPart part;
    part.attributes =
        exr_attributes(channels, display, exr_box(x, y, x + width - 1, y + height - 1));
    for (std::int32_t line = 0; line < height; ++line) {
        ExrBytes data;
        for (const std::uint16_t value : values) {
            for (std::int32_t i = 0; i < width; ++i)
                data.insert(data.end(), {static_cast<std::uint8_t>(value),
                                         static_cast<std::uint8_t>(value >> 8)});
        }
        part.chunks.push_back(exr_line_chunk(y + line, data));
    }
    return part;
}

// Half bits of 0.25, 0.5 and 1.0.
inline constexpr std::uint16_t kHalfQuarter = 0x3400;
inline constexpr std::uint16_t kHalfHalf = 0x3800;
inline constexpr std::uint16_t kHalfOne = 0x3c00;

} // namespace brivanta::image::testing
