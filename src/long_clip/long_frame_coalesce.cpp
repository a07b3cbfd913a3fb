/*
 * Decides whether the middle one of three frames can be dropped without losing a row of a vertical
 * scroll. Whole-frame comparisons settle the cases with equal outer frames first; otherwise
 * sampled row hashes propose a shift for each pair of frames, and byte comparisons confirm it. The
 * three shifts must agree with each other, and a last pass checks the middle frame row by row
 * against its neighbours. One budget runs through all steps, and running out of it at any point
 * means the frame is kept.
 */
#include "long_clip/long_frame_coalesce.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/fnv_hash.hpp"
#include "long_clip/long_frame.hpp"

namespace brivanta::long_clip {
namespace {

// One decision estimates three shifts with at most 16 probes each, so a fresh budget of 48 covers
// them all.
constexpr std::uint32_t kMaxProbes = 48;
// The clock is read once per 64 KiB, which bounds how far a long comparison can overrun the limit.
constexpr std::size_t kChunk = 65'536;

// Running out of time is kept apart from a difference, so that an unfinished comparison is never
// taken as evidence about the frames.
enum class Equality { equal, different, out_of_time };

Equality equal_within_budget(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                             const CoalesceBudget& budget) {
    if (a.size() != b.size()) return Equality::different;
    for (std::size_t at = 0; at < a.size(); at += kChunk) {
        if (budget.exhausted()) return Equality::out_of_time;
        const std::size_t n = std::min(kChunk, a.size() - at);
        if (std::memcmp(a.data() + at, b.data() + at, n) != 0) return Equality::different;
    }
    return budget.exhausted() ? Equality::out_of_time : Equality::equal;
}

// Finds where a row of one frame sits in another. A hash seen on more than one row, as with blank
// lines, is marked duplicate because it no longer names a single position.
struct RowHashIndex {
    struct Entry {
        std::uint32_t row = 0;
        bool duplicate = false;
    };
    std::vector<std::uint64_t> hashes;
    std::unordered_map<std::uint64_t, Entry> first_row;
};

// FNV-1a over 16 sampled pixels of the row, each pixel's little-endian word mixed in whole.
std::uint64_t row_hash(const std::uint8_t* row, std::uint32_t width) {
    std::uint64_t hash = core::kFnvBasis64;
    for (std::uint32_t k = 0; k < 16; ++k) {
        // Spreads the samples from the first pixel to the last: a width of 31 gives x = 0, 2, 4 up
        // to 30. A width of 1 samples the same pixel 16 times; a width of 0 would wrap, which the
        // validity check rules out beforehand.
        const std::uint32_t x = static_cast<std::uint32_t>(static_cast<std::uint64_t>(k) * (width - 1) / 15);
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
        const std::uint32_t word = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        hash ^= word;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::optional<RowHashIndex> build_row_hash_index(const image::BgraImage& frame, const CoalesceBudget& budget) {
    RowHashIndex index;
    index.hashes.reserve(frame.height);
    const std::size_t row_bytes = static_cast<std::size_t>(frame.width) * 4;
    for (std::uint32_t r = 0; r < frame.height; ++r) {
        if (r % 16 == 0 && budget.exhausted()) return std::nullopt;
        const std::uint64_t h = row_hash(frame.pixels.data() + r * row_bytes, frame.width);
        index.hashes.push_back(h);
        auto [it, inserted] = index.first_row.try_emplace(h, RowHashIndex::Entry{r, false});
        if (!inserted) it->second.duplicate = true;
    }
    return index;
}

const std::uint8_t* row_of(const image::BgraImage& f, std::uint32_t r) {
    return f.pixels.data() + static_cast<std::size_t>(r) * f.width * 4;
}

// Frame y is frame x shifted by the answer: row r of y equals row r + shift of x.
std::optional<std::int64_t> estimate_row_shift(const image::BgraImage& x, const RowHashIndex& xi,
                                               const image::BgraImage& y, const RowHashIndex& yi, bool known_equal,
                                               CoalesceBudget& budget) {
    // Equal frames must be answered here, since the probes below treat a shift of 0 as a
    // contradiction.
    if (known_equal) return 0;
    const std::int64_t h = x.height;
    const std::size_t row_bytes = static_cast<std::size_t>(x.width) * 4;
    // At a height of 1000 the shift may reach 400 rows, which leaves at least 600 overlapping rows
    // to confirm it.
    const std::int64_t largest = 2 * h / 5;
    std::optional<std::int64_t> kept;
    for (std::int64_t k = 1; k <= 16; ++k) {
        if (budget.exhausted()) return std::nullopt;
        // Probes sit evenly inside the frame: a height of 1700 gives rows 100, 200 up to 1600.
        const auto p = static_cast<std::uint32_t>(h * k / 17);
        const std::uint64_t hash = xi.hashes[p];
        const auto in_y = yi.first_row.find(hash);
        if (in_y == yi.first_row.end() || in_y->second.duplicate || xi.first_row.at(hash).duplicate) continue;
        if (!budget.take_probe()) return std::nullopt;
        const std::uint32_t m = in_y->second.row;
        // Equal hashes only suggest a match, as they cover 16 pixels; the whole row has to agree
        // before it counts.
        if (std::memcmp(row_of(x, p), row_of(y, m), row_bytes) != 0) continue;
        if (budget.exhausted()) return std::nullopt;
        const std::int64_t shift = static_cast<std::int64_t>(p) - m;
        // Row 500 of x found at row 380 of y gives a shift of 120. A probe that stayed in place in
        // differing frames, or two probes that disagree, means the picture did not scroll as one
        // piece.
        if (shift == 0 || std::llabs(shift) > largest || (kept && *kept != shift)) return std::nullopt;
        kept = shift;
    }
    if (!kept) return std::nullopt;
    const std::int64_t s = *kept;
    const std::size_t overlap_rows = static_cast<std::size_t>(h - std::llabs(s));
    // With 1000 rows and a shift of 120, rows 120 to 999 of x are compared with rows 0 to 879 of
    // y; a shift of -120 swaps the two ranges.
    const std::span<const std::uint8_t> xs{row_of(x, static_cast<std::uint32_t>(std::max<std::int64_t>(s, 0))),
                                           overlap_rows * row_bytes};
    const std::span<const std::uint8_t> ys{row_of(y, static_cast<std::uint32_t>(std::max<std::int64_t>(-s, 0))),
                                           overlap_rows * row_bytes};
    if (equal_within_budget(xs, ys, budget) != Equality::equal) return std::nullopt;
    return s;
}

}  // namespace

// An empty clock falls back to the steady clock. The start time is read through clock_, so clock_
// has to stay declared before start_.
CoalesceBudget::CoalesceBudget(Clock clock, std::chrono::microseconds limit)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      start_(clock_()),
      limit_(limit) {}

bool CoalesceBudget::exhausted() const { return clock_() - start_ > limit_; }

bool CoalesceBudget::take_probe() { return ++probes_ <= kMaxProbes; }

bool should_coalesce_middle_frame(const image::BgraImage& a, const image::BgraImage& b, const image::BgraImage& c,
                                  CoalesceBudget budget) {
    if (budget.exhausted()) return false;
    if (!long_frame_is_valid(a)) return false;
    for (const image::BgraImage* f : {&b, &c})
        if (f->width != a.width || f->height != a.height || f->pixels.size() != a.pixels.size()) return false;
    const Equality ab = equal_within_budget(a.pixels, b.pixels, budget);
    if (ab == Equality::out_of_time) return false;
    const Equality ac = equal_within_budget(a.pixels, c.pixels, budget);
    if (ac == Equality::out_of_time) return false;
    const Equality bc = equal_within_budget(b.pixels, c.pixels, budget);
    if (bc == Equality::out_of_time) return false;
    // Three equal frames make b redundant; a = c ≠ b is a flicker that must stay.
    if (ac == Equality::equal) return ab == Equality::equal;
    // The indexes are built only now, because equal outer frames were already decided without
    // them.
    const auto ai = build_row_hash_index(a, budget);
    if (!ai) return false;
    const auto bi = build_row_hash_index(b, budget);
    if (!bi) return false;
    const auto ci = build_row_hash_index(c, budget);
    if (!ci) return false;
    const auto V = estimate_row_shift(a, *ai, b, *bi, ab == Equality::equal, budget);
    if (!V) return false;
    const auto W = estimate_row_shift(a, *ai, c, *ci, false, budget);
    if (!W) return false;
    const auto S = estimate_row_shift(b, *bi, c, *ci, bc == Equality::equal, budget);
    if (!S) return false;
    // The middle frame must lie on the way from a to c: shifts of 40 and then 60 fit a total of
    // 100, while -10 and then 110 add up but turn back, and are refused.
    if (*V < std::min<std::int64_t>(*W, 0) || *V > std::max<std::int64_t>(*W, 0) || *V + *S != *W) return false;
    const std::int64_t h = a.height;
    const std::size_t row_bytes = static_cast<std::size_t>(a.width) * 4;
    // Row i of b is row i + V of a and row i - S of c. With 1000 rows, V = 100 and S = 200, row
    // 950 lies outside a but is row 750 of c, and row 50 lies outside c but is row 150 of a. Where
    // both hold the row, both must match.
    for (std::int64_t i = 0; i < h; ++i) {
        if (budget.exhausted()) return false;
        bool covered = false;
        if (i + *V >= 0 && i + *V < h) {
            if (std::memcmp(row_of(b, static_cast<std::uint32_t>(i)), row_of(a, static_cast<std::uint32_t>(i + *V)), row_bytes) != 0)
                return false;
            covered = true;
        }
        if (i - *S >= 0 && i - *S < h) {
            if (std::memcmp(row_of(b, static_cast<std::uint32_t>(i)), row_of(c, static_cast<std::uint32_t>(i - *S)), row_bytes) != 0)
                return false;
            covered = true;
        }
        if (!covered) return false;
    }
    return !budget.exhausted();
}

}  // namespace brivanta::long_clip
