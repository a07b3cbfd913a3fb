/*
 * Works out how much memory decoding a VP8L stream takes at its peak, without decoding the main
 * picture. It walks the stream in its written order: transforms, colour cache, entropy image, then
 * the prefix codes of the groups. The small sub-images on the way are really decoded, because the
 * bits after them can be found in no other way and the entropy image tells how many groups follow.
 * A running peak is raised at each stage by what is held at that moment. One bit reader serves the
 * whole walk, so a read left out or moved would shift everything after it.
 */
#include "image/webp/lossless_model.hpp"

#include <algorithm>
#include <array>
#include <variant>
#include <vector>

#include "core/checked_math.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

namespace {

// 256 green values, 24 length prefixes and up to 2^11 colour cache entries.
constexpr std::size_t kMaxAlphabet = 280 + 2048;
constexpr int kMaxCodeLength = 15;
constexpr std::uint64_t kGroupRecord = 1920;
constexpr std::uint64_t kMainFixed = 32'768;
constexpr std::uint64_t kSubimageFixed = 35'328;
constexpr std::uint64_t kMainRowAllowance = 8192;
constexpr std::uint64_t kSubimageParse = 262'144;
constexpr std::uint32_t kCancelStride = 1024;
// Lengths are sent in this order, so a stream can leave out the ones at the end; those count as 0.
constexpr std::array<std::size_t, 19> kCodeLengthOrder = {17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                          7,  8,  9, 10, 11, 12, 13, 14, 15};

// The 120 short distances of the lossless format as (x, y) offsets (RFC 9649, section 3.6.2.2.3),
// ordered by code.
constexpr std::array<std::pair<std::int8_t, std::int8_t>, 120> kDistanceMap = {{
    {0, 1},  {1, 0},  {1, 1},  {-1, 1}, {0, 2},  {2, 0},  {1, 2},  {-1, 2}, {2, 1},  {-2, 1},
    {2, 2},  {-2, 2}, {0, 3},  {3, 0},  {1, 3},  {-1, 3}, {3, 1},  {-3, 1}, {2, 3},  {-2, 3},
    {3, 2},  {-3, 2}, {0, 4},  {4, 0},  {1, 4},  {-1, 4}, {4, 1},  {-4, 1}, {3, 3},  {-3, 3},
    {2, 4},  {-2, 4}, {4, 2},  {-4, 2}, {0, 5},  {3, 4},  {-3, 4}, {4, 3},  {-4, 3}, {5, 0},
    {1, 5},  {-1, 5}, {5, 1},  {-5, 1}, {2, 5},  {-2, 5}, {5, 2},  {-5, 2}, {4, 4},  {-4, 4},
    {3, 5},  {-3, 5}, {5, 3},  {-5, 3}, {0, 6},  {6, 0},  {1, 6},  {-1, 6}, {6, 1},  {-6, 1},
    {2, 6},  {-2, 6}, {6, 2},  {-6, 2}, {4, 5},  {-4, 5}, {5, 4},  {-5, 4}, {3, 6},  {-3, 6},
    {6, 3},  {-6, 3}, {0, 7},  {7, 0},  {1, 7},  {-1, 7}, {5, 5},  {-5, 5}, {7, 1},  {-7, 1},
    {4, 6},  {-4, 6}, {6, 4},  {-6, 4}, {2, 7},  {-2, 7}, {7, 2},  {-7, 2}, {3, 7},  {-3, 7},
    {7, 3},  {-7, 3}, {5, 6},  {-5, 6}, {6, 5},  {-6, 5}, {8, 0},  {4, 7},  {-4, 7}, {7, 4},
    {-7, 4}, {8, 1},  {8, 2},  {6, 6},  {-6, 6}, {8, 3},  {5, 7},  {-5, 7}, {7, 5},  {-7, 5},
    {8, 4},  {6, 7},  {-6, 7}, {7, 6},  {-7, 6}, {8, 5},  {7, 7},  {-7, 7}, {8, 6},  {8, 7},
}};

// An overflow becomes a budget error here; a wrapped sum would look small and pass the ceiling.
core::Result<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
    const auto sum = core::checked_add(a, b);
    if (!sum) return webp_overflow();
    return *sum;
}

core::Result<std::uint64_t> multiply(std::uint64_t a, std::uint64_t b) {
    const auto product = core::checked_mul(a, b);
    if (!product) return webp_overflow();
    return *product;
}

std::uint32_t ceil_shift(std::uint32_t value, std::uint32_t bits) {
    // Rounds up, so a partly filled last tile counts: 100 with 3 bits gives 107 >> 3 = 13. The sum
    // is 64-bit so that values near 2^32 do not wrap.
    return static_cast<std::uint32_t>((std::uint64_t{value} + (std::uint64_t{1} << bits) - 1) >>
                                      bits);
}

// Bits least significant first from successive bytes, at most 24 at a time.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    core::Result<std::uint32_t> read(unsigned count) {
        // Whole bytes are added above the bits already held until there are enough. From the byte
        // 0xB5, reading 3 bits gives 5 and leaves 22 in five bits. A count of 0 gives 0 and needs
        // no input.
        while (held_ < count && next_ < bytes_.size()) {
            buffer_ |= std::uint64_t{bytes_[next_++]} << held_;
            held_ += 8;
        }
        if (held_ < count) return webp_invalid_data();
        const auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
        buffer_ >>= count;
        held_ -= count;
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    std::uint64_t buffer_ = 0;
    unsigned held_ = 0;
};

// One prefix code: a single symbol, a two-symbol simple code, or a canonical code kept as the
// symbol count of each length and the symbols in code order.
struct SingleSymbol {
    std::uint16_t symbol;
};
struct TwoSymbols {
    std::uint16_t first, second;
};
struct Canonical {
    std::array<std::uint16_t, kMaxCodeLength + 1> counts{};
    std::vector<std::uint16_t> symbols;
};

class PrefixCode {
public:
    using Kind = std::variant<SingleSymbol, TwoSymbols, Canonical>;

    PrefixCode(Kind kind, std::uint64_t table_bytes)
        : kind_(std::move(kind)), table_bytes_(table_bytes) {}

    // A modelled size for the decoder's lookup table, not the memory this object holds.
    std::uint64_t table_bytes() const { return table_bytes_; }

    core::Result<std::uint32_t> read_symbol(BitReader& bits) const {
        // A lone symbol takes no bits from the stream.
        if (const auto* single = std::get_if<SingleSymbol>(&kind_))
            return std::uint32_t{single->symbol};
        if (const auto* two = std::get_if<TwoSymbols>(&kind_)) {
            BRIVANTA_TRY(const std::uint32_t bit, bits.read(1));
            return std::uint32_t{bit == 0 ? two->first : two->second};
        }
        // Canonical codes read one bit at a time, the code's most significant bit first.
        const auto& canonical = std::get<Canonical>(kind_);
        // `code` holds the bits so far, `first` the lowest code of the current length, and `index`
        // the number of symbols with shorter codes. With lengths 1, 2, 2 the bits 1, 0 miss at
        // length 1 (1 - 0 is not below 1), then `first` and `code` both become 2, and 2 - 2 = 0
        // picks symbols[1].
        std::uint32_t code = 0, first = 0, index = 0;
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            BRIVANTA_TRY(const std::uint32_t bit, bits.read(1));
            code |= bit;
            const std::uint32_t count = canonical.counts[static_cast<std::size_t>(length)];
            if (code - first < count) return std::uint32_t{canonical.symbols[index + code - first]};
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return webp_invalid_data();
    }

private:
    Kind kind_;
    std::uint64_t table_bytes_;
};

// A canonical code from code lengths: no length above 15, at least one, and, beyond a single
// symbol, neither over-subscribed nor incomplete.
core::Result<PrefixCode> build_code(const std::vector<std::uint8_t>& lengths) {
    Canonical canonical;
    std::size_t used = 0;
    std::uint16_t only = 0;
    int longest = 0;
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const std::uint8_t length = lengths[symbol];
        if (length > kMaxCodeLength) return webp_invalid_data();
        if (length == 0) continue;
        ++canonical.counts[length];
        ++used;
        only = static_cast<std::uint16_t>(symbol);
        longest = std::max<int>(longest, length);
    }
    if (used == 0) return webp_invalid_data();
    // The completeness test below would refuse a lone symbol unless its length made a full code,
    // so it leaves here, whatever its length.
    if (used == 1) return PrefixCode(SingleSymbol{only}, 0);
    // `left` counts the codes still free at each length. Lengths 1, 2, 2 give 1 and then 0, a full
    // code. Lengths 1, 1, 2 give 0 and then -1, too many; 2, 2, 2 leave 1 free, which only doubles
    // from there and is refused at the end.
    std::int64_t left = 1;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        left = 2 * left - canonical.counts[static_cast<std::size_t>(length)];
        if (left < 0) return webp_invalid_data();
    }
    if (left != 0) return webp_invalid_data();
    canonical.symbols.reserve(used);
    // Shorter codes first, then by symbol value: read_symbol relies on this order when it indexes
    // the list.
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] == length)
                canonical.symbols.push_back(static_cast<std::uint16_t>(symbol));
        }
    }
    // Four bytes are charged for each slot of a first table of at most 2^10, and 64 for each
    // symbol with a longer code. A longest length of 7 costs 512 bytes; a longest of 12 with three
    // symbols above 10 costs 4096 + 192 = 4288.
    const int table_bits = std::min(longest, 10);
    std::uint64_t long_symbols = 0;
    for (int length = table_bits + 1; length <= kMaxCodeLength; ++length)
        long_symbols += canonical.counts[static_cast<std::size_t>(length)];
    return PrefixCode(std::move(canonical),
                      4 * (std::uint64_t{1} << table_bits) + 64 * long_symbols);
}

core::Result<PrefixCode> read_simple_code(BitReader& bits, std::size_t alphabet) {
    BRIVANTA_TRY(const std::uint32_t two, bits.read(1));
    BRIVANTA_TRY(const std::uint32_t wide_first, bits.read(1));
    BRIVANTA_TRY(const std::uint32_t first, bits.read(wide_first != 0 ? 8 : 1));
    // Eight bits reach 255, beyond the 40 symbols of the distance alphabet, so the range has to be
    // tested.
    if (first >= alphabet) return webp_invalid_data();
    if (two == 0) return PrefixCode(SingleSymbol{static_cast<std::uint16_t>(first)}, 0);
    BRIVANTA_TRY(const std::uint32_t second, bits.read(8));
    if (second >= alphabet) return webp_invalid_data();
    return PrefixCode(
        TwoSymbols{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)}, 104);
}

core::Result<PrefixCode> read_normal_code(BitReader& bits, std::size_t alphabet) {
    BRIVANTA_TRY(const std::uint32_t count_field, bits.read(4));
    std::vector<std::uint8_t> code_length_lengths(kCodeLengthOrder.size(), 0);
    // The field gives 4 to 19 lengths, so the index cannot leave the order table.
    for (std::size_t i = 0; i < count_field + 4u; ++i) {
        BRIVANTA_TRY(const std::uint32_t length, bits.read(3));
        code_length_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
    }
    BRIVANTA_TRY(const PrefixCode code_length_code, build_code(code_length_lengths));
    std::uint64_t remaining = alphabet;
    BRIVANTA_TRY(const std::uint32_t limited, bits.read(1));
    if (limited != 0) {
        BRIVANTA_TRY(const std::uint32_t width_field, bits.read(3));
        BRIVANTA_TRY(const std::uint32_t maximum, bits.read(2 + 2 * width_field));
        // The limit counts symbols read, not lengths filled, so a repeat uses up one. With a width
        // field of 1, four bits are read and the limit lies between 2 and 17. Lengths not reached
        // stay 0.
        remaining = std::uint64_t{maximum} + 2;
        if (remaining > alphabet) return webp_invalid_data();
    }
    std::vector<std::uint8_t> lengths(alphabet, 0);
    std::size_t next = 0;
    // A repeat that comes before any nonzero length copies 8. Zeros do not replace this value.
    std::uint8_t previous = 8;
    while (next < alphabet && remaining > 0) {
        --remaining;
        BRIVANTA_TRY(const std::uint32_t symbol, code_length_code.read_symbol(bits));
        if (symbol < 16) {
            lengths[next++] = static_cast<std::uint8_t>(symbol);
            if (symbol != 0) previous = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint32_t repeat = 0;
        std::uint8_t value = 0;
        // 16 copies the previous nonzero length 3 to 6 times, 17 writes 3 to 10 zeros and 18
        // writes 11 to 138 zeros.
        if (symbol == 16) {
            BRIVANTA_TRY(const std::uint32_t extra, bits.read(2));
            repeat = 3 + extra, value = previous;
        } else if (symbol == 17) {
            BRIVANTA_TRY(const std::uint32_t extra, bits.read(3));
            repeat = 3 + extra;
        } else {
            BRIVANTA_TRY(const std::uint32_t extra, bits.read(7));
            repeat = 11 + extra;
        }
        // A run must end inside the alphabet: at 250 of 256, a repeat of 10 is refused before the
        // fill writes past the vector.
        if (next + repeat > alphabet) return webp_invalid_data();
        std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(next), repeat, value);
        next += repeat;
    }
    return build_code(lengths);
}

core::Result<PrefixCode> read_code(BitReader& bits, std::size_t alphabet) {
    if (alphabet < 2 || alphabet > kMaxAlphabet) return webp_invalid_data();
    BRIVANTA_TRY(const std::uint32_t simple, bits.read(1));
    return simple != 0 ? read_simple_code(bits, alphabet) : read_normal_code(bits, alphabet);
}

// The colour cache bits: 0 for none, else 1 to 11.
core::Result<std::uint32_t> read_cache_bits(BitReader& bits) {
    BRIVANTA_TRY(const std::uint32_t present, bits.read(1));
    if (present == 0) return 0u;
    BRIVANTA_TRY(const std::uint32_t cache_bits, bits.read(4));
    // Four bits can hold 0 to 15. The upper bound keeps the cache at 2048 entries and the first
    // alphabet within kMaxAlphabet.
    if (cache_bits < 1 || cache_bits > 11) return webp_invalid_data();
    return cache_bits;
}

std::uint64_t cache_bytes(std::uint32_t cache_bits) {
    return cache_bits == 0 ? 0 : 4 * (std::uint64_t{1} << cache_bits);
}

std::array<std::size_t, 5> group_alphabets(std::uint32_t cache_bits) {
    // In stream order: green with lengths and cache indices, red, blue, alpha, distance. Ten cache
    // bits make the first one 280 + 1024 = 1304.
    return {280 + (cache_bits == 0 ? 0 : (std::size_t{1} << cache_bits)), 256, 256, 256, 40};
}

// A length or distance from its prefix symbol and extra bits.
core::Result<std::uint32_t> prefix_value(BitReader& bits, std::uint32_t symbol) {
    if (symbol < 4) return symbol + 1;
    // Symbol 10 has (10 - 2) >> 1 = 4 extra bits and offset 2 << 4 = 32, so it covers 33 to 48;
    // extra bits of 5 give 38. The largest distance symbol, 39, needs 18 extra bits, within what
    // the reader can hold.
    const std::uint32_t extra_bits = (symbol - 2) >> 1;
    const std::uint32_t offset = (2 + (symbol & 1)) << extra_bits;
    BRIVANTA_TRY(const std::uint32_t extra, bits.read(extra_bits));
    return offset + extra + 1;
}

std::uint64_t plane_distance(std::uint32_t code, std::uint32_t width) {
    // Codes above 120 are plain distances moved up by 120, so 121 means 1. Codes start at 1, as
    // prefix_value never gives 0, which keeps the table index valid.
    if (code > 120) return code - 120;
    const auto [dx, dy] = kDistanceMap[code - 1];
    // The offset points back `dy` rows and `dx` pixels to the left. At width 100, code 4 is (-1,
    // 1) and gives 99, the pixel above and to the right. At width 1 the same code gives 0, which
    // is raised to 1.
    const std::int64_t distance = std::int64_t{dx} + std::int64_t{dy} * width;
    return distance < 1 ? 1 : static_cast<std::uint64_t>(distance);
}

struct Subimage {
    std::vector<std::uint32_t> pixels;
    // Modelled bytes while this sub-image is decoded, its own pixels included.
    std::uint64_t workspace = 0;
};

// A sub-image has no transforms and no entropy image of its own: one set of five codes serves all
// its pixels.
core::Result<Subimage> decode_vp8l_subimage(BitReader& bits, std::uint32_t width,
                                            std::uint32_t height, const WebpBudget& budget) {
    if (width < 1 || height < 1 || width > kMaxDecodedSide || height > kMaxDecodedSide ||
        std::uint64_t{width} * height > kMaxDecodedPixels) {
        return webp_over_budget();
    }
    const std::uint64_t count = std::uint64_t{width} * height;
    // Checked before the reserve, so that a size taken from the stream cannot cause an allocation
    // above the ceiling.
    BRIVANTA_TRY_VOID(check_webp_total(budget, 4 * count + kSubimageParse));
    Subimage sub;
    sub.pixels.reserve(count);
    // A reserve may hand out more than was asked for, so the real capacity is checked too.
    BRIVANTA_TRY_VOID(
        check_webp_total(budget, 4 * std::uint64_t{sub.pixels.capacity()} + kSubimageParse));
    BRIVANTA_TRY(const std::uint32_t cache_bits, read_cache_bits(bits));
    std::vector<PrefixCode> codes;
    std::uint64_t tables = 0;
    for (const std::size_t alphabet : group_alphabets(cache_bits)) {
        BRIVANTA_TRY(PrefixCode code, read_code(bits, alphabet));
        tables += code.table_bytes();
        codes.push_back(std::move(code));
    }
    sub.workspace = tables + kSubimageFixed + cache_bytes(cache_bits) + 4 * count;
    std::vector<std::uint32_t> cache(cache_bits == 0 ? 0 : (std::size_t{1} << cache_bits), 0);
    const auto remember = [&](std::uint32_t argb) {
        // The slot is the top `cache_bits` bits of the product. Without a cache the shift would be
        // by 32, which is undefined, hence the test.
        if (cache_bits != 0) cache[(argb * 0x1E35A7BDu) >> (32 - cache_bits)] = argb;
    };
    while (sub.pixels.size() < count) {
        if (sub.pixels.size() % kCancelStride == 0)
            BRIVANTA_TRY_VOID(check_image_read_cancelled(budget.cancel));
        BRIVANTA_TRY(const std::uint32_t green, codes[0].read_symbol(bits));
        if (green < 256) {
            BRIVANTA_TRY(const std::uint32_t red, codes[1].read_symbol(bits));
            BRIVANTA_TRY(const std::uint32_t blue, codes[2].read_symbol(bits));
            BRIVANTA_TRY(const std::uint32_t alpha, codes[3].read_symbol(bits));
            const std::uint32_t argb = (alpha << 24) | (red << 16) | (green << 8) | blue;
            sub.pixels.push_back(argb);
            remember(argb);
        } else if (green < 280) {
            BRIVANTA_TRY(const std::uint32_t length, prefix_value(bits, green - 256));
            BRIVANTA_TRY(const std::uint32_t distance_symbol, codes[4].read_symbol(bits));
            BRIVANTA_TRY(const std::uint32_t distance_code, prefix_value(bits, distance_symbol));
            const std::uint64_t distance = plane_distance(distance_code, width);
            // A copy may not start before the first pixel or run past the last one; this also
            // keeps the vector within its reserve.
            if (distance > sub.pixels.size() || length > count - sub.pixels.size())
                return webp_invalid_data();
            // Copied one by one because source and target may overlap: distance 1 with length 5
            // repeats the last pixel five times.
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint32_t argb = sub.pixels[sub.pixels.size() - distance];
                sub.pixels.push_back(argb);
                remember(argb);
            }
        } else {
            const std::uint32_t index = green - 280;
            if (index >= cache.size()) return webp_invalid_data();
            const std::uint32_t argb = cache[index];
            sub.pixels.push_back(argb);
            remember(argb);
        }
    }
    // A copy can step over a multiple of the stride, so this last look catches a cancel the loop
    // passed by.
    BRIVANTA_TRY_VOID(check_image_read_cancelled(budget.cancel));
    return sub;
}

// Pixels of a colour-indexed image packed a byte: 8 for up to 2 colours, 4 up to 4, 2 up to 16.
std::uint32_t packing_bits(std::uint32_t colours) {
    if (colours <= 2) return 3;
    if (colours <= 4) return 2;
    if (colours <= 16) return 1;
    return 0;
}

} // namespace

core::Error webp_invalid_data() {
    return core::Error::bad_input({"WebP数据或代码表无效", "Invalid WebP data or code table"});
}
core::Error webp_overflow() {
    return core::Error::budget({"WebP工作区容量溢出", "WebP workspace capacity overflow"});
}
core::Error webp_over_budget() {
    return core::Error::budget(
        {"WebP解码工作区超过可用预算", "WebP decode workspace exceeds the available budget"});
}

core::Result<void> check_webp_total(const WebpBudget& budget, std::uint64_t bytes) {
    // Counts what the caller already holds on top of the new bytes. A total equal to the ceiling
    // still passes.
    BRIVANTA_TRY(const std::uint64_t total, add(budget.resident, bytes));
    if (total > kDecodeCeiling) return webp_over_budget();
    return {};
}

core::Result<LosslessWorkspace> vp8l_workspace(std::span<const std::uint8_t> bitstream,
                                               std::uint32_t width, std::uint32_t height,
                                               const WebpBudget& budget) {
    BitReader bits(bitstream);
    // Shrinks when a palette packs several pixels into one; later transforms and the entropy image
    // are sized from the packed width.
    std::uint32_t xsize = width;
    std::uint64_t peak = 0, transform_data = 0;
    std::array<bool, 4> seen{};
    while (true) {
        BRIVANTA_TRY(const std::uint32_t more, bits.read(1));
        if (more == 0) break;
        BRIVANTA_TRY_VOID(check_image_read_cancelled(budget.cancel));
        BRIVANTA_TRY(const std::uint32_t type, bits.read(2));
        // A transform type may appear once, so the loop reads at most four transforms.
        if (seen[type]) return webp_invalid_data();
        seen[type] = true;
        std::uint32_t sub_width = 0, sub_height = 1, colours = 0;
        if (type == 0 || type == 1) {
            BRIVANTA_TRY(const std::uint32_t size_bits, bits.read(3));
            // Tiles are 4 to 512 pixels a side. A width of 1000 with a size field of 2 has tiles
            // of 16 and a sub-image 63 wide.
            sub_width = ceil_shift(xsize, size_bits + 2);
            sub_height = ceil_shift(height, size_bits + 2);
        } else if (type == 3) {
            BRIVANTA_TRY(const std::uint32_t size_field, bits.read(8));
            colours = size_field + 1;
            sub_width = colours;
        } else {
            continue; // subtract green carries no data
        }
        BRIVANTA_TRY(const Subimage sub, decode_vp8l_subimage(bits, sub_width, sub_height, budget));
        // Taken before `transform_data` grows, since the workspace already includes this
        // sub-image's pixels and they would count twice.
        BRIVANTA_TRY(const std::uint64_t held, add(sub.workspace, transform_data));
        peak = std::max(peak, held);
        BRIVANTA_TRY(transform_data, add(transform_data, 4 * std::uint64_t{sub.pixels.size()}));
        // Ten colours pack two pixels together, so a width of 101 becomes 51.
        if (type == 3) xsize = ceil_shift(xsize, packing_bits(colours));
    }
    BRIVANTA_TRY(const std::uint32_t cache_bits, read_cache_bits(bits));
    BRIVANTA_TRY(const std::uint64_t with_cache, add(transform_data, cache_bytes(cache_bits)));
    std::uint64_t groups = 1, held_before_codes = with_cache;
    BRIVANTA_TRY(const std::uint32_t meta, bits.read(1));
    if (meta != 0) {
        BRIVANTA_TRY(const std::uint32_t size_bits, bits.read(3));
        BRIVANTA_TRY(const Subimage entropy,
                     decode_vp8l_subimage(bits, ceil_shift(xsize, size_bits + 2),
                                          ceil_shift(height, size_bits + 2), budget));
        BRIVANTA_TRY(const std::uint64_t with_entropy, add(entropy.workspace, with_cache));
        peak = std::max(peak, with_entropy);
        std::uint32_t largest = 0;
        for (std::size_t i = 0; i < entropy.pixels.size(); ++i) {
            if (i % kCancelStride == 0)
                BRIVANTA_TRY_VOID(check_image_read_cancelled(budget.cancel));
            // The group number is the red and green bytes: 0xFF010200 gives 0x0102 = 258.
            largest = std::max(largest, (entropy.pixels[i] >> 8) & 0xffff);
        }
        // Group numbers start at 0 and the stream carries codes for unused ones too, so the
        // largest sets the count: 258 means 259 groups, and 16 bits cap it at 65,536.
        groups = std::uint64_t{largest} + 1;
        const std::uint64_t entropy_pixels = entropy.pixels.size();
        // The peak counts six bytes an entropy pixel, but two stay charged while the codes are
        // read: 1,000 pixels count as 6,000 here and 2,000 afterwards.
        peak = std::max(peak, with_cache + 6 * entropy_pixels);
        held_before_codes = with_cache + 2 * entropy_pixels;
    }
    // Fewer than four groups are charged as four, so a single one still counts 7,680 bytes.
    BRIVANTA_TRY(const std::uint64_t records,
                 multiply(std::max<std::uint64_t>(groups, 4), kGroupRecord));
    const std::uint64_t group_records = records + kMainFixed;
    std::uint64_t tables = 0;
    for (std::uint64_t group = 0; group < groups; ++group) {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(budget.cancel));
        for (const std::size_t alphabet : group_alphabets(cache_bits)) {
            // The code is read for its table size and to move the reader on, then dropped, so this
            // walk keeps one at a time however many groups there are.
            BRIVANTA_TRY(const PrefixCode code, read_code(bits, alphabet));
            BRIVANTA_TRY(tables, add(tables, code.table_bytes()));
            BRIVANTA_TRY(const std::uint64_t codes_held, add(tables, group_records));
            BRIVANTA_TRY(const std::uint64_t moment, add(codes_held, held_before_codes));
            // Checked after each code, so a stream with very many groups is refused as soon as its
            // tables pass the ceiling.
            BRIVANTA_TRY_VOID(check_webp_total(budget, moment));
            peak = std::max(peak, moment);
        }
    }
    // The stage after the codes, when the tables are no longer counted but the transform data
    // still is. It uses the full width, not the packed one.
    BRIVANTA_TRY(const std::uint64_t rows,
                 add(std::uint64_t{width} + kMainRowAllowance, transform_data));
    // The peak is the larger of the two stages and leaves out `budget.resident`, which was added
    // only for the ceiling checks.
    return LosslessWorkspace{std::max(peak, rows), transform_data};
}

} // namespace brivanta::image
