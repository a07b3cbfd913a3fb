#include "image/png/writer.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <system_error>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <zlib.h>

#include "core/named_thread.hpp"
#include "core/worker_pool.hpp"
#include "image/codecs/encoder.hpp"
#include "image/png/band_deflate.hpp"
#include "image/png/ultrafast_deflate.hpp"
#include "platform/process_stats.hpp"

namespace brivanta::image {

using core::Error;

namespace {

constexpr std::size_t kIdatBytes = 4096;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void put_u32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// Writes one chunk (length, type, data, CRC over type and data) in a single write call.
Result<void> write_chunk(ByteWriter& writer, const char (&type)[5], std::span<const std::uint8_t> data,
                         std::vector<std::uint8_t>& scratch) {
    scratch.resize(data.size() + 12);
    put_u32(scratch.data(), static_cast<std::uint32_t>(data.size()));
    std::memcpy(scratch.data() + 4, type, 4);
    if (!data.empty()) std::memcpy(scratch.data() + 8, data.data(), data.size());
    const auto crc = crc32(0, scratch.data() + 4, static_cast<uInt>(data.size() + 4));
    put_u32(scratch.data() + 8 + data.size(), static_cast<std::uint32_t>(crc));
    return writer.write(scratch);
}

// Collects compressed bytes and writes an IDAT each time 4096 of them have gathered.
class IdatStream {
public:
    explicit IdatStream(ByteWriter& writer) : writer_(writer) { buffer_.reserve(kIdatBytes); }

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
        if (buffer_.empty()) return core::ok();
        return emit();
    }

private:
    Result<void> emit() {
        BRIVANTA_TRY_VOID(write_chunk(writer_, "IDAT", buffer_, scratch_));
        buffer_.clear();
        return core::ok();
    }

    ByteWriter& writer_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> scratch_;
};

// The scanline compressor behind each preset: raw rows (filter byte first) in, zlib stream out.
class RowCompressor {
public:
    virtual ~RowCompressor() = default;
    virtual Result<void> add_row(std::span<const std::uint8_t> filtered_row, IdatStream& out) = 0;
    virtual Result<void> finish(IdatStream& out) = 0;
};

class ZlibRowCompressor final : public RowCompressor {
public:
    static Result<std::unique_ptr<ZlibRowCompressor>> create(int level) {
        auto compressor = std::unique_ptr<ZlibRowCompressor>(new ZlibRowCompressor());
        if (deflateInit(&compressor->stream_, level) != Z_OK) {
            return Error::internal("无法初始化 zlib 压缩器");
        }
        compressor->initialised_ = true;
        return compressor;
    }
    ~ZlibRowCompressor() override {
        if (initialised_) deflateEnd(&stream_);
    }

    Result<void> add_row(std::span<const std::uint8_t> row, IdatStream& out) override {
        return run(row, Z_NO_FLUSH, out);
    }
    Result<void> finish(IdatStream& out) override { return run({}, Z_FINISH, out); }

private:
    ZlibRowCompressor() = default;

    Result<void> run(std::span<const std::uint8_t> input, int flush, IdatStream& out) {
        stream_.next_in = const_cast<Bytef*>(input.data());
        stream_.avail_in = static_cast<uInt>(input.size());
        while (true) {
            stream_.next_out = buffer_.data();
            stream_.avail_out = static_cast<uInt>(buffer_.size());
            const int status = deflate(&stream_, flush);
            if (status == Z_STREAM_ERROR) return Error::internal("zlib 压缩失败");
            const auto produced = buffer_.size() - stream_.avail_out;
            BRIVANTA_TRY_VOID(out.append(std::span(buffer_).first(produced)));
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
    return Error::internal("未知 PNG 预设");
}

constexpr std::size_t kBytesPerPixel = 4;

// The filter score of one filtered byte: its absolute value read as a signed 8-bit number.
inline unsigned score_of(std::uint8_t byte) {
    const int value = static_cast<std::int8_t>(byte);
    return static_cast<unsigned>(value < 0 ? -value : value);
}

// Writes out[i] = predict(i) for i in [begin, end) and returns the bytes' score. Sums run in
// 32-bit lanes over chunks (32768 × 128 fits) so the loop vectorises with narrow accumulators;
// the chunk totals add up in 64 bits. The loops read only the unfiltered rows, so iterations are
// independent.
template <class Filtered>
std::uint64_t write_and_score(std::size_t begin, std::size_t end, std::uint8_t* out, Filtered filtered) {
    constexpr std::size_t kChunk = 32768;
    std::uint64_t total = 0;
    for (std::size_t start = begin; start < end; start += kChunk) {
        const std::size_t stop = std::min(end, start + kChunk);
        std::uint32_t chunk = 0;
        for (std::size_t i = start; i < stop; ++i) {
            out[i] = filtered(i);
            chunk += score_of(out[i]);
        }
        total += chunk;
    }
    return total;
}

std::uint64_t filter_up(const std::uint8_t* row, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    return write_and_score(0, n, out, [&](std::size_t i) { return static_cast<std::uint8_t>(row[i] - up[i]); });
}

std::uint64_t filter_sub(const std::uint8_t* row, std::uint8_t* out, std::size_t n) {
    const std::size_t first = std::min(n, kBytesPerPixel);
    return write_and_score(0, first, out, [&](std::size_t i) { return row[i]; }) +
           write_and_score(first, n, out,
                           [&](std::size_t i) { return static_cast<std::uint8_t>(row[i] - row[i - kBytesPerPixel]); });
}

std::uint64_t filter_average(const std::uint8_t* row, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    const std::size_t first = std::min(n, kBytesPerPixel);
    return write_and_score(0, first, out, [&](std::size_t i) { return static_cast<std::uint8_t>(row[i] - (up[i] >> 1)); }) +
           write_and_score(first, n, out, [&](std::size_t i) {
               const unsigned average = (static_cast<unsigned>(row[i - kBytesPerPixel]) + up[i]) >> 1;
               return static_cast<std::uint8_t>(row[i] - average);
           });
}

std::uint64_t filter_paeth(const std::uint8_t* row, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    const std::size_t first = std::min(n, kBytesPerPixel);
    // In the first pixel the left and upper-left neighbours are 0, so Paeth predicts from above.
    return write_and_score(0, first, out, [&](std::size_t i) { return static_cast<std::uint8_t>(row[i] - up[i]); }) +
           write_and_score(first, n, out, [&](std::size_t i) {
               const int a = row[i - kBytesPerPixel];
               const int b = up[i];
               const int c = up[i - kBytesPerPixel];
               const int pa = std::abs(b - c);
               const int pb = std::abs(a - c);
               const int pc = std::abs(a + b - 2 * c);
               const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
               return static_cast<std::uint8_t>(row[i] - predictor);
           });
}

// Converts BGRA rows to RGBA and filters them into `out` (filter-type byte first). Keeps the
// unfiltered row above for the filters.
class RowFilter {
public:
    RowFilter(std::span<const std::uint8_t> bgra, std::size_t row_bytes, PngPreset preset)
        : bgra_(bgra), row_bytes_(row_bytes), preset_(preset), current_(row_bytes), previous_(row_bytes, 0) {}

    // Makes row y the next to filter: the row above becomes the filters' reference.
    void seek(std::uint32_t y) {
        if (y == 0) {
            std::fill(previous_.begin(), previous_.end(), std::uint8_t{0});
        } else {
            to_rgba(y - 1, previous_);
        }
    }

    void filter(std::uint32_t y, std::span<std::uint8_t> out) {
        to_rgba(y, current_);
        const auto filtered = out.subspan(1);
        if (preset_ == PngPreset::Stored) {
            out[0] = 0;
            std::memcpy(filtered.data(), current_.data(), row_bytes_);
        } else {
            out[0] = filter_row_adaptive(current_, previous_, filtered);
        }
        std::swap(current_, previous_);
    }

private:
    void to_rgba(std::uint32_t y, std::vector<std::uint8_t>& rgba) const {
        const std::uint8_t* source = bgra_.data() + static_cast<std::size_t>(y) * row_bytes_;
        for (std::size_t i = 0; i < row_bytes_; i += 4) {
            rgba[i] = source[i + 2];
            rgba[i + 1] = source[i + 1];
            rgba[i + 2] = source[i];
            rgba[i + 3] = source[i + 3];
        }
    }

    std::span<const std::uint8_t> bgra_;
    std::size_t row_bytes_;
    PngPreset preset_;
    std::vector<std::uint8_t> current_, previous_;
};

// The filtered rows in order. For large images with adaptive filters a helper thread filters a
// few rows ahead of the compressor, so filtering and deflate overlap; memory stays a handful of
// rows whatever the height. Small images, the stored preset, or a thread that cannot start take
// the plain path on the calling thread.
class FilteredRows {
public:
    FilteredRows(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height, PngPreset preset)
        : filter_(bgra, std::size_t{width} * 4, preset), height_(height) {
        const std::size_t row_bytes = std::size_t{width} * 4;
        const bool ahead = preset != PngPreset::Stored && height >= kThreadMinRows && row_bytes >= kThreadMinRowBytes;
        slots_.assign(ahead ? kSlots : 1, std::vector<std::uint8_t>(row_bytes + 1));
        if (!ahead) return;
        try {
            worker_ = core::NamedThread("brivanta-png-filter", [this](core::CancelToken) -> Result<void> {
                produce();
                return core::ok();
            });
        } catch (const std::system_error&) {
            slots_.resize(1);
        }
    }

    ~FilteredRows() {
        stop_.store(true, std::memory_order_release);
        consumed_.fetch_add(kSlots, std::memory_order_release);  // wakes a producer waiting for room
        consumed_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    std::span<const std::uint8_t> row(std::uint32_t y) {
        if (!worker_.joinable()) {
            filter_.filter(y, slots_[0]);
            return slots_[0];
        }
        wait_until(produced_, [y](std::uint32_t ready) { return ready > y; });
        return slots_[y % kSlots];
    }

    void release(std::uint32_t y) {
        if (!worker_.joinable()) return;
        consumed_.store(y + 1, std::memory_order_release);
        consumed_.notify_one();
    }

private:
    static constexpr std::uint32_t kSlots = 8;
    static constexpr int kSpins = 4096;

    // Rows of flat content take about a microsecond on either side, far less than a sleep and
    // wake-up: spin a little before blocking.
    template <class Ready>
    static void wait_until(std::atomic<std::uint32_t>& counter, Ready ready) {
        for (int spin = 0; spin < kSpins; ++spin) {
            if (ready(counter.load(std::memory_order_acquire))) return;
        }
        for (auto value = counter.load(std::memory_order_acquire); !ready(value);
             value = counter.load(std::memory_order_acquire)) {
            counter.wait(value, std::memory_order_acquire);
        }
    }
    static constexpr std::uint32_t kThreadMinRows = 64;
    static constexpr std::size_t kThreadMinRowBytes = 1024;

    void produce() {
        for (std::uint32_t y = 0; y < height_; ++y) {
            wait_until(consumed_, [this, y](std::uint32_t done) {
                return y < done + kSlots || stop_.load(std::memory_order_acquire);
            });
            if (stop_.load(std::memory_order_acquire)) return;
            filter_.filter(y, slots_[y % kSlots]);
            produced_.store(y + 1, std::memory_order_release);
            produced_.notify_one();
        }
    }

    RowFilter filter_;
    std::uint32_t height_;
    std::vector<std::vector<std::uint8_t>> slots_;
    std::atomic<std::uint32_t> produced_{0};
    std::atomic<std::uint32_t> consumed_{0};
    std::atomic<bool> stop_{false};
    core::NamedThread worker_;
};

// The zlib level of the presets that compress with zlib, 0 for the others.
int zlib_level(PngPreset preset) {
    switch (preset) {
    case PngPreset::Level6: return 6;
    case PngPreset::Level9: return 9;
    case PngPreset::Stored:
    case PngPreset::UltraFast: return 0;
    }
    return 0;
}

// Large images at a zlib level are filtered and compressed in bands of rows on every core. Each
// band is a raw deflate segment primed with the 32 KiB of filtered rows before it and ending on
// a byte boundary, so the segments join into one zlib stream (one header, the Adler-32s combined)
// and compress nearly as well as one sequential stream. Band edges depend only on the row
// length, so the bytes are the same whatever the number of cores; bands run a few per core at a
// time, which bounds the memory to those bands.
class BandedCompressor {
public:
    static constexpr std::size_t kBandBytes = std::size_t{256} * 1024;
    static constexpr std::size_t kWindowBytes = 32768;

    BandedCompressor(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height, PngPreset preset)
        : bgra_(bgra), row_bytes_(std::size_t{width} * 4), height_(height), preset_(preset), level_(zlib_level(preset)),
          band_rows_(static_cast<std::uint32_t>(std::max<std::size_t>(1, kBandBytes / (row_bytes_ + 1)))),
          window_rows_(static_cast<std::uint32_t>((kWindowBytes + row_bytes_) / (row_bytes_ + 1))) {}

    // Worth it once there are at least two bands.
    static bool suits(std::uint32_t width, std::uint32_t height) {
        const std::size_t filtered = (std::size_t{width} * 4 + 1) * height;
        return filtered >= 2 * kBandBytes;
    }

    Result<void> write(IdatStream& out) const {
        BRIVANTA_TRY_VOID(out.append(zlib_header(level_)));
        const std::uint32_t bands = (height_ + band_rows_ - 1) / band_rows_;
        const int threads = static_cast<int>(std::max(1U, platform::available_parallelism()));
        const std::uint32_t wave = static_cast<std::uint32_t>(threads) * 2;
        std::uint32_t adler = 1;
        for (std::uint32_t first = 0; first < bands; first += wave) {
            const std::uint32_t count = std::min(wave, bands - first);
            BRIVANTA_TRY(auto done, core::run_tasks_in_order<DeflatedBand>(
                                        "brivanta-png-band", count, threads,
                                        [&](std::size_t i) { return band(first + static_cast<std::uint32_t>(i), bands); }));
            for (const DeflatedBand& piece : done) {
                BRIVANTA_TRY_VOID(out.append(piece.bytes));
                adler = combine_adler(adler, piece);
            }
        }
        std::uint8_t trailer[4];
        put_u32(trailer, adler);
        return out.append(trailer);
    }

private:
    Result<DeflatedBand> band(std::uint32_t index, std::uint32_t bands) const {
        const std::uint32_t top = index * band_rows_;
        const std::uint32_t bottom = std::min(height_, top + band_rows_);
        const std::uint32_t start = top - std::min(top, window_rows_);
        const std::size_t filtered_row = row_bytes_ + 1;
        std::vector<std::uint8_t> filtered(filtered_row * (bottom - start));
        RowFilter filter(bgra_, row_bytes_, preset_);
        filter.seek(start);
        for (std::uint32_t y = start; y < bottom; ++y) {
            filter.filter(y, std::span(filtered).subspan(filtered_row * (y - start), filtered_row));
        }
        const std::size_t lead = filtered_row * (top - start);
        const std::size_t window = std::min(lead, kWindowBytes);
        const std::span<const std::uint8_t> all(filtered);
        return deflate_band(all.subspan(lead - window, window), all.subspan(lead), level_, index + 1 == bands);
    }

    std::span<const std::uint8_t> bgra_;
    std::size_t row_bytes_;
    std::uint32_t height_;
    PngPreset preset_;
    int level_;
    std::uint32_t band_rows_;
    std::uint32_t window_rows_;
};

// Large images at the fast preset are filtered and encoded in bands of rows on every core. A
// band needs only its rows, the row above its first (the filters' reference) and the last
// filtered byte before it (the encoder's run state), so the joined bands are byte for byte the
// stream one thread would write. Bands run a few per core at a time, which bounds the memory to
// those bands' output.
class BandedUltraFast {
public:
    BandedUltraFast(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height)
        : bgra_(bgra), row_bytes_(std::size_t{width} * 4), height_(height),
          band_rows_(static_cast<std::uint32_t>(
              std::max<std::size_t>(1, BandedCompressor::kBandBytes / (row_bytes_ + 1)))) {}

    Result<void> write(IdatStream& out) const {
        const std::uint32_t bands = (height_ + band_rows_ - 1) / band_rows_;
        const int threads = static_cast<int>(std::max(1U, platform::available_parallelism()));
        const std::uint32_t wave = static_cast<std::uint32_t>(threads) * 2;
        UltraFastDeflate stream;
        std::vector<std::uint8_t> joined;
        for (std::uint32_t first = 0; first < bands; first += wave) {
            const std::uint32_t count = std::min(wave, bands - first);
            BRIVANTA_TRY(auto done, core::run_tasks_in_order<Band>(
                                        "brivanta-png-band", count, threads,
                                        [&](std::size_t i) { return band(first + static_cast<std::uint32_t>(i)); }));
            for (std::size_t i = 0; i < done.size(); ++i) {
                if (first == 0 && i == 0) {
                    stream = done[0].deflate;
                    BRIVANTA_TRY_VOID(out.append(done[0].bytes));
                    continue;
                }
                joined.clear();
                stream.join(done[i].deflate, done[i].bytes, joined);
                BRIVANTA_TRY_VOID(out.append(joined));
            }
        }
        joined.clear();
        stream.finish(joined);
        return out.append(joined);
    }

private:
    struct Band {
        UltraFastDeflate deflate;
        std::vector<std::uint8_t> bytes;
    };

    Result<Band> band(std::uint32_t index) const {
        const std::uint32_t top = index * band_rows_;
        const std::uint32_t bottom = std::min(height_, top + band_rows_);
        std::vector<std::uint8_t> row(row_bytes_ + 1);
        RowFilter filter(bgra_, row_bytes_, PngPreset::UltraFast);
        Band result;
        if (top > 0) {
            // The row above, filtered, ends with the byte the encoder carries into this band.
            filter.seek(top - 1);
            filter.filter(top - 1, row);
            result.deflate = UltraFastDeflate::after(row.back());
        } else {
            filter.seek(0);
        }
        for (std::uint32_t y = top; y < bottom; ++y) {
            filter.filter(y, row);
            result.deflate.add(row, result.bytes);
        }
        return result;
    }

    std::span<const std::uint8_t> bgra_;
    std::size_t row_bytes_;
    std::uint32_t height_;
    std::uint32_t band_rows_;
};

}  // namespace

std::uint8_t filter_row_adaptive(std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous,
                                 std::span<std::uint8_t> out) {
    const std::size_t n = row.size();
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
        if (best_filter == 0 || score <= best_score) {
            std::swap(candidate, best);
            best_filter = filter;
            best_score = score;
        }
        if (best_score == 0) break;
    }
    if (best != out.data()) std::memcpy(out.data(), best, n);
    return best_filter;
}

Result<void> write_png_stream(std::uint32_t width, std::uint32_t height,
                              std::span<const std::uint8_t> bgra, ByteWriter& writer, PngPreset preset) {
    BRIVANTA_TRY_VOID(check_image_layout(width, height, bgra));

    std::vector<std::uint8_t> scratch;
    BRIVANTA_TRY_VOID(writer.write(kSignature));
    std::uint8_t header[13] = {};
    put_u32(header, width);
    put_u32(header + 4, height);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // truecolour with alpha
    BRIVANTA_TRY_VOID(write_chunk(writer, "IHDR", header, scratch));

    IdatStream idat(writer);
    if (zlib_level(preset) > 0 && BandedCompressor::suits(width, height)) {
        BRIVANTA_TRY_VOID(BandedCompressor(bgra, width, height, preset).write(idat));
    } else if (preset == PngPreset::UltraFast && BandedCompressor::suits(width, height)) {
        BRIVANTA_TRY_VOID(BandedUltraFast(bgra, width, height).write(idat));
    } else {
        BRIVANTA_TRY(auto compressor, make_compressor(preset));
        FilteredRows rows(bgra, width, height, preset);
        for (std::uint32_t y = 0; y < height; ++y) {
            BRIVANTA_TRY_VOID(compressor->add_row(rows.row(y), idat));
            rows.release(y);
        }
        BRIVANTA_TRY_VOID(compressor->finish(idat));
    }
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
