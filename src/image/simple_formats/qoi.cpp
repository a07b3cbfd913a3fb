/*
 * Decodes QOI into 8-bit BGRA. `decode` checks the 14-byte header and allocates the image, then
 * asks `QoiReader` for one pixel per output position. The reader carries the previous pixel, a
 * 64-entry table of earlier pixels and the rest of a run from call to call, so pixels must be
 * taken strictly in order, and a run may cross row ends.
 */
#include "image/simple_formats/qoi.hpp"

#include <array>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "QOI";
constexpr std::size_t kHeaderBytes = 14;

bool sniff(std::span<const std::uint8_t> bytes) { return starts_with(bytes, "qoif"); }

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Picks the table slot for a pixel. Opaque black gives 255 × 11 = 2805, and 2805 % 64 = 53.
std::size_t hash_of(const Rgba& p) { return (p.r * 3u + p.g * 5u + p.b * 7u + p.a * 11u) % 64u; }

// The stream of QOI operations: each call gives the next pixel.
class QoiReader {
public:
    explicit QoiReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool next(Rgba& out) {
        // The rest of a run needs no input and no table update, as its first pixel was already
        // stored.
        if (run_ > 0) {
            --run_;
            out = previous_;
            return true;
        }
        if (position_ >= data_.size()) return false;
        const std::uint8_t op = data_[position_++];
        // These two codes also have both top bits set, so they must be tested before the switch;
        // that is why a run's low six bits stop at 61.
        if (op == 0xfe || op == 0xff) {
            const std::size_t count = op == 0xfe ? 3 : 4;
            if (data_.size() - position_ < count) return false;
            previous_.r = data_[position_];
            previous_.g = data_[position_ + 1];
            previous_.b = data_[position_ + 2];
            // With 0xfe the alpha of the previous pixel stays.
            if (count == 4) previous_.a = data_[position_ + 3];
            position_ += count;
        } else {
            switch (op >> 6) {
            case 0:
                previous_ = index_[op & 63];
                break;
            case 1:
                // Each two-bit field means -2 to 1, and the cast wraps modulo 256: 1 with field 0
                // becomes 255.
                previous_.r = static_cast<std::uint8_t>(previous_.r + ((op >> 4) & 3) - 2);
                previous_.g = static_cast<std::uint8_t>(previous_.g + ((op >> 2) & 3) - 2);
                previous_.b = static_cast<std::uint8_t>(previous_.b + (op & 3) - 2);
                break;
            case 2: {
                if (position_ >= data_.size()) return false;
                // Green changes by -32 to 31; red and blue change by that plus -8 to 7. With green
                // 5, a high nibble of 10 adds 5 + 10 - 8 = 7 to red.
                const int green = (op & 63) - 32;
                const std::uint8_t second = data_[position_++];
                previous_.r =
                    static_cast<std::uint8_t>(previous_.r + green + ((second >> 4) & 15) - 8);
                previous_.g = static_cast<std::uint8_t>(previous_.g + green);
                previous_.b = static_cast<std::uint8_t>(previous_.b + green + (second & 15) - 8);
                break;
            }
            default:
                run_ = op & 63;
                break; // a run of 1 to 62: this pixel and `run_` more
            }
        }
        index_[hash_of(previous_)] = previous_;
        out = previous_;
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    std::uint32_t run_ = 0;
    Rgba previous_;
    std::array<Rgba, 64> index_{};
};

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    if (bytes.size() < kHeaderBytes) return decoding_failed(kFormat, "header truncated");
    const std::uint8_t channels = bytes[12];
    if ((channels != 3 && channels != 4) || bytes[13] > 1)
        return decoding_failed(kFormat, "header");
    const DecoderHeader header{read_be32(bytes, 4), read_be32(bytes, 8),
                               channels == 4 ? SourceColorType::Rgba8 : SourceColorType::Rgb8};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    QoiReader reader(bytes.subspan(kHeaderBytes));
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t y = 0; y < image.height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        for (std::uint32_t x = 0; x < image.width; ++x, out += 4) {
            Rgba pixel;
            if (!reader.next(pixel)) return decoding_failed(kFormat, "the pixel data ends early");
            out[0] = pixel.b;
            out[1] = pixel.g;
            out[2] = pixel.r;
            // A 3-channel file comes out opaque, even if an operation changed the reader's alpha.
            out[3] = channels == 4 ? pixel.a : 255;
        }
    }
    return image;
}

} // namespace

constinit const DecoderEntry kQoiDecoder{kFormat, ImageSourceFormat::Qoi, sniff, decode};

} // namespace brivanta::image
