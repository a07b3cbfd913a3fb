/*
 * Turns an OpenEXR file held in memory into 8-bit BGRA pixels. decode wraps decode_file so that
 * exceptions thrown by the library or by MemoryStream come back as results. decode_file picks a
 * part, allocates the output and hands over to read_pixels, which moves floats through one reused
 * band buffer into the image. The size limits have to be set before the file is opened, because
 * opening it reads the headers.
 */
#include "image/decoders/openexr.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfPartType.h>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "OpenEXR";
constexpr int kBandRows = 16;

bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x76 && bytes[1] == 0x2f && bytes[2] == 0x31 &&
           bytes[3] == 0x01;
}

// Thrown out of the library's reads when the caller cancelled; caught below like any of its
// exceptions, and told apart by the flag.
struct Cancelled : std::exception {};

// The library's input: the caller's buffer, with the cancel flag looked at before every read.
class MemoryStream final : public Imf::IStream {
public:
    MemoryStream(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel)
        : Imf::IStream("memory"), bytes_(bytes), cancel_(cancel) {}

    // The return value tells the library whether bytes remain, so a read that ends exactly at the
    // end succeeds and returns false.
    bool read(char target[], int count) override {
        if (cancel_.is_cancelled()) throw Cancelled();
        // Clamping the position keeps the subtraction from wrapping after a seek past the end.
        // With 100 bytes and position 90, a count of 10 passes and 11 throws; at position 120
        // nothing is left.
        if (count < 0 || static_cast<std::uint64_t>(count) >
                             bytes_.size() - std::min<std::uint64_t>(position_, bytes_.size())) {
            throw std::runtime_error("unexpected end of file");
        }
        std::memcpy(target, bytes_.data() + position_, static_cast<std::size_t>(count));
        position_ += static_cast<std::uint64_t>(count);
        return position_ < bytes_.size();
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override {
        if (cancel_.is_cancelled()) throw Cancelled();
        position_ = position;
    }

private:
    // The buffer and the token are both borrowed and must outlive the stream.
    std::span<const std::uint8_t> bytes_;
    const core::CancelToken& cancel_;
    std::uint64_t position_ = 0;
};

// The library refuses larger images while it reads a header, before it allocates for them.
void limit_header_sizes() {
    // The limits are static settings of the library, shared by the whole process; call_once makes
    // concurrent decodes wait until they are in place.
    static std::once_flag once;
    std::call_once(once, [] {
        Imf::Header::setMaxImageSize(kMaxDecodedSide, kMaxDecodedSide);
        Imf::Header::setMaxTileSize(kMaxDecodedSide, kMaxDecodedSide);
    });
}

// Returns the lowest index that fits. A header without a type attribute counts as flat; hasType
// comes first because asking for an absent type throws.
std::optional<int> first_rgb_part(const Imf::MultiPartInputFile& file) {
    for (int part = 0; part < file.parts(); ++part) {
        const Imf::Header& header = file.header(part);
        if (header.hasType() && Imf::isDeepData(header.type())) continue;
        const Imf::ChannelList& channels = header.channels();
        if (channels.findChannel("R") && channels.findChannel("G") && channels.findChannel("B"))
            return part;
    }
    return std::nullopt;
}

struct Window {
    std::int64_t x, y, width, height;
};

// Boxes include both corners, hence the + 1: x from 0 to 1919 is 1920 wide. A box whose max lies
// below its min gives zero or less, which the callers check for.
Window window_of(const Imath::Box2i& box) {
    return {box.min.x, box.min.y, std::int64_t{box.max.x} - box.min.x + 1,
            std::int64_t{box.max.y} - box.min.y + 1};
}

// Reads the data window in bands of rows and writes the display window's pixels.
core::Result<void> read_pixels(Imf::InputPart& part, const Window& data, const Window& display,
                               bool alpha, BgraImage& image, const core::CancelToken& cancel) {
    if (data.width <= 0 || data.height <= 0) return decoding_failed(kFormat, "invalid data window");
    const auto width = static_cast<std::size_t>(data.width);
    std::vector<float> band(width * kBandRows * 4);
    for (std::int64_t top = data.y; top < data.y + data.height; top += kBandRows) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        // The last row of the band, inclusive as readPixels expects. Data rows 5 to 44 are read as
        // 5 to 20, 21 to 36 and 37 to 44.
        const std::int64_t bottom = std::min(top + kBandRows, data.y + data.height) - 1;
        // The library addresses a pixel as base + x × xStride + y × yStride: the base is moved so
        // that (data.x, top) lands on the band's first float. It may lie outside the band, so it
        // is computed as an address, not as a pointer into the band.
        const std::int64_t origin_floats = (data.x + top * data.width) * 4;
        // With data.x 10, top 20 and width 100, the base moves back (10 + 2000) × 16 = 32,160
        // bytes; the library adds 10 × 16 + 20 × 1600, the same amount.
        char* base = reinterpret_cast<char*>(
            reinterpret_cast<std::uintptr_t>(band.data()) -
            static_cast<std::uintptr_t>(origin_floats * static_cast<std::int64_t>(sizeof(float))));
        Imf::FrameBuffer frame;
        const char* names[] = {"R", "G", "B", "A"};
        for (std::size_t c = 0; c < 4; ++c) {
            // The last argument is what the library stores when the part lacks the channel, so a
            // missing A reads as 1.0.
            frame.insert(names[c],
                         Imf::Slice(Imf::FLOAT, base + c * sizeof(float), 4 * sizeof(float),
                                    width * 4 * sizeof(float), 1, 1, c == 3 ? 1.0 : 0.0));
        }
        part.setFrameBuffer(frame);
        part.readPixels(static_cast<int>(top), static_cast<int>(bottom));
        for (std::int64_t y = top; y <= bottom; ++y) {
            const std::int64_t row = y - display.y;
            if (row < 0 || row >= display.height) continue;
            // The columns common to both windows. Data from -10, 100 wide, over a display from 0,
            // 50 wide, gives 0 to 50; windows that do not meet give first >= last and nothing is
            // copied.
            const std::int64_t first = std::max(data.x, display.x),
                               last = std::min(data.x + data.width, display.x + display.width);
            for (std::int64_t x = first; x < last; ++x) {
                const float* p = &band[(static_cast<std::size_t>(y - top) * width +
                                        static_cast<std::size_t>(x - data.x)) *
                                       4];
                std::uint8_t* out =
                    image.pixels.data() + (static_cast<std::size_t>(row) * image.width +
                                           static_cast<std::size_t>(x - display.x)) *
                                              4;
                out[0] = float_to_byte(p[2]);
                out[1] = float_to_byte(p[1]);
                out[2] = float_to_byte(p[0]);
                out[3] = alpha ? float_to_byte(p[3]) : 255;
            }
        }
    }
    return {};
}

core::Result<BgraImage> decode_file(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                                    const core::CancelToken& cancel) {
    limit_header_sizes();
    // Declared before file, which reads through it, so that it is destroyed after it.
    MemoryStream stream(bytes, cancel);
    // No worker threads of the library's own: the decode stays on the caller's thread.
    Imf::MultiPartInputFile file(stream, 0);
    const auto index = first_rgb_part(file);
    if (!index) return decoding_failed(kFormat, "the file has no flat RGB layer");
    const Imf::Header& header = file.header(*index);
    const Window display = window_of(header.displayWindow());
    const Window data = window_of(header.dataWindow());
    const bool alpha = header.channels().findChannel("A") != nullptr;
    // Extreme int corners give a width of 4,294,967,296, one more than a uint32_t holds, which the
    // casts below would turn into 0.
    if (display.width <= 0 || display.height <= 0 || display.width > UINT32_MAX ||
        display.height > UINT32_MAX) {
        return decoding_failed(kFormat, "invalid display window");
    }
    // The last value is the size of the band buffer in bytes, 16 rows of 16-byte pixels: data 1000
    // wide gives 256,000. A negative data width counts as 0 here and is refused in read_pixels.
    const DecoderHeader decoded{
        static_cast<std::uint32_t>(display.width), static_cast<std::uint32_t>(display.height),
        alpha ? SourceColorType::Rgba32F : SourceColorType::Rgb32F,
        static_cast<std::uint64_t>(std::max<std::int64_t>(data.width, 0)) * kBandRows * 16};
    BRIVANTA_TRY(auto image, allocate_decoded_image(decoded, allowance));
    // Display pixels without data stay black, transparent where the part has alpha.
    if (!alpha) {
        for (std::size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 255;
    }
    Imf::InputPart part(file, *index);
    BRIVANTA_TRY_VOID(read_pixels(part, data, display, alpha, image, cancel));
    return image;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    try {
        return decode_file(bytes, allowance, cancel);
    } catch (const Cancelled&) {
        return image_reading_cancelled();
    } catch (const std::exception& error) {
        // The library may catch Cancelled and throw an exception of its own type instead, so the
        // flag is asked again before this counts as a decoding failure.
        if (cancel.is_cancelled()) return image_reading_cancelled();
        return decoding_failed(kFormat, error.what());
    }
}

} // namespace

constinit const DecoderEntry kOpenExrDecoder{kFormat, ImageSourceFormat::OpenExr, sniff, decode};

} // namespace brivanta::image
