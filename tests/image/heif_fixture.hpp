/*
 * Produces HEIF files in memory in two ways. heif_file lets libheif encode an image, while the box
 * helpers assemble containers byte by byte, so that tests can also describe layouts an encoder
 * would not write. tile_parts joins the two: it lifts the configuration box and coded data out of
 * an encoded file, for HandMade and GridFile to place in a container of their own. Both of these
 * build their meta box twice, first to learn its size and then with the real data offsets. The
 * builders do not check their input, so contradictory values end up in the file as given.
 */
#pragma once

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "image/bgra_image.hpp"

// HEIC and AVIF stills written by libheif's own encoders (x265, aom) for the decode tests.
namespace brivanta::image::heif_fixture {

// The write callback for libheif. `target` is the pointer handed to heif_context_write and must be
// a byte vector; data is appended, so the output stays complete even if it arrives in several
// calls.
inline heif_error append_to_vector(heif_context*, const void* data, size_t size, void* target) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(target);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// grey and ten_bits each choose their own plane layout and fill loop, so at most one of them may
// be set, and alpha takes effect only when both are off. Callers use designated initialisers,
// which must follow the order of these members.
struct Options {
    heif_compression_format format = heif_compression_HEVC;
    int quality = 95;
    bool alpha = false;
    bool grey = false; // the green channel as a 4:0:0 luma plane, as heif-enc writes grey inputs
    bool ten_bits = false; // 10-bit samples (heif-enc's choice for 16-bit inputs), opaque RGB
    int thumbnail = 0;     // the longer side of a thumbnail item ("heif-enc -t"); 0: none
    std::vector<std::uint8_t> exif{}; // TIFF-structured EXIF, stored as an Exif item of the image
};

// The image's opaque colours (alpha kept only with `alpha`), encoded as one primary item.
inline std::vector<std::uint8_t> heif_file(const BgraImage& image, const Options& options = {}) {
    std::vector<std::uint8_t> out;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Without an encoder for the format the result is an empty vector, which callers can test for.
    // The context is freed on this early way out too.
    if (heif_context_get_encoder_for_format(context, options.format, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return out;
    }
    heif_encoder_set_lossy_quality(encoder, options.quality);
    heif_image* picture = nullptr;
    const auto chroma = options.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    const std::size_t channels = options.alpha ? 4 : 3;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    // Grey images have a single luma plane; the colour layouts keep their channels interleaved in
    // one plane.
    const auto layout = options.grey ? heif_channel_Y : heif_channel_interleaved;
    heif_image_create(width, height, options.grey ? heif_colorspace_monochrome : heif_colorspace_RGB,
                      options.grey ? heif_chroma_monochrome
                                   : options.ten_bits ? heif_chroma_interleaved_RRGGBB_LE : chroma,
                      &picture);
    heif_image_add_plane(picture, layout, width, height, options.ten_bits ? 10 : 8);
    // A row in libheif's plane may be longer than its pixels, so the loops below step from row to
    // row by this stride and not by the width.
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture, layout, &stride);
    // The option is part of the loop condition, here and in the two loops below, so for a valid
    // set of options just one of the three fills the plane.
    for (std::uint32_t y = 0; y < image.height && options.ten_bits; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* source = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            // Three samples of two bytes each make 6 bytes a pixel.
            std::uint8_t* target = plane + static_cast<std::size_t>(stride) * y + std::size_t{x} * 6;
            for (int c = 0; c < 3; ++c) {
                // Widens 8 bits to 10 by repeating the top two bits at the bottom, so the full
                // range is kept: 255 becomes 1020 + 3 = 1023, and 128 becomes 512 + 2 = 514. Index
                // 2 - c turns the blue-first source into red-first order.
                const unsigned value = (unsigned{source[2 - c]} << 2) | (source[2 - c] >> 6);
                target[2 * c] = static_cast<std::uint8_t>(value & 0xFF);
                target[2 * c + 1] = static_cast<std::uint8_t>(value >> 8);
            }
        }
    }
    for (std::uint32_t y = 0; y < image.height && options.grey; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x)
            plane[static_cast<std::size_t>(stride) * y + x] = image.pixels[(std::size_t{y} * image.width + x) * 4 + 1];
    }
    for (std::uint32_t y = 0; y < image.height && !options.grey && !options.ten_bits; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* source = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            std::uint8_t* target = plane + static_cast<std::size_t>(stride) * y + std::size_t{x} * channels;
            // BgraImage stores blue first and libheif expects red first, so the outer two channels
            // trade places.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            if (options.alpha) target[3] = source[3];
        }
    }
    heif_image_handle* handle = nullptr;
    // Encoding comes first because the thumbnail and the Exif item are attached to the handle it
    // returns, and both must be in the context before the file is written.
    heif_context_encode_image(context, picture, encoder, nullptr, &handle);
    if (options.thumbnail > 0) {
        heif_image_handle* thumbnail = nullptr;
        heif_context_encode_thumbnail(context, picture, handle, encoder, nullptr, options.thumbnail, &thumbnail);
        heif_image_handle_release(thumbnail);
    }
    if (!options.exif.empty())
        heif_context_add_exif_metadata(context, handle, options.exif.data(), static_cast<int>(options.exif.size()));
    // 1 is the version of libheif's writer interface, and the function receives the finished file.
    heif_writer writer{1, append_to_vector};
    heif_context_write(context, &writer, &out);
    heif_image_handle_release(handle);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

using Bytes = std::vector<std::uint8_t>;

// Appends the value in big-endian order, as the box format requires. Bits that do not fit are
// dropped: 0x1234 in one byte becomes 0x34. Widths above 8 get leading zeros, used for 12 reserved
// bytes below; the test on i avoids shifting a 64-bit value by 64 or more, which is undefined.
inline void put(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : std::uint8_t{0});
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes box(std::string_view type, const Bytes& payload) {
    Bytes out;
    // The size counts its own 4 bytes and the 4 of the type, so a payload of 4 bytes gives 12. The
    // type has to be exactly four characters long for that to hold.
    put(out, 8 + payload.size(), 4);
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes full_box(std::string_view type, std::uint8_t version, std::uint32_t flags,
                      const Bytes& payload) {
    Bytes body;
    // The version fills the top byte and the flags the lower 24 bits: version 2 with flag 1 is
    // written as 02 00 00 01.
    put(body, (std::uint32_t{version} << 24) | flags, 4);
    body.insert(body.end(), payload.begin(), payload.end());
    return box(type, body);
}

inline Bytes ftyp(std::string_view major = "heic", std::vector<std::string_view> brands = {"mif1", "heic"}) {
    Bytes payload(major.begin(), major.end());
    // The minor version, which stands between the major brand and the compatible ones. With the
    // defaults the box is 8 + 4 + 4 + 2 × 4 = 24 bytes long.
    put(payload, 0, 4);
    for (std::string_view brand : brands) payload.insert(payload.end(), brand.begin(), brand.end());
    return box("ftyp", payload);
}

inline Bytes ispe(std::uint32_t width, std::uint32_t height) {
    Bytes payload;
    put(payload, width, 4);
    put(payload, height, 4);
    return full_box("ispe", 0, 0, payload);
}

// A configuration record of Main profile, 4:2:0, 8 bits, 4-byte lengths and no arrays: the
// container accepts it, the bitstream check refuses it for its missing parameter sets.
inline Bytes empty_hvcc() {
    return box("hvcC", {1, 0x01, 0x60, 0, 0, 0, 0x90, 0, 0, 0, 0, 0, 0x5A, 0xF0, 0, 0xFC, 0xFD,
                        0xF8, 0xF8, 0, 0, 0x0F, 0});
}

inline Bytes colr_icc(std::size_t profile_bytes) {
    Bytes payload{'p', 'r', 'o', 'f'};
    // The profile is nothing but zeros after the type, so it serves for its length and not for its
    // contents.
    payload.resize(4 + profile_bytes, 0);
    return box("colr", payload);
}

// A one-item HEIC built by hand: `properties` all associated with item 1 (an "hvc1" unless
// `item_type` says otherwise), its data `coded` in one mdat. `meta_extra` adds children to meta.
struct HandMade {
    Bytes file_type = ftyp();
    std::string_view item_type = "hvc1";
    // Changes only the version number written; the fields of the entry keep the version 2 layout.
    std::uint8_t infe_version = 2;
    std::vector<Bytes> properties = {ispe(64, 64), empty_hvcc()};
    Bytes coded = Bytes(16, 0xAB);
    // The declared widths of the extent's offset and length, 4 bytes each. Another value changes
    // the declaration alone, as bytes() still writes both fields with 4 bytes.
    std::uint8_t iloc_sizes = 0x44;
    std::vector<Bytes> meta_extra;
    std::int64_t extent_shift = 0; // moves the extent away from the mdat payload

    Bytes bytes() const {
        Bytes infe_payload;
        put(infe_payload, 1, 2);
        put(infe_payload, 0, 2);
        infe_payload.insert(infe_payload.end(), item_type.begin(), item_type.end());
        infe_payload.push_back(0);
        Bytes iinf_payload;
        put(iinf_payload, 1, 2);
        const Bytes iinf = full_box("iinf", 0, 0, concat({iinf_payload, full_box("infe", infe_version, 0, infe_payload)}));
        Bytes ipco_payload;
        Bytes ipma_payload;
        // One entry for item 1, followed by its number of associations in a single byte.
        put(ipma_payload, 1, 4);
        put(ipma_payload, 1, 2);
        put(ipma_payload, properties.size(), 1);
        for (std::size_t i = 0; i < properties.size(); ++i) {
            ipco_payload.insert(ipco_payload.end(), properties[i].begin(), properties[i].end());
            // The top bit marks the property as essential and the other seven hold its index,
            // counted from 1. The third property becomes 0x83, and an index above 127 would not
            // fit.
            put(ipma_payload, 0x80 | (i + 1), 1);
        }
        const Bytes iprp = box("iprp", concat({box("ipco", ipco_payload), full_box("ipma", 0, 0, ipma_payload)}));
        Bytes hdlr_payload;
        // Handler type "pict" marks the meta box as one of still images. It stands between a zero
        // field and 12 reserved bytes, and the last zero is an empty name.
        put(hdlr_payload, 0, 4);
        hdlr_payload.insert(hdlr_payload.end(), {'p', 'i', 'c', 't'});
        put(hdlr_payload, 0, 12);
        hdlr_payload.push_back(0);
        Bytes pitm_payload;
        put(pitm_payload, 1, 2);
        const auto meta_with = [&](std::uint64_t data_offset) {
            Bytes iloc_payload{iloc_sizes, 0};
            put(iloc_payload, 1, 2);
            put(iloc_payload, 1, 2);
            put(iloc_payload, 0, 2);
            put(iloc_payload, 1, 2);
            // Added as signed numbers, so a negative shift can move the extent to before the mdat
            // payload.
            put(iloc_payload, static_cast<std::uint64_t>(static_cast<std::int64_t>(data_offset) + extent_shift), 4);
            put(iloc_payload, coded.size(), 4);
            Bytes children = concat({full_box("hdlr", 0, 0, hdlr_payload), full_box("pitm", 0, 0, pitm_payload),
                                     iinf, full_box("iloc", 0, 0, iloc_payload), iprp});
            for (const Bytes& extra : meta_extra) children.insert(children.end(), extra.begin(), extra.end());
            return full_box("meta", 0, 0, children);
        };
        // The offset always takes 4 bytes, so the meta box is equally long whatever the offset is,
        // and a first build with 0 gives its final size. The data then starts after ftyp, meta and
        // the 8-byte mdat header.
        const std::uint64_t meta_size = meta_with(0).size();
        return concat({file_type, meta_with(file_type.size() + meta_size + 8), box("mdat", coded)});
    }
};

// The configuration box (hvcC, header included) and the coded data of a one-item file that
// libheif wrote.
struct TileParts {
    Bytes config_box;
    Bytes coded;
};

inline Bytes clap_box(const std::array<std::uint32_t, 8>& fields) {
    Bytes payload;
    for (std::uint32_t f : fields) put(payload, f, 4);
    return box("clap", payload);
}

// Takes the first place where each tag's four letters occur as the box type. The file must
// therefore contain both tags, and its mdat must hold nothing but the one item's data.
inline TileParts tile_parts(const Bytes& file) {
    const auto payload_of = [&](std::string_view tag) {
        const auto at = std::search(file.begin(), file.end(), tag.begin(), tag.end());
        const auto start = at - 4;
        // The size stands in the 4 bytes before the type and counts the whole box: 00 00 01 00
        // means 256 bytes, header included.
        const std::size_t size = (std::size_t{start[0]} << 24) | (std::size_t{start[1]} << 16) |
                                 (std::size_t{start[2]} << 8) | start[3];
        return Bytes(start, start + static_cast<std::ptrdiff_t>(size));
    };
    const Bytes mdat = payload_of("mdat");
    return {payload_of("hvcC"), Bytes(mdat.begin() + 8, mdat.end())};
}

// A HEIC whose primary item is a grid of `rows` × `columns` cells over the given tiles (hidden
// "hvc1" items 1..n, each with its own hvcC and ispe), with an optional clean aperture on the
// grid. The descriptor sits in the idat.
struct GridFile {
    // In row-major order, left to right and then down. The position also gives the item its id, so
    // tiles[0] is item 1.
    std::vector<TileParts> tiles;
    std::uint32_t tile_width = 64, tile_height = 64;
    std::uint8_t rows = 1, columns = 1;
    std::uint32_t width = 64, height = 64;
    std::optional<std::array<std::uint32_t, 8>> clap;
    bool self_tile = false; // the grid names itself as its last tile

    Bytes bytes() const {
        // The tiles take ids 1 to n and the grid n + 1. That is also the number of items, so the
        // value serves as the entry count of iinf, ipma and iloc as well.
        const std::uint32_t grid_id = static_cast<std::uint32_t>(tiles.size()) + 1;
        Bytes iinf_payload;
        put(iinf_payload, grid_id, 2);
        const auto infe = [](std::uint32_t id, std::string_view type, bool hidden) {
            Bytes payload;
            put(payload, id, 2);
            put(payload, 0, 2);
            payload.insert(payload.end(), type.begin(), type.end());
            payload.push_back(0);
            // Flag 1 marks an item as hidden, so the tiles are not offered as images in their own
            // right.
            return full_box("infe", 2, hidden ? 1 : 0, payload);
        };
        Bytes ipco;
        Bytes ipma;
        put(ipma, grid_id, 4);
        for (std::uint32_t i = 0; i < tiles.size(); ++i) {
            iinf_payload = concat({iinf_payload, infe(i + 1, "hvc1", true)});
            // Tile i adds properties 2i + 1 (hvcC) and 2i + 2 (ispe), and the grid's ispe and clap
            // follow. With two tiles these are 1 and 2, 3 and 4, then 5 and 6. The association
            // indices below depend on this order.
            ipco = concat({ipco, tiles[i].config_box, ispe(tile_width, tile_height)});
            put(ipma, i + 1, 2);
            put(ipma, 2, 1);
            // The decoder configuration is marked essential with the top bit; the size in the next
            // association is not.
            put(ipma, 0x80 | (2 * i + 1), 1);
            put(ipma, 2 * i + 2, 1);
        }
        iinf_payload = concat({iinf_payload, infe(grid_id, "grid", false)});
        ipco = concat({ipco, ispe(width, height)});
        put(ipma, grid_id, 2);
        put(ipma, clap ? 2 : 1, 1);
        put(ipma, 2 * tiles.size() + 1, 1);
        if (clap) {
            ipco = concat({ipco, clap_box(*clap)});
            put(ipma, 0x80 | (2 * tiles.size() + 2), 1);
        }
        Bytes dimg;
        put(dimg, grid_id, 2);
        put(dimg, tiles.size(), 2);
        // The references list the tiles in cell order. With self_tile the last one is replaced by
        // the grid's own id, which makes the grid refer to itself.
        for (std::uint32_t i = 0; i < tiles.size(); ++i) put(dimg, self_tile && i + 1 == tiles.size() ? grid_id : i + 1, 2);
        // Version 0 and flags 0, which declare 16-bit output sizes, then the rows and columns each
        // less one: 1 × 2 cells are stored as 0 and 1.
        Bytes descriptor{0, 0, static_cast<std::uint8_t>(rows - 1), static_cast<std::uint8_t>(columns - 1)};
        put(descriptor, width, 2);
        put(descriptor, height, 2);
        Bytes hdlr_payload;
        put(hdlr_payload, 0, 4);
        hdlr_payload.insert(hdlr_payload.end(), {'p', 'i', 'c', 't'});
        put(hdlr_payload, 0, 12);
        hdlr_payload.push_back(0);
        Bytes pitm_payload;
        put(pitm_payload, grid_id, 2);
        // data_offset is the lambda's own copy and moves forward by each tile's length, so the
        // extents lie one after another: for tiles of 500 and 300 bytes the second starts 500
        // after the first.
        const auto meta_with = [&](std::uint64_t data_offset) {
            Bytes iloc_payload{0x44, 0};
            put(iloc_payload, grid_id, 2);
            for (std::uint32_t i = 0; i < tiles.size(); ++i) {
                put(iloc_payload, i + 1, 2);
                put(iloc_payload, 0, 2); // in the file
                put(iloc_payload, 0, 2);
                put(iloc_payload, 1, 2);
                put(iloc_payload, data_offset, 4);
                put(iloc_payload, tiles[i].coded.size(), 4);
                data_offset += tiles[i].coded.size();
            }
            put(iloc_payload, grid_id, 2);
            put(iloc_payload, 1, 2); // in the idat
            put(iloc_payload, 0, 2);
            put(iloc_payload, 1, 2);
            // Offset 0 counts from the start of the idat payload, so it does not depend on the
            // size of the meta box.
            put(iloc_payload, 0, 4);
            put(iloc_payload, descriptor.size(), 4);
            return full_box("meta", 0, 0,
                            concat({full_box("hdlr", 0, 0, hdlr_payload), full_box("pitm", 0, 0, pitm_payload),
                                    full_box("iinf", 0, 0, iinf_payload), full_box("iloc", 1, 0, iloc_payload),
                                    box("iprp", concat({box("ipco", ipco), full_box("ipma", 0, 0, ipma)})),
                                    full_box("iref", 0, 0, box("dimg", dimg)), box("idat", descriptor)}));
        };
        const Bytes file_type = ftyp();
        const std::uint64_t meta_size = meta_with(0).size();
        Bytes coded;
        // The data has to be joined in the same order in which the extents were laid out above.
        for (const TileParts& tile : tiles) coded = concat({coded, tile.coded});
        return concat({file_type, meta_with(file_type.size() + meta_size + 8), box("mdat", coded)});
    }
};

} // namespace brivanta::image::heif_fixture
