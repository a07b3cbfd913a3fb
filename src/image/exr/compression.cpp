/*
 * Estimates the memory needed to decompress one OpenEXR block and rejects a malformed or oversized
 * block, keeping no decoded output beyond a 32 KiB window. `estimate_exr_block_workspace` sums the
 * channel list into per-block figures, takes stored blocks on a short path, and otherwise picks a
 * model by compression code. The models for run-length, ZIP, PXR24 and DWA data replay the
 * compressed bytes to learn their real output size: `measure_zlib_stream` checks the zlib framing
 * and drives the inflate measurer, which can pass its output on to a run-length counter. Model
 * arithmetic goes through `mul` and `sum`, so a figure over the ceiling becomes a budget error
 * instead of wrapping. The cancel token is polled throughout, since a small block can expand to a
 * large output.
 */
#include "image/exr/compression.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "core/checked_math.hpp"
#include "image/byte_order.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

namespace {

using core::Error;
using Bytes = std::span<const std::uint8_t>;

// The memory the OpenEXR library's inflater, Huffman decoder and per-block buffers take beside
// the figures measured from the block.
constexpr std::uint64_t kInflaterBytes = 69'943;
constexpr std::uint64_t kHuffmanDecoderBytes = 2'498'580;
constexpr std::uint64_t kBlockOverhead = 262'144;
// A stored block is charged its own size plus the overhead, so this is the largest size that keeps
// the sum within the ceiling.
constexpr std::uint64_t kLargestStoredBlock = kDecodeCeiling - kBlockOverhead;
constexpr std::uint64_t kWindowSize = 32'768;
// Cancellation is polled by input bits as well as by output bytes, because coded data is counted
// without `emit` when no run-length counter is attached.
constexpr std::uint64_t kBitsPerProbe = 32'768;
constexpr std::uint64_t kBytesPerProbe = 4'096;

// Used where the bytes contradict the format or the declared sizes. Figures that are merely too
// large use `block_budget_error`, so a caller can tell a broken file from one over the limit.
Error invalid_block() {
    return Error::bad_input(
        {"EXR压缩块结构无效或被截断", "Invalid or truncated EXR compressed block"});
}

Error block_budget_error() {
    return Error::budget(
        {"EXR压缩工作区超过预算", "EXR compression workspace exceeds its budget"});
}

// Every product and sum of the model stays within 256 MiB.
core::Result<std::uint64_t> mul(std::uint64_t a, std::uint64_t b) {
    const auto product = core::checked_mul(a, b);
    // A product equal to the ceiling still passes; one that overflows 64 bits is reported in the
    // same way as one that is too large.
    if (!product || *product > kDecodeCeiling) return block_budget_error();
    return *product;
}

// Checks the running total after each term, so no intermediate value can wrap. An empty list gives
// 0.
core::Result<std::uint64_t> sum(std::initializer_list<std::uint64_t> terms) {
    std::uint64_t total = 0;
    for (const std::uint64_t term : terms) {
        const auto next = core::checked_add(total, term);
        if (!next || *next > kDecodeCeiling) return block_budget_error();
        total = *next;
    }
    return total;
}

// Rounds up without forming `value + divisor - 1`, which could wrap near the 32-bit maximum: 7 by
// 2 gives 3 + 1 = 4. The divisor must not be zero; `block_stats` rejects zero sampling rates
// before calling.
std::uint32_t divide_up(std::uint32_t value, std::uint32_t divisor) {
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

// The OpenEXR run-length scheme fed one byte at a time: a signed header byte c < 0 starts a
// literal run of -c bytes, c >= 0 a run of c + 1 copies of the next byte. Counting stops for good
// when a header byte arrives with the total at `limit`.
class RunLengthCounter {
public:
    explicit RunLengthCounter(std::uint64_t limit) : limit_(limit) {}

    // Takes one compressed byte. Bytes that arrive after the counter has stopped are accepted and
    // ignored, so trailing data is no error here.
    core::Result<void> feed(std::uint8_t byte) {
        if (stopped_) return {};
        switch (state_) {
        case State::Header: {
            // The limit is tested between runs, not inside them. With a limit of 10 and a total of
            // 8, a header of 4 adds 5 copies and gives 13; the total has then passed the limit
            // without equalling it, and counting goes on. Callers that need an exact size must
            // compare the total themselves.
            if (total_ == limit_) {
                stopped_ = true;
                return {};
            }
            // The cast gives the byte its sign: 0xFE becomes -2, a literal run of 2 bytes, while
            // 0x04 becomes a run of 5 copies. Negating as `int` keeps -128 representable as 128.
            const int header = static_cast<std::int8_t>(byte);
            if (header < 0) {
                run_ = static_cast<std::uint64_t>(-header);
                literal_left_ = run_;
                state_ = State::Literal;
            } else {
                run_ = static_cast<std::uint64_t>(header) + 1;
                state_ = State::Repeat;
            }
            return {};
        }
        case State::Literal:
            // A literal run holds at least one byte, so the decrement cannot wrap below zero.
            if (--literal_left_ != 0) return {};
            return end_run();
        case State::Repeat:
            return end_run();
        }
        return {};
    }

    // True when the input ended after a header but before the run's data was complete. Callers ask
    // this once the stream is finished to detect truncation.
    bool run_open() const { return !stopped_ && state_ != State::Header; }
    std::uint64_t total() const { return total_; }

private:
    enum class State : std::uint8_t { Header, Literal, Repeat };

    // Adds the run only when its last input byte has arrived, so `total_` covers completed runs
    // and an unfinished one leaves it unchanged.
    core::Result<void> end_run() {
        BRIVANTA_TRY(total_, sum({total_, run_}));
        state_ = State::Header;
        return {};
    }

    std::uint64_t limit_;
    std::uint64_t total_ = 0;
    std::uint64_t run_ = 0;
    std::uint64_t literal_left_ = 0;
    State state_ = State::Header;
    bool stopped_ = false;
};

// DEFLATE's bits, least significant first, loaded a byte at a time.
class BitReader {
public:
    explicit BitReader(Bytes bytes) : bytes_(bytes) {}

    // Reads `count` bits into `value`, or returns false when the data runs out, after which
    // callers give up on the stream. A count of 0 succeeds with value 0, which the length and
    // distance codes without extra bits rely on. From a first byte of 0x05, taking 1 bit gives 1
    // and taking 2 more gives 2.
    bool take(int count, std::uint32_t& value) {
        // Bytes are loaded only on demand, so fewer than 8 bits stay held after a successful read.
        // `align` depends on this to leave nothing in the buffer.
        while (held_ < count) {
            if (next_ >= bytes_.size()) return false;
            buffer_ |= std::uint64_t{bytes_[next_++]} << held_;
            held_ += 8;
        }
        value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
        buffer_ >>= count;
        held_ -= count;
        bits_read_ += static_cast<std::uint64_t>(count);
        return true;
    }

    // Drops the bits left of the current byte; the reader then stands on a byte boundary.
    void align() {
        // Dropped padding counts as read, because the total is later turned into the number of
        // stream bytes consumed.
        bits_read_ += static_cast<std::uint64_t>(held_ % 8);
        buffer_ >>= held_ % 8;
        held_ -= held_ % 8;
    }

    // Whether `count` whole bytes follow, after `align` (which leaves no bits held).
    bool has_bytes(std::uint64_t count) const { return count <= bytes_.size() - next_; }

    // Skips `count` whole bytes that `has_bytes` found.
    void skip_bytes(std::uint64_t count) {
        next_ += static_cast<std::size_t>(count);
        bits_read_ += 8 * count;
    }

    // Byte `index` of a stored block after `align` (bytes not yet skipped).
    std::uint8_t byte_ahead(std::uint64_t index) const {
        return bytes_[next_ + static_cast<std::size_t>(index)];
    }

    std::uint64_t bits_read() const { return bits_read_; }

private:
    Bytes bytes_;
    std::size_t next_ = 0;
    // The next unread bit is bit 0; newly loaded bytes go in above the `held_` bits already there.
    std::uint64_t buffer_ = 0;
    int held_ = 0;
    std::uint64_t bits_read_ = 0;
};

constexpr int kMaxCodeBits = 15;

// A canonical Huffman code as counts per length and symbols in code order.
struct Huffman {
    // Entry 0 counts the symbols that have no code; decoding starts at length 1 and does not look
    // at it.
    std::array<std::uint16_t, kMaxCodeBits + 1> count{};
    std::array<std::uint16_t, 288> symbol{};
};

// False for an over-subscribed set of lengths; an incomplete one is accepted.
bool build_huffman(Huffman& code, std::span<const std::uint8_t> lengths) {
    code.count.fill(0);
    for (const std::uint8_t length : lengths)
        ++code.count[length];
    // With no coded symbols the code is valid but empty, and `decode_symbol` returns -1 for
    // whatever bits follow. A block made of literals alone can therefore carry an empty distance
    // code.
    if (code.count[0] == lengths.size()) return true;
    // `left` is the number of codes still free at the current length; it doubles per extra bit and
    // drops by the codes used. Lengths 1, 2, 2 give 1 and then 0, a complete code; lengths 1, 1, 1
    // give -1 and are refused.
    int left = 1;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
        left = left * 2 - code.count[static_cast<std::size_t>(length)];
        if (left < 0) return false;
    }
    // Each offset is the first slot in `symbol` for codes of that length. For symbols 0, 1, 2 with
    // lengths 2, 1, 2 the offsets are 0 for length 1 and 1 for length 2, so the table becomes 1,
    // 0, 2.
    std::array<std::uint16_t, kMaxCodeBits + 1> offsets{};
    for (int length = 1; length < kMaxCodeBits; ++length) {
        offsets[static_cast<std::size_t>(length) + 1] = static_cast<std::uint16_t>(
            offsets[static_cast<std::size_t>(length)] + code.count[static_cast<std::size_t>(length)]);
    }
    // Symbols must be visited in ascending order, since canonical codes of equal length are handed
    // out by symbol value.
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0) code.symbol[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    }
    return true;
}

// The next symbol, or -1 when the data ends or the bits match no code.
int decode_symbol(BitReader& bits, const Huffman& code) {
    // `first` is the first code of the current length and `index` its slot in `symbol`. With the
    // table 1, 0, 2 from lengths 2, 1, 2, bit 0 matches at once and gives symbol 1. Bits 1 and 0
    // miss at length 1, which moves `index` to 1 and `first` to 2; the value 2 then selects slot 1
    // + 2 - 2 = 1, symbol 0.
    int value = 0, first = 0, index = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
        std::uint32_t bit = 0;
        if (!bits.take(1, bit)) return -1;
        value |= static_cast<int>(bit);
        const int count = code.count[static_cast<std::size_t>(length)];
        if (value - count < first) return code.symbol[static_cast<std::size_t>(index + value - first)];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

// Indexed by symbol minus 257 and paired with `kLengthExtra`: index 9 has base 13 and one extra
// bit, so it covers lengths 13 and 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                           15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Paired with `kDistanceExtra` in the same way: symbol 10 has base 33 and four extra bits,
// covering distances 33 to 48.
constexpr std::uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the lengths of its code-length code. Entries the block
// leaves out at the end keep length 0.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

struct FixedCodes {
    Huffman literal;
    Huffman distance;
};

// The tables are built on the first call and shared read-only afterwards.
const FixedCodes& fixed_codes() {
    static const FixedCodes codes = [] {
        FixedCodes built;
        std::array<std::uint8_t, 288> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.end(), 8);
        build_huffman(built.literal, lengths);
        std::array<std::uint8_t, 30> distances{};
        // Thirty 5-bit codes leave two patterns unassigned. The builder accepts this incomplete
        // set, and `decode_symbol` returns -1 for the unused patterns.
        distances.fill(5);
        build_huffman(built.distance, distances);
        return built;
    }();
    return codes;
}

// Counts (and with a run-length counter, replays) the output of one DEFLATE stream.
class InflateMeasure {
public:
    // `deflate` must start after the zlib header. `run_length` may be null, in which case output
    // is counted but not reproduced. The counter and the token are kept by address and must
    // outlive this object.
    InflateMeasure(Bytes deflate, std::uint64_t expected, RunLengthCounter* run_length,
                   const core::CancelToken& cancel)
        : bits_(deflate), expected_(expected), run_length_(run_length), cancel_(cancel) {}

    // Walks blocks until one carries the final flag. Data that ends before then is invalid,
    // because the next header read fails.
    core::Result<void> run() {
        std::uint32_t final_block = 0;
        while (final_block == 0) {
            // Polled per block, since a long series of empty blocks would produce no output to
            // trigger the probe in `emit`.
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
            std::uint32_t type = 0;
            if (!bits_.take(1, final_block) || !bits_.take(2, type)) return invalid_block();
            if (type == 0) {
                BRIVANTA_TRY_VOID(stored_block());
            } else if (type == 1) {
                BRIVANTA_TRY_VOID(coded_block(fixed_codes().literal, fixed_codes().distance));
            } else if (type == 2) {
                BRIVANTA_TRY_VOID(dynamic_block());
            } else {
                return invalid_block();
            }
        }
        return {};
    }

    std::uint64_t produced() const { return produced_; }
    std::uint64_t bits_read() const { return bits_.bits_read(); }

private:
    // Polls the token about every 32,768 input bits; a single symbol may overshoot the mark, so
    // the next one is set from the actual position.
    core::Result<void> probe_bits() {
        if (bits_.bits_read() >= next_bit_probe_) {
            next_bit_probe_ = bits_.bits_read() + kBitsPerProbe;
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        }
        return {};
    }

    // Produces one real output byte: stores it in the window for later back-references and feeds
    // it to the run-length counter. The counter pointer must not be null, so callers test it
    // first.
    core::Result<void> emit(std::uint8_t byte) {
        window_[produced_ % kWindowSize] = byte;
        ++produced_;
        if (produced_ % kBytesPerProbe == 0) BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        return run_length_->feed(byte);
    }

    core::Result<void> stored_block() {
        bits_.align();
        std::uint32_t length = 0, complement = 0;
        // The length is followed by its ones' complement: 5 must come with 0xFFFA. The fields
        // start on a byte boundary, hence the `align` beforehand.
        if (!bits_.take(16, length) || !bits_.take(16, complement) ||
            (length ^ 0xffffu) != complement) {
            return invalid_block();
        }
        // `produced_` does not exceed `expected_` at this point, because each path that advances
        // it checks first, so the subtraction cannot wrap.
        if (length > expected_ - produced_ || !bits_.has_bytes(length)) return invalid_block();
        if (run_length_ != nullptr) {
            for (std::uint32_t i = 0; i < length; ++i)
                BRIVANTA_TRY_VOID(emit(bits_.byte_ahead(i)));
        } else {
            produced_ += length;
        }
        // Must follow the replay loop, because `byte_ahead` indexes from the reader's current
        // position.
        bits_.skip_bytes(length);
        return {};
    }

    core::Result<void> dynamic_block() {
        std::uint32_t literal_count = 0, distance_count = 0, length_count = 0;
        if (!bits_.take(5, literal_count) || !bits_.take(5, distance_count) ||
            !bits_.take(4, length_count)) {
            return invalid_block();
        }
        // The stored fields are offsets from the smallest legal counts. Five bits give 257 to 288
        // literal codes and 1 to 32 distance codes, at most 320 together, which is the size of
        // `lengths`; four bits give 4 to 19 code lengths.
        literal_count += 257;
        distance_count += 1;
        length_count += 4;
        std::array<std::uint8_t, 19> code_lengths{};
        for (std::uint32_t i = 0; i < length_count; ++i) {
            std::uint32_t length = 0;
            if (!bits_.take(3, length)) return invalid_block();
            code_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
        }
        Huffman length_code;
        if (!build_huffman(length_code, code_lengths)) return invalid_block();
        std::array<std::uint8_t, 320> lengths{};
        const std::uint32_t total = literal_count + distance_count;
        // Literal and distance lengths form one sequence, so a repeat may start in the first set
        // and finish in the second. They are split only after the whole sequence is read.
        for (std::uint32_t at = 0; at < total;) {
            const int symbol = decode_symbol(bits_, length_code);
            if (symbol < 0) return invalid_block();
            if (symbol < 16) {
                lengths[at++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            std::uint32_t extra = 0, count = 0;
            if (symbol == 16) {
                // Symbol 16 repeats the previous length 3 to 6 times, so it cannot come first.
                if (at == 0 || !bits_.take(2, extra)) return invalid_block();
                repeated = lengths[at - 1];
                count = 3 + extra;
            } else if (symbol == 17) {
                if (!bits_.take(3, extra)) return invalid_block();
                count = 3 + extra;
            } else {
                if (!bits_.take(7, extra)) return invalid_block();
                count = 11 + extra;
            }
            // Keeps the fill inside the declared counts, and so inside the array.
            if (count > total - at) return invalid_block();
            std::fill_n(lengths.begin() + at, count, repeated);
            at += count;
        }
        // Symbol 256 ends a block. Without a code for it, `coded_block` could finish only with an
        // error.
        if (lengths[256] == 0) return invalid_block();
        Huffman literal, distance;
        if (!build_huffman(literal, std::span(lengths).first(literal_count)) ||
            !build_huffman(distance, std::span(lengths).subspan(literal_count, distance_count))) {
            return invalid_block();
        }
        return coded_block(literal, distance);
    }

    // Decodes symbols until the end-of-block symbol. Literals add one byte and matches add their
    // length; both are checked against the expected size before `produced_` moves.
    core::Result<void> coded_block(const Huffman& literal, const Huffman& distance) {
        for (;;) {
            BRIVANTA_TRY_VOID(probe_bits());
            const int symbol = decode_symbol(bits_, literal);
            if (symbol < 0) return invalid_block();
            if (symbol < 256) {
                if (produced_ >= expected_) return invalid_block();
                if (run_length_ != nullptr) {
                    BRIVANTA_TRY_VOID(emit(static_cast<std::uint8_t>(symbol)));
                } else {
                    ++produced_;
                }
                continue;
            }
            if (symbol == 256) return {};
            const int length_symbol = symbol - 257;
            // Symbols 286 and 287 can have codes but have no entry in the 29-element length
            // tables.
            if (length_symbol >= 29) return invalid_block();
            std::uint32_t extra = 0;
            if (!bits_.take(kLengthExtra[length_symbol], extra)) return invalid_block();
            const std::uint64_t length = kLengthBase[length_symbol] + extra;
            const int distance_symbol = decode_symbol(bits_, distance);
            if (distance_symbol < 0 || distance_symbol >= 30) return invalid_block();
            if (!bits_.take(kDistanceExtra[distance_symbol], extra)) return invalid_block();
            const std::uint64_t back = kDistanceBase[distance_symbol] + extra;
            // A match may not reach back before the first output byte or beyond the window.
            if (back > produced_ || back > kWindowSize) return invalid_block();
            const std::uint64_t end = produced_ + length;
            if (end > kDecodeCeiling) return block_budget_error();
            if (end > expected_) return invalid_block();
            // A plain size measurement needs no byte values, so the match is added as a length and
            // the window stays untouched.
            if (run_length_ == nullptr) {
                produced_ = end;
                continue;
            }
            // Copies byte by byte because a match may overlap its own output: with a distance of 1
            // and a length of 5, each step rereads the byte just written and repeats it five
            // times.
            while (produced_ < end)
                BRIVANTA_TRY_VOID(emit(window_[(produced_ - back) % kWindowSize]));
        }
    }

    BitReader bits_;
    // Upper bound on the output; whether it must be reached exactly is decided in
    // `measure_zlib_stream`.
    std::uint64_t expected_;
    RunLengthCounter* run_length_;
    const core::CancelToken& cancel_;
    std::uint64_t produced_ = 0;
    std::uint64_t next_bit_probe_ = kBitsPerProbe;
    // A ring indexed by output position modulo 32,768; filled only when a run-length counter is
    // attached.
    std::array<std::uint8_t, kWindowSize> window_{};
};

// The channel list of the chosen part, summed for one block.
struct ExrBlockStats {
    std::uint64_t channel_count = 0;
    // Bytes with subsampling ignored, the figure that must match the caller's expected size;
    // `sampled_bytes` takes the sampling rates into account.
    std::uint64_t full_bytes = 0;
    std::uint64_t sampled_bytes = 0;
    std::uint64_t samples = 0;
    std::uint64_t largest_sampled = 0;
    // The most 8 × 8 tiles needed by a single channel, with partial tiles at the edges counted
    // whole.
    std::uint64_t largest_tiles = 0;
    std::uint64_t b44_bytes = 0;
    std::uint64_t name_bytes = 0;
};

// Sums the channel entries for a block of `width` by `rows`. An entry is a name ending in NUL and
// 16 bytes of fields; the list ends at an empty name or at the end of the data. A list without
// channels is invalid.
core::Result<ExrBlockStats> block_stats(Bytes list, std::uint32_t width, std::uint32_t rows,
                                        bool b44, const core::CancelToken& cancel) {
    if (list.empty() || list[0] == 0) return invalid_block();
    ExrBlockStats stats;
    std::size_t at = 0;
    while (at < list.size() && list[at] != 0) {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        const auto name = std::string_view(reinterpret_cast<const char*>(list.data() + at),
                                           list.size() - at);
        const std::size_t name_length = name.find('\0');
        // Needs both the NUL and the full 16 field bytes, so the fixed-offset reads below stay
        // inside the list.
        if (name_length == std::string_view::npos || list.size() - at - name_length - 1 < 16)
            return invalid_block();
        const std::size_t fields = at + name_length + 1;
        const std::uint8_t type = list[fields];
        const std::uint32_t x_sampling = read_le32(list, fields + 8);
        const std::uint32_t y_sampling = read_le32(list, fields + 12);
        if (type > 2 || x_sampling == 0 || y_sampling == 0) return invalid_block();
        // Type 1 is the half format with 2 bytes per sample; types 0 and 2 take 4.
        const std::uint64_t sample_size = type == 1 ? 2 : 4;
        const std::uint64_t sampled_width = divide_up(width, x_sampling);
        const std::uint64_t sampled_rows = divide_up(rows, y_sampling);
        BRIVANTA_TRY(const std::uint64_t count, mul(sampled_width, sampled_rows));
        BRIVANTA_TRY(const std::uint64_t bytes, mul(sample_size, count));
        BRIVANTA_TRY(stats.channel_count, sum({stats.channel_count, 1}));
        BRIVANTA_TRY(const std::uint64_t area, mul(width, rows));
        BRIVANTA_TRY(const std::uint64_t full, mul(sample_size, area));
        BRIVANTA_TRY(stats.full_bytes, sum({stats.full_bytes, full}));
        BRIVANTA_TRY(stats.sampled_bytes, sum({stats.sampled_bytes, bytes}));
        BRIVANTA_TRY(stats.samples, sum({stats.samples, count}));
        stats.largest_sampled = std::max(stats.largest_sampled, count);
        BRIVANTA_TRY(const std::uint64_t tiles,
                     mul((sampled_width + 7) / 8, (sampled_rows + 7) / 8));
        stats.largest_tiles = std::max(stats.largest_tiles, tiles);
        if (b44) {
            // Scales the sampled size back up by the sampling area. Rounding can push this above
            // the full size: 5 half samples at x sampling 2 become 3, or 6 bytes, weighted to 12
            // against 10. The B44 model therefore takes the larger of the two.
            BRIVANTA_TRY(const std::uint64_t area_factor,
                         mul(std::uint64_t{x_sampling}, std::uint64_t{y_sampling}));
            BRIVANTA_TRY(const std::uint64_t weighted, mul(area_factor, bytes));
            BRIVANTA_TRY(stats.b44_bytes, sum({stats.b44_bytes, weighted}));
        }
        BRIVANTA_TRY(stats.name_bytes, sum({stats.name_bytes, name_length}));
        at = fields + 16;
    }
    return stats;
}

// Measures a zlib stream that must yield exactly `size` bytes; callers use it as a check and go on
// with the declared size.
core::Result<std::uint64_t> measure_exact(Bytes section, std::uint64_t size,
                                          const core::CancelToken& cancel) {
    BRIVANTA_TRY(const ZlibMeasure measured,
                 measure_zlib_stream(section, size, true, false, 0, cancel));
    return measured.output_bytes;
}

// The DWAA/DWAB block: its header, rule table and four sections, each compressed section
// measured; the workspace of the whole decompression.
core::Result<std::uint64_t> estimate_dwa_block_workspace(Bytes block, std::uint64_t expected,
                                                         const ExrBlockStats& stats,
                                                         const core::CancelToken& cancel) {
    // An empty DWA block is charged the size of its output alone, with no header to read.
    if (block.empty()) return expected;
    if (block.size() < 88) return invalid_block();
    std::array<std::uint64_t, 11> header{};
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = read_le64(block, 8 * i);
    for (std::size_t i = 1; i < header.size(); ++i) {
        // Bit 63 must be clear in the size and count fields, which rules out values that would be
        // negative when read as signed.
        if (header[i] >= (std::uint64_t{1} << 63)) return invalid_block();
    }
    const std::uint64_t version = header[0], unknown_size = header[1],
                        unknown_compressed = header[2], ac_compressed = header[3],
                        dc_compressed = header[4], rle_compressed = header[5],
                        rle_size = header[6], rle_raw = header[7], ac_count = header[8],
                        dc_count = header[9], ac_compression = header[10];
    if (ac_compression >= 2) return invalid_block();
    // The charge for a block without its own rule table, as in versions below 2; the table branch
    // replaces it.
    std::uint64_t rule_workspace = 1'600;
    std::uint64_t sections = 88;
    if (version >= 2) {
        if (block.size() < 90) return invalid_block();
        const std::uint64_t rule_size = read_le16(block, 88);
        // The size field counts its own two bytes, so 2 means an empty table and the rules run
        // from byte 90 to 88 + `rule_size`. The upper bound also keeps the section offsets below
        // from wrapping.
        if (rule_size <= 1 || rule_size > block.size() - 88) return invalid_block();
        const std::size_t rules_end = static_cast<std::size_t>(88 + rule_size);
        std::uint64_t rule_count = 0, rule_bytes = 0;
        for (std::size_t at = 90; at < rules_end;) {
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
            const auto rest = std::string_view(reinterpret_cast<const char*>(block.data() + at),
                                               rules_end - at);
            const std::size_t suffix = rest.find('\0');
            // A rule is a suffix, its NUL, a value byte and a type byte, so three bytes must
            // remain counting from the NUL.
            if (suffix == std::string_view::npos || suffix > 128 || rest.size() - suffix < 3)
                return invalid_block();
            const std::uint8_t value = block[at + suffix + 1];
            const std::uint8_t type = block[at + suffix + 2];
            if (value > 63 || (value & 0x0c) == 0x0c || type >= 3) return invalid_block();
            if (++rule_count > (std::uint64_t{1} << 28)) return invalid_block();
            // The charge per suffix has a floor: 2 characters cost 2 × max(6, 8) = 16 bytes, 4
            // characters cost 2 × 12 = 24.
            BRIVANTA_TRY(rule_bytes,
                         sum({rule_bytes, 2 * std::max<std::uint64_t>(3 * suffix, 8)}));
            at += suffix + 3;
        }
        BRIVANTA_TRY(const std::uint64_t records, mul(192, std::max<std::uint64_t>(rule_count, 4)));
        BRIVANTA_TRY(rule_workspace, sum({records, rule_bytes}));
        sections = 88 + rule_size;
    }
    std::array<Bytes, 4> parts;
    std::uint64_t at = sections;
    const std::uint64_t compressed[4] = {unknown_compressed, ac_compressed, dc_compressed,
                                         rle_compressed};
    // The sections lie back to back in this order. `at` stays within the block, so the subtraction
    // cannot wrap, and a declared size that overruns the block is rejected before the subspan is
    // taken.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (compressed[i] > block.size() - at) return invalid_block();
        parts[i] = block.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(compressed[i]));
        at += compressed[i];
    }
    // The header counts 16-bit values; doubling gives the byte sizes used to measure the sections.
    BRIVANTA_TRY(const std::uint64_t ac_values, mul(2, ac_count));
    BRIVANTA_TRY(const std::uint64_t dc_values, mul(2, dc_count));
    if (unknown_size > kDecodeCeiling || (rle_raw != 0 && rle_size > kDecodeCeiling))
        return block_budget_error();
    std::uint64_t unknown_part = 0, ac_part = 0, dc_part = 0, rle_part = 0;
    // A section is measured and charged only if its declared output is nonzero; otherwise its
    // compressed bytes just shift the sections after it.
    if (unknown_size != 0) {
        BRIVANTA_TRY_VOID(measure_exact(parts[0], unknown_size, cancel));
        BRIVANTA_TRY(const std::uint64_t inflater, sum({unknown_size, kInflaterBytes}));
        BRIVANTA_TRY(unknown_part, mul(3, inflater));
    }
    if (ac_values != 0) {
        if (ac_compression == 1) {
            BRIVANTA_TRY_VOID(measure_exact(parts[1], ac_values, cancel));
            BRIVANTA_TRY(const std::uint64_t inflater, sum({ac_values, kInflaterBytes}));
            BRIVANTA_TRY(const std::uint64_t tripled, mul(3, inflater));
            BRIVANTA_TRY(ac_part, sum({tripled, ac_values}));
        } else {
            // Huffman-coded AC data is not decoded here; its header is checked and the decoder's
            // fixed cost is charged with the output.
            BRIVANTA_TRY_VOID(check_piz_huffman_header(parts[1]));
            BRIVANTA_TRY(ac_part, sum({kHuffmanDecoderBytes, ac_values}));
        }
    }
    if (dc_values != 0) {
        BRIVANTA_TRY_VOID(measure_exact(parts[2], dc_values, cancel));
        BRIVANTA_TRY(const std::uint64_t inflater, sum({dc_values, kInflaterBytes}));
        BRIVANTA_TRY(dc_part, mul(6, inflater));
    }
    if (rle_raw != 0) {
        // The inflated bytes are themselves run-length data, so one pass checks their exact size
        // and counts what they expand to.
        BRIVANTA_TRY(const ZlibMeasure measured,
                     measure_zlib_stream(parts[3], rle_size, true, true, rle_raw, cancel));
        BRIVANTA_TRY(const std::uint64_t inflater, sum({rle_size, kInflaterBytes}));
        BRIVANTA_TRY(const std::uint64_t tripled, mul(3, inflater));
        // The declared raw size alone is charged up to 16,384 bytes; beyond that the measured
        // expansion counts. A claim of 1,000,000 that expands to 500 gives 16,384.
        const std::uint64_t runs = std::max({std::min<std::uint64_t>(rle_raw, 16'384),
                                             measured.run_length_total, std::uint64_t{8}});
        BRIVANTA_TRY(const std::uint64_t run_buffers, mul(5, runs));
        BRIVANTA_TRY(rle_part, sum({tripled, run_buffers}));
    }
    BRIVANTA_TRY(const std::uint64_t channel_records,
                 mul(747, std::max<std::uint64_t>(stats.channel_count, 4)));
    BRIVANTA_TRY(const std::uint64_t names, mul(8, stats.name_bytes));
    BRIVANTA_TRY(const std::uint64_t planes, mul(2, stats.sampled_bytes));
    BRIVANTA_TRY(const std::uint64_t sample_slots, mul(2, stats.samples));
    BRIVANTA_TRY(const std::uint64_t largest, mul(6, stats.largest_sampled));
    BRIVANTA_TRY(const std::uint64_t tiles, mul(771, stats.largest_tiles));
    BRIVANTA_TRY(const std::uint64_t output,
                 mul(3, std::max({expected, stats.sampled_bytes, std::uint64_t{8}})));
    return sum({rule_workspace, channel_records, names, unknown_part, ac_part, dc_part, rle_part,
                planes, sample_slots, largest, tiles, output, kBlockOverhead});
}

// Chooses and evaluates the memory model for one block. The result carries the workspace and a
// second figure that is the expected size for compression codes 1 to 3 and 0 otherwise.
core::Result<ExrBlockWorkspace>
estimate_block(std::uint8_t compression, Bytes block, std::uint64_t expected, std::uint32_t width,
               std::uint32_t rows, Bytes channel_list, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    if (width == 0 || rows == 0 || channel_list.empty() || channel_list[0] == 0)
        return invalid_block();
    // A block as long as its expected output is treated as stored whatever the compression code,
    // so it must not reach the decompression models, which would misread raw samples as compressed
    // data.
    const bool stored = block.size() == expected || compression == 0;
    const bool b44 = compression == 6 || compression == 7;
    BRIVANTA_TRY(const ExrBlockStats stats, block_stats(channel_list, width, rows, b44, cancel));
    // The caller's size must agree with the channel list, since the models below use both.
    if (stats.full_bytes != expected) return invalid_block();
    if (block.size() > kDecodeCeiling) return block_budget_error();
    const std::uint64_t size = block.size();
    if (stored) {
        // Tested before the addition below, which is not made through `sum`.
        if (size > kLargestStoredBlock) return block_budget_error();
        return ExrBlockWorkspace{size + kBlockOverhead, 0};
    }
    std::uint64_t method = 0, retained = 0;
    switch (compression) {
    case 1: {
        // The counter can stop early or pass the expected size, so its total is compared here.
        BRIVANTA_TRY(const std::uint64_t decoded, measure_exr_rle_stream(block, expected, cancel));
        if (decoded != expected) return invalid_block();
        BRIVANTA_TRY(const std::uint64_t buffers, mul(3, std::max<std::uint64_t>(expected, 8)));
        BRIVANTA_TRY(method, sum({buffers, kBlockOverhead}));
        retained = expected;
        break;
    }
    case 2:
    case 3: {
        BRIVANTA_TRY_VOID(measure_exact(block, expected, cancel));
        BRIVANTA_TRY(const std::uint64_t inflater, sum({expected, kInflaterBytes}));
        BRIVANTA_TRY(const std::uint64_t buffers, mul(3, inflater));
        BRIVANTA_TRY(method, sum({buffers, kBlockOverhead}));
        retained = expected;
        break;
    }
    case 4: {
        if (size < 4) return invalid_block();
        const std::uint32_t minimum = read_le16(block, 0), maximum = read_le16(block, 2);
        if (minimum >= 8'192 || maximum >= 8'192) return invalid_block();
        // The bitmap holds `maximum - minimum + 1` bytes after the two 16-bit bounds, and none
        // when the maximum is below the minimum. With bounds 2 and 9 it takes 8 bytes, the length
        // field sits at offset 12 and the Huffman data starts at 16.
        const std::size_t length_at = maximum >= minimum ? maximum - minimum + 5 : 4;
        if (size < length_at + 4) return invalid_block();
        BRIVANTA_TRY_VOID(check_piz_huffman_header(block.subspan(length_at + 4)));
        BRIVANTA_TRY(const std::uint64_t doubled, mul(2, expected));
        BRIVANTA_TRY(const std::uint64_t channels,
                     mul(192, std::max<std::uint64_t>(stats.channel_count, 6)));
        BRIVANTA_TRY(method, sum({doubled, kHuffmanDecoderBytes, channels, kBlockOverhead}));
        break;
    }
    case 5: {
        // The inflated PXR24 data may be shorter than the expected size, because float samples are
        // stored in 24 bits; the size is therefore an upper bound here.
        BRIVANTA_TRY_VOID(measure_zlib_stream(block, expected, false, false, 0, cancel));
        BRIVANTA_TRY(const std::uint64_t inflater, sum({expected, kInflaterBytes}));
        BRIVANTA_TRY(const std::uint64_t doubled, mul(2, inflater));
        BRIVANTA_TRY(const std::uint64_t buffers, mul(3, std::max<std::uint64_t>(expected, 8)));
        BRIVANTA_TRY(method, sum({doubled, buffers, kBlockOverhead}));
        break;
    }
    case 6:
    case 7: {
        // The B44 charge follows from the dimensions and channels alone, so the block's contents
        // are not examined.
        BRIVANTA_TRY(const std::uint64_t buffers, mul(5, std::max(expected, stats.b44_bytes)));
        BRIVANTA_TRY(const std::uint64_t channels, mul(64, stats.channel_count));
        BRIVANTA_TRY(method, sum({buffers, channels, kBlockOverhead}));
        break;
    }
    case 8:
    case 9: {
        BRIVANTA_TRY(method, estimate_dwa_block_workspace(block, expected, stats, cancel));
        break;
    }
    default:
        return Error::bad_input(
            {"EXR压缩器尚无工作区模型", "EXR compressor has no workspace model"});
    }
    // The compressed block is held along with the decompression buffers, so its size is added
    // whichever model ran.
    BRIVANTA_TRY(const std::uint64_t workspace, sum({method, size}));
    return ExrBlockWorkspace{workspace, retained};
}

} // namespace

// Checks a zlib stream and reports its output size. `exact` demands the full `expected_size`,
// otherwise it is a maximum. With `run_length` the output is also expanded as run-length data up
// to `run_length_limit`; without it that total is reported as 0.
core::Result<ZlibMeasure> measure_zlib_stream(Bytes stream, std::uint64_t expected_size,
                                              bool exact, bool run_length,
                                              std::uint64_t run_length_limit,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    // Two header bytes and a four-byte checksum are the least a stream can have, which also keeps
    // the `size() - 6` below from wrapping.
    if (stream.size() < 6 || expected_size > kDecodeCeiling) return invalid_block();
    const std::uint8_t method = stream[0], flags = stream[1];
    // The low four bits must name DEFLATE, the high four a window of at most 32 KiB, and the two
    // bytes as a big-endian number must divide by 31: 0x78 0x9C is 30,876, or 31 × 996.
    if ((method & 0x0f) != 8 || (method >> 4) > 7 || (method * 256u + flags) % 31 != 0)
        return invalid_block();
    RunLengthCounter counter(run_length_limit);
    InflateMeasure inflate(stream.subspan(2), expected_size, run_length ? &counter : nullptr,
                           cancel);
    BRIVANTA_TRY_VOID(inflate.run());
    const std::uint64_t consumed = (inflate.bits_read() + 7) / 8;
    // The measurer is also given the four trailing checksum bytes, so this test is what rejects
    // compressed data that runs into them.
    if (consumed > stream.size() - 6) return invalid_block();
    if (exact && inflate.produced() != expected_size) return invalid_block();
    if (run_length && counter.run_open()) return invalid_block();
    return ZlibMeasure{inflate.produced(), run_length ? counter.total() : 0};
}

// Returns the size a run-length stream expands to, which can differ from `expected_size`; the
// caller compares. Bytes after the expected size has been reached exactly are ignored, but a
// stream that ends inside a run is invalid.
core::Result<std::uint64_t> measure_exr_rle_stream(Bytes stream, std::uint64_t expected_size,
                                                   const core::CancelToken& cancel) {
    RunLengthCounter counter(expected_size);
    for (std::size_t i = 0; i < stream.size(); ++i) {
        if (i % kBytesPerProbe == 0) BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        BRIVANTA_TRY_VOID(counter.feed(stream[i]));
    }
    if (counter.run_open()) return invalid_block();
    return counter.total();
}

// Checks the 20-byte header in front of PIZ Huffman data without decoding the code table or the
// data.
core::Result<void> check_piz_huffman_header(Bytes bytes) {
    if (bytes.size() < 20) return invalid_block();
    const std::uint32_t minimum = read_le32(bytes, 0), maximum = read_le32(bytes, 4);
    // Widened to 64 bits so that adding 7 to round up to bytes cannot wrap; 9 bits need 2 bytes.
    const std::uint64_t bit_count = read_le32(bytes, 12);
    // The value 65,536 is allowed, one past the 16-bit sample values, because the Huffman alphabet
    // has an extra symbol for runs.
    if (minimum > 65'536 || maximum > 65'536 || bytes.size() - 20 < (bit_count + 7) / 8)
        return invalid_block();
    return {};
}

core::Result<ExrBlockWorkspace>
estimate_exr_block_workspace(std::uint8_t compression, Bytes block, std::uint64_t expected_size,
                             std::uint32_t block_width, std::uint32_t block_rows,
                             Bytes channel_list, const core::CancelToken& cancel) {
    auto result = estimate_block(compression, block, expected_size, block_width, block_rows,
                                 channel_list, cancel);
    // Polled before the result is inspected, so a cancellation takes precedence over both an
    // estimate and an error from the block.
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return result;
}

} // namespace brivanta::image
