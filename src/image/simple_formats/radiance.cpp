/*
 * Decodes Radiance HDR pictures in the RGBE format into 8-bit BGRA. `decode` reads header lines up
 * to a blank one, then the resolution line, and takes the pixel data from where `LineReader`
 * stopped. `read_scanline` unpacks one row at a time into a reused buffer and moves the shared
 * position forward, so rows have to be read in order. Each pixel's common exponent is then turned
 * into a scale for its three colours.
 */
#include "image/simple_formats/radiance.hpp"

#include <cmath>
#include <string_view>
#include <vector>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "HDR";
// Header lines past this length are refused, so a file without line ends is not scanned whole.
constexpr std::size_t kMaxHeaderLine = 4096;

bool sniff(std::span<const std::uint8_t> bytes) {
    return starts_with(bytes, "#?RADIANCE") || starts_with(bytes, "#?RGBE");
}

core::Error bad_header() { return decoding_failed(kFormat, "header"); }
core::Error data_ends_early() { return decoding_failed(kFormat, "the pixel data ends early"); }

// Splits the header into lines without their line end. A last line with no line end counts as
// missing, not as a line.
class LineReader {
public:
    explicit LineReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::string_view> next() {
        const std::size_t start = position_;
        while (position_ < bytes_.size() && bytes_[position_] != '\n') {
            if (position_ - start >= kMaxHeaderLine) return std::nullopt;
            ++position_;
        }
        if (position_ >= bytes_.size()) return std::nullopt;
        // The length uses the old position; the increment then steps over the line end, so
        // `position` is the start of the next line.
        return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + start,
                                position_++ - start);
    }

    std::size_t position() const { return position_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// "-Y <height> +X <width>", rows top to bottom and columns left to right; other orders are refused.
bool parse_resolution(std::string_view line, std::uint32_t& width, std::uint32_t& height) {
    unsigned long h = 0, w = 0;
    char tail = 0;
    const std::string text(line);
    // `%c` catches anything after the width: "-Y 2 +X 3" converts two values, but "-Y 2 +X 3x"
    // converts three and is refused. The copy into `text` gives `sscanf` the terminator that a
    // view lacks.
    if (std::sscanf(text.c_str(), "-Y %lu +X %lu%c", &h, &w, &tail) != 2) return false;
    if (h > 0xffff'ffffUL || w > 0xffff'ffffUL) return false;
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
    return true;
}

// One scanline into `rgbe` (4 bytes a pixel): new-style run-length channels, or flat pixels.
bool read_scanline(std::span<const std::uint8_t> bytes, std::size_t& position, std::uint32_t width,
                   std::vector<std::uint8_t>& rgbe) {
    // Run-length rows start with 2, 2 and the width in 15 bits, hence the limit of 32,768. A row
    // without that mark is taken as flat pixels.
    const bool encoded = width >= 8 && width < 32'768 && bytes.size() - position >= 4 &&
                         bytes[position] == 2 && bytes[position + 1] == 2 &&
                         (bytes[position + 2] & 0x80) == 0;
    if (!encoded) {
        if ((bytes.size() - position) / 4 < width) return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), std::size_t{width} * 4,
                    rgbe.begin());
        position += std::size_t{width} * 4;
        return true;
    }
    // The row repeats its width, high byte first: 0x01 0x90 is 400.
    if ((std::uint32_t{bytes[position + 2]} << 8 | bytes[position + 3]) != width) return false;
    position += 4;
    // The channels lie one after another, a whole row of each, and are interleaved here into
    // 4-byte pixels.
    for (std::size_t channel = 0; channel < 4; ++channel) {
        for (std::uint32_t x = 0; x < width;) {
            if (position >= bytes.size()) return false;
            std::uint32_t count = bytes[position++];
            // A count of 131 repeats the next byte 3 times, while 5 copies the next 5 bytes.
            const bool run = count > 128;
            if (run) count -= 128;
            // A count of 0 would leave `x` where it is, and one past the rest of the row would
            // write outside it.
            if (count == 0 || count > width - x) return false;
            if (run) {
                if (position >= bytes.size()) return false;
                const std::uint8_t value = bytes[position++];
                for (std::uint32_t i = 0; i < count; ++i)
                    rgbe[(x++) * 4 + channel] = value;
            } else {
                if (bytes.size() - position < count) return false;
                for (std::uint32_t i = 0; i < count; ++i)
                    rgbe[(x++) * 4 + channel] = bytes[position++];
            }
        }
    }
    return true;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    LineReader lines(bytes);
    bool rgbe_format = false;
    while (true) {
        const auto line = lines.next();
        if (!line) return bad_header();
        if (line->empty()) break;
        // Other header lines are ignored; if FORMAT appears more than once, the last one decides.
        if (line->starts_with("FORMAT=")) rgbe_format = *line == "FORMAT=32-bit_rle_rgbe";
    }
    if (!rgbe_format) return decoding_failed(kFormat, "only the RGBE format is supported");
    const auto resolution = lines.next();
    std::uint32_t width = 0, height = 0;
    if (!resolution || !parse_resolution(*resolution, width, height)) return bad_header();
    const DecoderHeader header{width, height, SourceColorType::Rgb32F, std::uint64_t{width} * 4};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    std::vector<std::uint8_t> rgbe(std::size_t{width} * 4);
    std::size_t position = lines.position();
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        if (!read_scanline(bytes, position, width, rgbe)) return data_ends_early();
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            const std::uint8_t* p = &rgbe[std::size_t{x} * 4];
            // The exponent is biased by 128, and 8 more turns the byte into a fraction: 128 with
            // exponent 129 gives 128 × 2^-7 = 1.0. An exponent of 0 means black.
            const float scale = p[3] == 0 ? 0.0f : std::ldexp(1.0f, p[3] - (128 + 8));
            // The buffer holds red, green, blue; the output wants blue first.
            out[0] = float_to_byte(p[2] * scale);
            out[1] = float_to_byte(p[1] * scale);
            out[2] = float_to_byte(p[0] * scale);
            out[3] = 255;
        }
    }
    return image;
}

} // namespace

constinit const DecoderEntry kRadianceDecoder{kFormat, ImageSourceFormat::Hdr, sniff, decode};

} // namespace brivanta::image
