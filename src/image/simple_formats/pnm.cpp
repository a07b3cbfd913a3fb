/*
 * Decodes the Netpbm family, P1 to P7, into 8-bit BGRA, or into 16-bit samples when the maximum is
 * above 255. A `TextReader` moves through the header; in plain formats the same reader then
 * carries on into the pixel text, while raw formats are read from the byte offset it reports.
 * `read_plain` and `read_raw` walk the pixels from the top row down and hand the samples of one
 * pixel at a time to a callback, which scales them and advances its own output pointer. The
 * callbacks therefore rely on pixels arriving in order, none skipped.
 */
#include "image/simple_formats/pnm.hpp"

#include <cctype>
#include <optional>
#include <string_view>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "PNM";
// Header numbers beyond this are refused while they are read, so they cannot wrap.
constexpr std::uint64_t kMaxHeaderNumber = 0xffff'ffff;

// The white space in third place is part of the test: "P6" and a line end passes, "P65" does not.
bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' &&
           std::isspace(bytes[2]);
}

core::Error bad_header() { return decoding_failed(kFormat, "header"); }
core::Error data_ends_early() { return decoding_failed(kFormat, "the pixel data ends early"); }

// Reads header tokens and plain-text samples: numbers and words separated by white space, with
// comments from "#" to the end of the line.
class TextReader {
public:
    // `position` is where reading starts; `decode_samples` passes 2, just past the "P" and the
    // kind digit.
    TextReader(std::span<const std::uint8_t> bytes, std::size_t position)
        : bytes_(bytes), position_(position) {}

    // Gives the next decimal number, or nothing when no digit follows or the value passes
    // `kMaxHeaderNumber`. The limit is tested after each digit, so `value * 10` starts from at
    // most 32 bits and cannot wrap 64. It stops on the byte after the last digit, which
    // `raster_start` then inspects.
    std::optional<std::uint64_t> number() {
        skip_space();
        std::uint64_t value = 0;
        const std::size_t start = position_;
        while (position_ < bytes_.size() && std::isdigit(bytes_[position_])) {
            value = value * 10 + (bytes_[position_++] - '0');
            if (value > kMaxHeaderNumber) return std::nullopt;
        }
        // Tells a missing number from a written 0.
        if (position_ == start) return std::nullopt;
        return value;
    }

    // A plain bitmap's sample: one digit, with or without space between.
    std::optional<std::uint64_t> bit() {
        skip_space();
        if (position_ >= bytes_.size() || (bytes_[position_] != '0' && bytes_[position_] != '1'))
            return std::nullopt;
        // Takes a single digit, so "0110" gives four samples where `number` would read 110.
        return bytes_[position_++] - '0';
    }

    // The result is a view into the file's bytes and is empty only at the end of the data. A "#"
    // starts a comment before a word, but inside one it is an ordinary character.
    std::string_view word() {
        skip_space();
        const std::size_t start = position_;
        while (position_ < bytes_.size() && !std::isspace(bytes_[position_]))
            ++position_;
        return {reinterpret_cast<const char*>(bytes_.data()) + start, position_ - start};
    }

    // The raster of a raw format follows exactly one white-space byte after the header.
    std::optional<std::size_t> raster_start() {
        if (position_ >= bytes_.size() || !std::isspace(bytes_[position_])) return std::nullopt;
        // Further white space must not be skipped: the first pixel byte may itself have the value
        // of a space, a line end or "#".
        return position_ + 1;
    }

private:
    void skip_space() {
        while (position_ < bytes_.size()) {
            if (bytes_[position_] == '#') {
                // Stops on the line end, which the next pass of the outer loop skips as white
                // space.
                while (position_ < bytes_.size() && bytes_[position_] != '\n')
                    ++position_;
            } else if (std::isspace(bytes_[position_])) {
                ++position_;
            } else {
                return;
            }
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_;
};

// The defaults for `depth` and `maximum` are what P1 and P4 need, since those headers state
// neither.
struct PnmHeader {
    char kind = '1';
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth =
        1; // samples a pixel: 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
    std::uint32_t maximum = 1;
};

// Reads the named fields of a P7 header in whatever order they come, up to ENDHDR. A repeated
// field keeps its last value, and an unknown key is refused.
core::Result<PnmHeader> read_pam_header(TextReader& reader, PnmHeader header) {
    // The flags record which fields were seen; the defaults in `header` could not show that DEPTH
    // or MAXVAL was left out.
    bool width = false, height = false, depth = false, maximum = false;
    while (true) {
        const std::string_view key = reader.word();
        // The data ended before ENDHDR.
        if (key.empty()) return bad_header();
        if (key == "ENDHDR") break;
        if (key == "TUPLTYPE") {
            // The tuple type is read past and dropped; `depth` alone decides what the samples
            // mean.
            reader.word();
            continue;
        }
        const auto value = reader.number();
        if (!value) return bad_header();
        // Loses nothing, because `number` refuses values above 32 bits.
        const auto v = static_cast<std::uint32_t>(*value);
        if (key == "WIDTH")
            header.width = v, width = true;
        else if (key == "HEIGHT")
            header.height = v, height = true;
        else if (key == "DEPTH")
            header.depth = v, depth = true;
        else if (key == "MAXVAL")
            header.maximum = v, maximum = true;
        else
            return bad_header();
    }
    if (!width || !height || !depth || !maximum || header.depth < 1 || header.depth > 4)
        return bad_header();
    return header;
}

// Fills the header for one kind and leaves the reader just past its last token, where the raster
// or the plain samples follow.
core::Result<PnmHeader> read_header(TextReader& reader, char kind) {
    PnmHeader header{kind};
    if (kind == '7') {
        BRIVANTA_TRY(header, read_pam_header(reader, header));
    } else {
        const auto width = reader.number();
        const auto height = reader.number();
        if (!width || !height) return bad_header();
        header.width = static_cast<std::uint32_t>(*width);
        header.height = static_cast<std::uint32_t>(*height);
        if (kind == '3' || kind == '6') header.depth = 3;
        if (kind != '1' && kind != '4') {
            const auto maximum = reader.number();
            if (!maximum) return bad_header();
            header.maximum = static_cast<std::uint32_t>(*maximum);
        }
    }
    // Covers P7 too. The lower bound keeps the scaling from dividing by 0, and the upper one lets
    // a raw sample fit in two bytes.
    if (header.maximum < 1 || header.maximum > 65'535) return bad_header();
    return header;
}

// `read_header` lets through depths 1 to 4, so the default case is depth 4.
SourceColorType color_type_of(const PnmHeader& header) {
    const bool wide = header.maximum > 255;
    switch (header.depth) {
    case 1:
        return wide ? SourceColorType::L16 : SourceColorType::L8;
    case 2:
        return wide ? SourceColorType::La16 : SourceColorType::La8;
    case 3:
        return wide ? SourceColorType::Rgb16 : SourceColorType::Rgb8;
    default:
        return wide ? SourceColorType::Rgba16 : SourceColorType::Rgba8;
    }
}

// Writes one pixel from its samples, scaled from 0..maximum to 0..255 and rounded.
void put_pixel(std::uint8_t* out, const std::uint32_t* samples, const PnmHeader& header) {
    const auto scale = [&](std::uint32_t value) {
        const std::uint32_t clamped = value > header.maximum ? header.maximum : value;
        // Adding half the maximum rounds to nearest: 6 of 7 gives (1530 + 3) / 7 = 219, where
        // plain division would give 218.
        return static_cast<std::uint8_t>((clamped * 255u + header.maximum / 2) / header.maximum);
    };
    const bool colour = header.depth >= 3;
    const std::uint8_t r = scale(samples[0]);
    // Output order is blue, green, red, alpha; grey repeats its one sample in all three colours.
    out[0] = colour ? scale(samples[2]) : r;
    out[1] = colour ? scale(samples[1]) : r;
    out[2] = r;
    const bool alpha = header.depth == 2 || header.depth == 4;
    // Alpha is the last sample: index 1 at depth 2, index 3 at depth 4.
    out[3] = alpha ? scale(samples[header.depth - 1]) : 255;
}

// Writes one pixel's samples as they are, scaled from 0..maximum to 0..65535 and rounded.
void put_wide_pixel(std::uint16_t* out, const std::uint32_t* samples, const PnmHeader& header) {
    for (std::uint32_t s = 0; s < header.depth; ++s) {
        const std::uint64_t clamped = samples[s] > header.maximum ? header.maximum : samples[s];
        // With a maximum of 1000, 500 becomes (32767500 + 500) / 1000 = 32768. The samples keep
        // the file's order here, unlike in `put_pixel`.
        out[s] = static_cast<std::uint16_t>((clamped * 65'535 + header.maximum / 2) / header.maximum);
    }
}

// Plain formats: every sample is a text number (P1 a digit, where 1 is black). `put` takes each
// pixel's samples in turn.
template <class Put>
core::Result<void> read_plain(TextReader& reader, const PnmHeader& header, Put put,
                              const core::CancelToken& cancel) {
    for (std::uint32_t y = 0; y < header.height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        for (std::uint32_t x = 0; x < header.width; ++x) {
            std::uint32_t samples[4] = {};
            for (std::uint32_t s = 0; s < header.depth; ++s) {
                const auto value = header.kind == '1' ? reader.bit() : reader.number();
                if (!value) return data_ends_early();
                // A bitmap's 1 is black, so it is turned into 0 to match the other kinds, where 0
                // is darkest. Values above the maximum pass through here and are clamped by the
                // callback.
                samples[s] = header.kind == '1' ? 1 - static_cast<std::uint32_t>(*value)
                                                : static_cast<std::uint32_t>(*value);
            }
            put(samples);
        }
    }
    return {};
}

// Raw formats: P4 packs 8 pixels a byte, rows padded to whole bytes (1 is black); the others hold
// one byte a sample, or two big-endian bytes above a maximum of 255.
template <class Put>
core::Result<void> read_raw(std::span<const std::uint8_t> raster, const PnmHeader& header,
                            Put put, const core::CancelToken& cancel) {
    const std::uint64_t sample_bytes = header.maximum > 255 ? 2 : 1;
    // Ten pixels take (10 + 7) / 8 = 2 bytes in P4, 30 in P6, and 60 in P6 with a maximum above
    // 255.
    const std::uint64_t row_bytes = header.kind == '4'
                                        ? (std::uint64_t{header.width} + 7) / 8
                                        : std::uint64_t{header.width} * header.depth * sample_bytes;
    // One check covers all rows, so the loops below index freely. Comparing whole rows avoids a
    // product of height and row size that could overflow.
    if (raster.size() / row_bytes < header.height) return data_ends_early();
    for (std::uint32_t y = 0; y < header.height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        const std::uint8_t* row = raster.data() + y * row_bytes;
        for (std::uint32_t x = 0; x < header.width; ++x) {
            std::uint32_t samples[4] = {};
            if (header.kind == '4') {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                samples[0] = 1 - ((row[x / 8] >> (7 - x % 8)) & 1);
            } else {
                const std::uint8_t* p = row + std::uint64_t{x} * header.depth * sample_bytes;
                for (std::uint32_t s = 0; s < header.depth; ++s) {
                    samples[s] = sample_bytes == 2 ? static_cast<std::uint32_t>(p[2 * s] << 8 | p[2 * s + 1]) : p[s];
                }
            }
            put(samples);
        }
    }
    return {};
}

// A file whose maximum is above 255 keeps its samples at 16 bits.
core::Result<DecodedSamples> decode_samples(const DecodeInput& input,
                                            DecodeAllowance& allowance,
                                            const core::CancelToken& cancel) {
    const std::span<const std::uint8_t> bytes = input.bytes;
    // Makes sure that the kind byte exists and is a digit from 1 to 7 before it is used.
    if (!sniff(bytes)) return bad_header();
    const char kind = static_cast<char>(bytes[1]);
    TextReader reader(bytes, 2);
    BRIVANTA_TRY(const PnmHeader header, read_header(reader, kind));
    const bool plain = kind >= '1' && kind <= '3';
    std::size_t raster = 0;
    if (!plain) {
        const auto start = reader.raster_start();
        if (!start) return bad_header();
        raster = *start;
    }
    const DecoderHeader declared{header.width, header.height, color_type_of(header)};
    // Both output widths share this choice of reader; they differ just in the callback they pass.
    const auto read = [&](auto put) {
        return plain ? read_plain(reader, header, put, cancel)
                     : read_raw(bytes.subspan(raster), header, put, cancel);
    };
    if (header.maximum > 255) {
        BRIVANTA_TRY(WideSamples wide, allocate_wide_samples(declared, allowance));
        std::uint16_t* out = wide.samples.data();
        BRIVANTA_TRY_VOID(read([&](const std::uint32_t* samples) {
            put_wide_pixel(out, samples, header);
            // Samples are packed without row padding, so one pointer runs through the whole image.
            out += header.depth;
        }));
        return wide;
    }
    BRIVANTA_TRY(auto image, allocate_decoded_image(declared, allowance));
    std::uint8_t* out = image.pixels.data();
    BRIVANTA_TRY_VOID(read([&](const std::uint32_t* samples) {
        put_pixel(out, samples, header);
        out += 4;
    }));
    return image;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    return narrowed(decode_samples({bytes}, allowance, cancel));
}

} // namespace

constinit const DecoderEntry kPnmDecoder{kFormat, ImageSourceFormat::Pnm, sniff, decode, decode_samples};

} // namespace brivanta::image
