#pragma once

#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "image/bgra_image.hpp"

// HEIC and AVIF stills written by libheif's own encoders (x265, aom) for the decode tests.
namespace brivanta::image::heif_fixture {

inline heif_error append_to_vector(heif_context*, const void* data, size_t size, void* target) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(target);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// libheif 1.15 writes the configuration record's six constraint-flag bytes as zero while x265
// sets some in the parameter sets; the format wants them equal, and so does the decoder's
// preflight. Copies them from the record's VPS (emulation prevention removed) into the record.
inline void match_record_constraint_flags(std::vector<std::uint8_t>& file) {
    const std::uint8_t tag[] = {'h', 'v', 'c', 'C'};
    const auto found = std::search(file.begin(), file.end(), std::begin(tag), std::end(tag));
    if (found == file.end()) return;
    const std::size_t record = static_cast<std::size_t>(found - file.begin()) + 4;
    // The first array's first NAL unit: array byte, count (2), length (2), then the unit.
    const std::size_t unit = record + 23 + 5;
    std::vector<std::uint8_t> rbsp;
    int zeros = 0;
    for (std::size_t i = unit + 2; i < file.size() && rbsp.size() < 16; ++i) {
        if (zeros == 2 && file[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = file[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(file[i]);
    }
    // After 4 bytes of VPS fields: profile byte, 4 compatibility bytes, 6 constraint bytes.
    std::copy(rbsp.begin() + 9, rbsp.begin() + 15, file.begin() + static_cast<std::ptrdiff_t>(record) + 6);
}

struct Options {
    heif_compression_format format = heif_compression_HEVC;
    int quality = 95;
    bool alpha = false;
    std::vector<std::uint8_t> exif{}; // TIFF-structured EXIF, stored as an Exif item of the image
};

// The image's opaque colours (alpha kept only with `alpha`), encoded as one primary item.
inline std::vector<std::uint8_t> heif_file(const BgraImage& image, const Options& options = {}) {
    std::vector<std::uint8_t> out;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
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
    heif_image_create(width, height, heif_colorspace_RGB, chroma, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* source = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            std::uint8_t* target = plane + static_cast<std::size_t>(stride) * y + std::size_t{x} * channels;
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            if (options.alpha) target[3] = source[3];
        }
    }
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(context, picture, encoder, nullptr, &handle);
    if (!options.exif.empty())
        heif_context_add_exif_metadata(context, handle, options.exif.data(), static_cast<int>(options.exif.size()));
    heif_writer writer{1, append_to_vector};
    heif_context_write(context, &writer, &out);
    heif_image_handle_release(handle);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
    if (options.format == heif_compression_HEVC) match_record_constraint_flags(out);
    return out;
}

using Bytes = std::vector<std::uint8_t>;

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
    put(out, 8 + payload.size(), 4);
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes full_box(std::string_view type, std::uint8_t version, std::uint32_t flags,
                      const Bytes& payload) {
    Bytes body;
    put(body, (std::uint32_t{version} << 24) | flags, 4);
    body.insert(body.end(), payload.begin(), payload.end());
    return box(type, body);
}

inline Bytes ftyp(std::string_view major = "heic", std::vector<std::string_view> brands = {"mif1", "heic"}) {
    Bytes payload(major.begin(), major.end());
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
    payload.resize(4 + profile_bytes, 0);
    return box("colr", payload);
}

// A one-item HEIC built by hand: `properties` all associated with item 1 (an "hvc1" unless
// `item_type` says otherwise), its data `coded` in one mdat. `meta_extra` adds children to meta.
struct HandMade {
    Bytes file_type = ftyp();
    std::string_view item_type = "hvc1";
    std::uint8_t infe_version = 2;
    std::vector<Bytes> properties = {ispe(64, 64), empty_hvcc()};
    Bytes coded = Bytes(16, 0xAB);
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
        put(ipma_payload, 1, 4);
        put(ipma_payload, 1, 2);
        put(ipma_payload, properties.size(), 1);
        for (std::size_t i = 0; i < properties.size(); ++i) {
            ipco_payload.insert(ipco_payload.end(), properties[i].begin(), properties[i].end());
            put(ipma_payload, 0x80 | (i + 1), 1);
        }
        const Bytes iprp = box("iprp", concat({box("ipco", ipco_payload), full_box("ipma", 0, 0, ipma_payload)}));
        Bytes hdlr_payload;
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
            put(iloc_payload, static_cast<std::uint64_t>(static_cast<std::int64_t>(data_offset) + extent_shift), 4);
            put(iloc_payload, coded.size(), 4);
            Bytes children = concat({full_box("hdlr", 0, 0, hdlr_payload), full_box("pitm", 0, 0, pitm_payload),
                                     iinf, full_box("iloc", 0, 0, iloc_payload), iprp});
            for (const Bytes& extra : meta_extra) children.insert(children.end(), extra.begin(), extra.end());
            return full_box("meta", 0, 0, children);
        };
        const std::uint64_t meta_size = meta_with(0).size();
        return concat({file_type, meta_with(file_type.size() + meta_size + 8), box("mdat", coded)});
    }
};

} // namespace brivanta::image::heif_fixture
