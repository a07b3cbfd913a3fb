/*
 * Encodes a tightly packed BGRA buffer as a PNG, one row at a time. `write_png_stream` checks the
 * layout, takes a `RowCompressor` for the preset, then turns a row into RGBA, filters it against
 * the row above and hands it to the compressor, whose zlib bytes `IdatStream` cuts into chunks.
 * The tail has a fixed order: the compressor finishes first, then `IdatStream` writes its
 * remainder, then IEND follows. A failing step returns its error at once, so a failed call can
 * leave a partial PNG in the writer.
 */
#include "image/png_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <zlib.h>

#include "image/ultrafast_deflate.hpp"

namespace brivanta::image {

using core::Error;

namespace {

constexpr std::size_t kIdatBytes = 4096;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG integers are big-endian, so 258 is stored as 00 00 01 02 whatever the byte order of the
// host. `out` must have room for four bytes.
void put_u32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// Writes one chunk (length, type, data, CRC over type and data) in a single write call.
Result<void> write_chunk(ByteWriter& writer, const char (&type)[5], std::span<const std::uint8_t> data,
                         std::vector<std::uint8_t>& scratch) {
    // The 12 extra bytes are length, type and CRC, four each, so the 13-byte IHDR takes 25 bytes
    // and the empty IEND takes 12. Resizing may reallocate, so `data` must not point into
    // `scratch`.
    scratch.resize(data.size() + 12);
    put_u32(scratch.data(), static_cast<std::uint32_t>(data.size()));
    std::memcpy(scratch.data() + 4, type, 4);
    // An empty span may hold a null pointer, which `memcpy` must not be given even for zero bytes;
    // IEND comes through here with no data.
    if (!data.empty()) std::memcpy(scratch.data() + 8, data.data(), data.size());
    // The CRC starts at the type, after the length field, hence offset 4 and four bytes more than
    // the data.
    const auto crc = crc32(0, scratch.data() + 4, static_cast<uInt>(data.size() + 4));
    put_u32(scratch.data() + 8 + data.size(), static_cast<std::uint32_t>(crc));
    return writer.write(scratch);
}

// Collects compressed bytes and writes an IDAT each time 4096 of them have gathered.
class IdatStream {
public:
    explicit IdatStream(ByteWriter& writer) : writer_(writer) { buffer_.reserve(kIdatBytes); }

    // Between successful calls `buffer_` holds fewer than 4096 bytes, so `take` is at least 1 and
    // the loop advances. With 4000 bytes waiting and 300 arriving, 96 fill the chunk, it is
    // written, and the other 204 start the next one.
    Result<void> append(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const auto take = std::min(bytes.size(), kIdatBytes - buffer_.size());
            buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
            bytes = bytes.subspan(take);
            if (buffer_.size() == kIdatBytes) BRIVANTA_TRY_VOID(emit());
        }
        return core::ok();
    }

    // Writes what is left as a final, shorter IDAT.
    Result<void> finish() {
        // When the stream length is an exact multiple of 4096, the last `append` has already
        // written it, and no empty IDAT is added.
        if (buffer_.empty()) return core::ok();
        return emit();
    }

private:
    Result<void> emit() {
        BRIVANTA_TRY_VOID(write_chunk(writer_, "IDAT", buffer_, scratch_));
        // Clearing comes after the write has succeeded and keeps the capacity, so the next chunk
        // fills the same storage.
        buffer_.clear();
        return core::ok();
    }

    ByteWriter& writer_;
    std::vector<std::uint8_t> buffer_;
    // Separate from `buffer_` because `write_chunk` copies out of one while resizing the other.
    std::vector<std::uint8_t> scratch_;
};

// The scanline compressor behind each preset: raw rows (filter byte first) in, zlib stream out.
class RowCompressor {
public:
    // `make_compressor` returns the derived objects as `RowCompressor` pointers, so deleting
    // through the base must reach their destructors; the zlib one has a stream to release.
    virtual ~RowCompressor() = default;
    virtual Result<void> add_row(std::span<const std::uint8_t> filtered_row, IdatStream& out) = 0;
    virtual Result<void> finish(IdatStream& out) = 0;
};

// Runs zlib's deflate over the rows as one continuous stream. The object lives on the heap and is
// handed around by pointer because zlib's internal state points back at `stream_`, whose address
// therefore must not change after `deflateInit`.
class ZlibRowCompressor final : public RowCompressor {
public:
    static Result<std::unique_ptr<ZlibRowCompressor>> create(int level) {
        auto compressor = std::unique_ptr<ZlibRowCompressor>(new ZlibRowCompressor());
        if (deflateInit(&compressor->stream_, level) != Z_OK) {
            return Error::internal("无法初始化 zlib 压缩器");
        }
        // Set after `deflateInit` has succeeded, so that the destructor does not call `deflateEnd`
        // on a stream that was never set up.
        compressor->initialised_ = true;
        return compressor;
    }
    ~ZlibRowCompressor() override {
        if (initialised_) deflateEnd(&stream_);
    }

    Result<void> add_row(std::span<const std::uint8_t> row, IdatStream& out) override {
        return run(row, Z_NO_FLUSH, out);
    }
    // `Z_FINISH` with no input makes zlib emit what it still holds plus the stream trailer. No row
    // may be added after this.
    Result<void> finish(IdatStream& out) override { return run({}, Z_FINISH, out); }

private:
    ZlibRowCompressor() = default;

    // Feeds one input to zlib and drains the output through `buffer_` in as many passes as needed.
    // After a `Z_NO_FLUSH` call zlib may keep input back inside its own state, so a row can
    // produce no output at all.
    Result<void> run(std::span<const std::uint8_t> input, int flush, IdatStream& out) {
        // zlib declares `next_in` without const by default, but deflate does not write to its
        // input.
        stream_.next_in = const_cast<Bytef*>(input.data());
        stream_.avail_in = static_cast<uInt>(input.size());
        while (true) {
            stream_.next_out = buffer_.data();
            stream_.avail_out = static_cast<uInt>(buffer_.size());
            const int status = deflate(&stream_, flush);
            // `Z_BUF_ERROR` is deliberately not a failure here: it means that no progress was
            // possible, as when a further pass finds nothing left to write.
            if (status == Z_STREAM_ERROR) return Error::internal("zlib 压缩失败");
            const auto produced = buffer_.size() - stream_.avail_out;
            BRIVANTA_TRY_VOID(out.append(std::span(buffer_).first(produced)));
            // Finishing lasts until zlib reports the end of the stream. For a row, consumed input
            // is not enough: a completely filled `buffer_` may mean more output is pending, so the
            // loop goes round again until some space is left over.
            if (flush == Z_FINISH ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) {
                return core::ok();
            }
        }
    }

    z_stream stream_{};
    bool initialised_ = false;
    std::array<std::uint8_t, 16384> buffer_{};
};

class UltraFastRowCompressor final : public RowCompressor {
public:
    Result<void> add_row(std::span<const std::uint8_t> row, IdatStream& out) override {
        // Cleared first so that bytes already passed to `out` are not sent again; the vector keeps
        // its capacity from row to row.
        staging_.clear();
        deflate_.add(row, staging_);
        return out.append(staging_);
    }
    Result<void> finish(IdatStream& out) override {
        staging_.clear();
        deflate_.finish(staging_);
        return out.append(staging_);
    }

private:
    UltraFastDeflate deflate_;
    std::vector<std::uint8_t> staging_;
};

// Creating a zlib compressor can fail, so the result carries an error as well as the object. Level
// 0 makes zlib store the rows without compressing them.
Result<std::unique_ptr<RowCompressor>> make_compressor(PngPreset preset) {
    switch (preset) {
    case PngPreset::UltraFast: return std::unique_ptr<RowCompressor>(new UltraFastRowCompressor());
    case PngPreset::Stored: {
        BRIVANTA_TRY(auto compressor, ZlibRowCompressor::create(0));
        return std::unique_ptr<RowCompressor>(std::move(compressor));
    }
    case PngPreset::Level6: {
        BRIVANTA_TRY(auto compressor, ZlibRowCompressor::create(6));
        return std::unique_ptr<RowCompressor>(std::move(compressor));
    }
    case PngPreset::Level9: {
        BRIVANTA_TRY(auto compressor, ZlibRowCompressor::create(9));
        return std::unique_ptr<RowCompressor>(std::move(compressor));
    }
    }
    // Reached when `preset` holds a value outside the enumerators, which a cast could produce.
    return Error::internal("未知 PNG 预设");
}

constexpr std::size_t kBytesPerPixel = 4;

// The filter score of one filtered byte: its absolute value read as a signed 8-bit number.
inline unsigned score_of(std::uint8_t byte) {
    // The byte 0xFF reads as -1 and scores 1, while 0x80 reads as -128 and scores 128. Negating in
    // `int` keeps 128 representable.
    const int value = static_cast<std::int8_t>(byte);
    return static_cast<unsigned>(value < 0 ? -value : value);
}

// Each filter writes its bytes and returns their score in the same pass; the loops have no
// dependency from one byte to the next (they read the unfiltered row), so they vectorise.
std::uint64_t filter_up(const std::uint8_t* row, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    std::uint64_t score = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The difference wraps modulo 256, which a decoder undoes by adding modulo 256: 5 - 10 is
        // stored as 251 and scores 5.
        out[i] = static_cast<std::uint8_t>(row[i] - up[i]);
        score += score_of(out[i]);
    }
    return score;
}

std::uint64_t filter_sub(const std::uint8_t* row, std::uint8_t* out, std::size_t n) {
    std::uint64_t score = 0;
    // The first pixel has no left neighbour, which PNG treats as 0, so its bytes go through
    // unchanged. The `min` keeps a row shorter than one pixel in bounds.
    for (std::size_t i = 0; i < std::min(n, kBytesPerPixel); ++i) {
        out[i] = row[i];
        score += score_of(out[i]);
    }
    for (std::size_t i = kBytesPerPixel; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - row[i - kBytesPerPixel]);
        score += score_of(out[i]);
    }
    return score;
}

std::uint64_t filter_average(const std::uint8_t* row, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    std::uint64_t score = 0;
    for (std::size_t i = 0; i < std::min(n, kBytesPerPixel); ++i) {
        // With a left neighbour of 0, the average is just half of the byte above.
        out[i] = static_cast<std::uint8_t>(row[i] - (up[i] >> 1));
        score += score_of(out[i]);
    }
    for (std::size_t i = kBytesPerPixel; i < n; ++i) {
        // The sum needs nine bits and must not wrap before it is halved: 200 and 101 give 301,
        // then 150.
        const unsigned average = (static_cast<unsigned>(row[i - kBytesPerPixel]) + up[i]) >> 1;
        out[i] = static_cast<std::uint8_t>(row[i] - average);
        score += score_of(out[i]);
    }
    return score;
}

std::uint64_t filter_paeth(const std::uint8_t* row, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    std::uint64_t score = 0;
    for (std::size_t i = 0; i < std::min(n, kBytesPerPixel); ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - up[i]);  // left and upper-left are 0
        score += score_of(out[i]);
    }
    for (std::size_t i = kBytesPerPixel; i < n; ++i) {
        const int a = row[i - kBytesPerPixel];
        const int b = up[i];
        const int c = up[i - kBytesPerPixel];
        // With the estimate p = a + b - c, these are the distances from p to left, above and
        // upper-left, simplified so that p itself is not needed: p - a is b - c, and p - b is a -
        // c.
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        // PNG fixes the tie order as left, above, upper-left, and a decoder repeats the same
        // choice, so the comparisons must stay `<=`. For a=10, b=20, c=10 the distances are 10, 0
        // and 10, and b is the predictor.
        const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        out[i] = static_cast<std::uint8_t>(row[i] - predictor);
        score += score_of(out[i]);
    }
    return score;
}

}  // namespace

// Tries the filters by writing into two buffers in turn, the caller's `out` and a scratch row, and
// swaps the pointers whenever a trial wins, so a winner is not copied until the end. `previous`
// and `out` need at least as many bytes as `row`, and `out` must not overlap either input, since
// losing trials write there too.
std::uint8_t filter_row_adaptive(std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous,
                                 std::span<std::uint8_t> out) {
    const std::size_t n = row.size();
    // Per thread, so concurrent encoders do not share it, and kept between calls to spare an
    // allocation per row.
    thread_local std::vector<std::uint8_t> trial;
    trial.resize(n);
    std::uint8_t* candidate = trial.data();
    std::uint8_t* best = out.data();
    std::uint8_t best_filter = 0;
    std::uint64_t best_score = 0;
    // Up, Sub, Average, Paeth in this order; on equal scores the later filter wins, and a score
    // of 0 cannot be beaten, so it ends the trials.
    for (std::uint8_t filter : {std::uint8_t{2}, std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{4}}) {
        std::uint64_t score = 0;
        switch (filter) {
        case 1: score = filter_sub(row.data(), candidate, n); break;
        case 2: score = filter_up(row.data(), previous.data(), candidate, n); break;
        case 3: score = filter_average(row.data(), previous.data(), candidate, n); break;
        default: score = filter_paeth(row.data(), previous.data(), candidate, n); break;
        }
        // A `best_filter` of 0 marks the first trial, when `best_score` means nothing yet. For
        // scores Up 40, Sub 40, Average 55, Paeth 12, Sub replaces Up, Average loses and is
        // overwritten, and Paeth wins.
        if (best_filter == 0 || score <= best_score) {
            std::swap(candidate, best);
            best_filter = filter;
            best_score = score;
        }
        if (best_score == 0) break;
    }
    // After an odd number of wins the best row lies in the scratch buffer and still has to reach
    // the caller.
    if (best != out.data()) std::memcpy(out.data(), best, n);
    return best_filter;
}

Result<void> check_image_layout(std::uint32_t width, std::uint32_t height,
                                std::span<const std::uint8_t> bgra) {
    const auto pixels = static_cast<std::uint64_t>(width) * height;
    // Below 2^62 pixels, the multiplication by 4 in the next check cannot wrap in 64 bits.
    if (pixels >= (std::uint64_t{1} << 62)) return Error::bad_input({"图片尺寸溢出", "图片尺寸溢出"});
    // The size must match exactly, so rows carry no padding: a 2 by 3 image needs 24 bytes. The
    // row loop in `write_png_stream` reads without further bounds checks because of this.
    if (width == 0 || height == 0 || bgra.size() != pixels * 4) {
        return Error::bad_input({"保存图片尺寸与像素数据不一致", "保存图片尺寸与像素数据不一致"});
    }
    return core::ok();
}

Result<void> write_png_stream(std::uint32_t width, std::uint32_t height,
                              std::span<const std::uint8_t> bgra, ByteWriter& writer, PngPreset preset) {
    BRIVANTA_TRY_VOID(check_image_layout(width, height, bgra));
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    // Made before the first write, so a bad layout or a failed zlib set-up leaves the writer
    // untouched.
    BRIVANTA_TRY(auto compressor, make_compressor(preset));

    std::vector<std::uint8_t> scratch;
    BRIVANTA_TRY_VOID(writer.write(kSignature));
    // The last three bytes stay 0: compression method, filter method and no interlacing.
    std::uint8_t header[13] = {};
    put_u32(header, width);
    put_u32(header + 4, height);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // truecolour with alpha
    BRIVANTA_TRY_VOID(write_chunk(writer, "IHDR", header, scratch));

    IdatStream idat(writer);
    // Two RGBA rows (this one and the one above, for the filters) and the filtered output with
    // its leading filter-type byte.
    std::vector<std::uint8_t> current(row_bytes), previous(row_bytes, 0), filtered(row_bytes + 1);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* source = bgra.data() + static_cast<std::size_t>(y) * row_bytes;
        for (std::size_t i = 0; i < row_bytes; i += 4) {
            // Swaps blue and red while green and alpha keep their places, so a BGRA pixel 1, 2, 3,
            // 255 becomes 3, 2, 1, 255.
            current[i] = source[i + 2];
            current[i + 1] = source[i + 1];
            current[i + 2] = source[i];
            current[i + 3] = source[i + 3];
        }
        const auto filtered_bytes = std::span(filtered).subspan(1);
        if (preset == PngPreset::Stored) {
            filtered[0] = 0;
            std::memcpy(filtered_bytes.data(), current.data(), row_bytes);
        } else {
            filtered[0] = filter_row_adaptive(current, previous, filtered_bytes);
        }
        BRIVANTA_TRY_VOID(compressor->add_row(filtered, idat));
        // The unfiltered row becomes the one above for the next pass, because filters predict from
        // original bytes. The old `previous` becomes `current` and is overwritten in full.
        std::swap(current, previous);
    }
    // Finishing the compressor may still append to `idat`, so it has to come before
    // `idat.finish()`.
    BRIVANTA_TRY_VOID(compressor->finish(idat));
    BRIVANTA_TRY_VOID(idat.finish());
    BRIVANTA_TRY_VOID(write_chunk(writer, "IEND", {}, scratch));
    return writer.flush();
}

Result<void> encode_png_image(std::uint32_t width, std::uint32_t height,
                              std::span<const std::uint8_t> bgra, std::vector<std::uint8_t>& out,
                              PngPreset preset) {
    VectorWriter writer(out);
    return write_png_stream(width, height, bgra, writer, preset);
}

}  // namespace brivanta::image
