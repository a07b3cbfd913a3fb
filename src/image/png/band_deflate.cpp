/*
 * Compresses one slice of a larger input into a raw deflate segment and supplies what joins such
 * segments into a single zlib stream. The joined stream is the header bytes, the bands in input
 * order with only the final one compressed as `last`, and then the combined Adler-32. Each call
 * has its own compressor and shares no state with other calls.
 */
#include "image/png/band_deflate.hpp"

#include <zlib.h>

namespace brivanta::image {

using core::Error;

namespace {

constexpr int kRawWindowBits = -15;  // raw deflate: the bands share one zlib header and trailer
constexpr int kMemoryLevel = 8;

// Owns the zlib state and frees it only if initialisation succeeded. Copying is deleted because
// two owners would free the same state.
class Deflater {
public:
    explicit Deflater(int level) : ready_(deflateInit2(&stream_, level, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                                                       Z_DEFAULT_STRATEGY) == Z_OK) {}
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ready() const { return ready_; }
    z_stream& stream() { return stream_; }

private:
    // Must stay declared before `ready_`, whose initialiser hands this zeroed struct to zlib.
    z_stream stream_{};
    bool ready_;
};

}  // namespace

core::Result<DeflatedBand> deflate_band(std::span<const std::uint8_t> dictionary, std::span<const std::uint8_t> input,
                                  int level, bool last) {
    Deflater deflater(level);
    if (!deflater.ready()) return Error::internal("无法初始化 zlib 压缩器");
    z_stream& stream = deflater.stream();
    // Priming must come before any input is compressed. The dictionary adds no output of its own
    // and is left out of the checksum.
    if (!dictionary.empty() &&
        deflateSetDictionary(&stream, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK) {
        return Error::internal("zlib 压缩失败");
    }
    DeflatedBand band;
    band.input_length = input.size();
    band.adler = static_cast<std::uint32_t>(adler32(1, input.data(), static_cast<uInt>(input.size())));
    // The bound covers the finished stream; a sync flush adds at most an empty stored block.
    band.bytes.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 16);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t produced = 0;
    while (true) {
        // Set again each round because growing the buffer can move it.
        stream.next_out = band.bytes.data() + produced;
        stream.avail_out = static_cast<uInt>(band.bytes.size() - produced);
        const int status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR) return Error::internal("zlib 压缩失败");
        produced = band.bytes.size() - stream.avail_out;
        // A sync flush is complete only when output space remains; a full buffer may mean more is
        // pending, so the loop grows it and calls again.
        const bool done = last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0;
        if (done) break;
        band.bytes.resize(band.bytes.size() * 2);
    }
    band.bytes.resize(produced);
    return band;
}

std::array<std::uint8_t, 2> zlib_header(int level) {
    constexpr std::uint8_t kMethodAndWindow = 0x78;  // deflate, 32 KiB window
    const int speed = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    int flags = speed << 6;
    // Makes the two bytes, read as a big-endian number, a multiple of 31. Level 6 starts at 0x7880
    // = 30848, remainder 3, so 28 is added and the flags become 0x9C.
    flags += 31 - (kMethodAndWindow * 256 + flags) % 31;
    return {kMethodAndWindow, static_cast<std::uint8_t>(flags)};
}

// Order matters: `next` must directly follow the data already covered by `adler`.
std::uint32_t combine_adler(std::uint32_t adler, const DeflatedBand& next) {
    return static_cast<std::uint32_t>(adler32_combine(adler, next.adler, static_cast<z_off_t>(next.input_length)));
}

}  // namespace brivanta::image
