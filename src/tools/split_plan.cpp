/*
 * Turns one rule per axis into pixel ranges and saves each rectangle they form as a separate file.
 * build_split_plan counts the pieces of both axes against the limits before it computes any range,
 * and split_plan_piece derives a piece from its index instead of storing it. prepare_split_output
 * fixes folder, stem and encoding once, and split_piece_path builds each name from them.
 * export_split_pieces then needs a plan of the current generation and an image of the planned
 * size; it copies, saves and records piece by piece, keeping a failure with its piece.
 */
#include "tools/split_plan.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "image/image_limits.hpp"
#include "save/file_name.hpp"
#include "tools/split_source.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

namespace fs = std::filesystem;
using core::Error;

Error ratio_refused() {
    return Error::bad_input({"比例须为冒号或逗号分隔的正整数，且项数不能超过处理上限",
                             "Use positive integer ratios separated by colons or commas, within the item limit"});
}
Error values_refused() {
    return Error::bad_input({"分割参数必须为正数，且每块至少一像素",
                             "Split values must be positive and each piece must contain pixels"});
}
Error limit_refused() {
    return Error::budget({"分割块数量超过处理预算", "The number of split pieces exceeds the limit"});
}

// White space a user may type around an item: ASCII, the no-break and the ideographic space.
constexpr std::array<std::string_view, 8> kBlanks{" ", "\t", "\n", "\r", "\v", "\f", "\xC2\xA0", "\xE3\x80\x80"};

// Repeats until a pass removes nothing, because blanks of different kinds can be mixed: with
// space, no-break space, space before "7", the first pass takes two of them, the second the last
// space, and the third ends the loop. Multi-byte blanks are compared whole, so no character is cut
// in half.
std::string_view trim_blanks(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view blank : kBlanks) {
            if (text.starts_with(blank)) text.remove_prefix(blank.size()), trimmed = true;
            if (text.ends_with(blank)) text.remove_suffix(blank.size()), trimmed = true;
        }
    }
    return text;
}

std::optional<std::uint32_t> parse_ratio(std::string_view item) {
    item = trim_blanks(item);
    // One plus sign is accepted, directly before the digits: "+3" gives 3, while "++3" and "+ 3"
    // are refused by the digit test below.
    if (item.starts_with('+')) item.remove_prefix(1);
    if (item.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : item) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after every digit keeps the 64-bit value from wrapping, since it never exceeds
        // ten times the 32-bit maximum plus 9.
        if (value > UINT32_MAX) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The number of pieces a rule makes on an axis of `length` pixels.
core::Result<std::uint64_t> piece_count(const SplitAxisRule& rule, std::uint32_t length, std::uint64_t limit) {
    if (const auto* equal = std::get_if<EqualCount>(&rule)) {
        // More pieces than pixels would leave at least one piece empty.
        if (equal->count == 0 || equal->count > length) return values_refused();
        if (equal->count > limit) return limit_refused();
        return std::uint64_t{equal->count};
    }
    if (const auto* size = std::get_if<PieceSize>(&rule)) {
        if (size->pixels == 0) return values_refused();
        // Rounds up so that a remainder gets its own piece: 1000 pixels in pieces of 300 give 1299
        // / 300 = 4, the last one 100 pixels long. The sum is taken in 64 bits because it can pass
        // the 32-bit range.
        const std::uint64_t count = (std::uint64_t{length} + size->pixels - 1) / size->pixels;
        if (count > limit) return limit_refused();
        return count;
    }
    const auto& weights = std::get<Weights>(rule).weights;
    // The number of weights is tested before the search for zeros, which keeps that search within
    // the limit.
    if (weights.size() > limit || weights.size() > length) return limit_refused();
    if (weights.empty() || std::ranges::find(weights, 0U) != weights.end()) return values_refused();
    return std::uint64_t{weights.size()};
}

// Computes each boundary from the start of the axis instead of adding up rounded lengths, so
// rounding never accumulates and the last boundary is the axis length. The count must come from
// piece_count for the same rule and length.
core::Result<std::vector<AxisRange>> axis_ranges(const SplitAxisRule& rule, std::uint32_t length,
                                                 std::uint64_t count) {
    std::vector<AxisRange> ranges;
    try {
        ranges.reserve(count);
    } catch (const std::bad_alloc&) {
        return Error::budget({"没有足够内存建立分割计划", "Not enough memory for the split plan"});
    }
    std::uint64_t weight_sum = 0;
    if (const auto* w = std::get_if<Weights>(&rule)) {
        for (const std::uint32_t weight : w->weights) {
            if (__builtin_add_overflow(weight_sum, weight, &weight_sum)) {
                return Error::bad_input({"分割比例之和溢出", "Split weight sum overflows"});
            }
        }
    }
    std::uint64_t previous = 0;
    std::uint64_t weights_so_far = 0;
    for (std::uint64_t i = 1; i <= count; ++i) {
        std::uint64_t boundary = 0;
        if (std::holds_alternative<EqualCount>(rule)) {
            // For 10 pixels in 3 pieces the boundaries are 3, 6 and 10, so the lengths are 3, 3
            // and 4.
            boundary = std::uint64_t{length} * i / count;
        } else if (const auto* size = std::get_if<PieceSize>(&rule)) {
            // The minimum shortens the last piece: 1000 pixels by 300 end at 300, 600, 900 and
            // 1000.
            boundary = std::min<std::uint64_t>(length, std::uint64_t{size->pixels} * i);
        } else {
            weights_so_far += std::get<Weights>(rule).weights[i - 1];
            // A sum of up to 4,096 32-bit weights times a 32-bit length needs more than 64 bits.
            __extension__ using Wide = unsigned __int128;
            // Weights 1:2:1 on 101 pixels give 101 / 4 = 25, 303 / 4 = 75 and 404 / 4 = 101, so
            // the lengths are 25, 50 and 26.
            boundary = static_cast<std::uint64_t>(Wide{length} * weights_so_far / weight_sum);
        }
        // A small weight can round down to nothing: 1:1000 on 100 pixels puts the first boundary
        // at 100 / 1001 = 0, which is refused.
        if (boundary == previous) {
            return Error::bad_input({"分割比例产生了不足一像素的块，请减少块数或调整比例",
                                     "Split weights produce an empty piece; reduce the count or adjust the weights"});
        }
        ranges.push_back({static_cast<std::uint32_t>(previous), static_cast<std::uint32_t>(boundary - previous)});
        previous = boundary;
    }
    return ranges;
}

std::string padded(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Pads to at least three digits and never cuts: 7 becomes "007" and 1234 stays. The test also
    // keeps the unsigned subtraction from wrapping.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

core::Result<image::BgraImage> copy_piece(const SplitPlan& plan, const image::BgraImage& image,
                                          const SplitPiece& piece, const core::CancelToken& cancel) {
    BRIVANTA_TRY(const std::uint64_t bytes, image::compute_bgra_length(piece.width, piece.height, plan.limits.output()));
    BRIVANTA_TRY(std::vector<std::uint8_t> pixels, image::try_allocate_pixel_buffer(bytes));
    const std::size_t row_bytes = std::size_t{piece.width} * 4;
    for (std::uint32_t r = 0; r < piece.height; ++r) {
        // Asked once per row, so a cancel does not have to wait for the whole piece to be copied.
        BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
        // Byte offset of the row in the source at 4 bytes per pixel: in an image 100 wide, the
        // first row of a piece at x 50, y 20 starts at (20 × 100 + 50) × 4 = 8200. The target rows
        // follow each other without gaps.
        const std::size_t from = ((std::size_t{piece.y} + r) * image.width + piece.x) * 4;
        std::copy_n(image.pixels.data() + from, row_bytes, pixels.data() + r * row_bytes);
    }
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    image::BgraImage out;
    out.pixels = std::move(pixels);
    out.width = piece.width;
    out.height = piece.height;
    return out;
}

}  // namespace

core::Result<std::vector<std::uint32_t>> parse_split_ratios(std::string_view text, std::uint64_t item_limit) {
    if (text.size() > 65'536) return Error::bad_input({"比例文本过长", "Ratio text is too long"});
    std::string unified;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::string_view rest = text.substr(at);
        // Full-width colon and comma take three bytes in UTF-8; two are skipped here and the third
        // by the loop.
        if (rest.starts_with("\xEF\xBC\x9A") || rest.starts_with("\xEF\xBC\x8C")) {
            unified += ',';
            at += 2;
        } else {
            unified += text[at] == ':' ? ',' : text[at];
        }
    }
    // Counted before any item is parsed, so the limit also bounds the reservation. "1:2:1" has two
    // separators and thus three items.
    const std::uint64_t items = static_cast<std::uint64_t>(std::ranges::count(unified, ',')) + 1;
    if (item_limit == 0 || items > item_limit || trim_blanks(unified).empty()) return ratio_refused();
    std::vector<std::uint32_t> ratios;
    try {
        ratios.reserve(items);
    } catch (const std::bad_alloc&) {
        return Error::budget({"没有足够内存解析分割比例", "Not enough memory to parse split ratios"});
    }
    std::string_view rest = unified;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // Without a further comma, substr takes the rest of the text. A doubled or trailing
        // separator leaves an empty item, so "1,2," is refused.
        const auto value = parse_ratio(rest.substr(0, comma));
        if (!value) return ratio_refused();
        ratios.push_back(*value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return ratios;
}

core::Result<SplitPlan> build_split_plan(const image::BgraImage& image, const SplitAxisRule& columns,
                                         const SplitAxisRule& rows, const ProcessingLimits& limits,
                                         std::uint64_t generation) {
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(image, limits.input()));
    // The whole image must fit the output limits too, since a plan of one column and one row has a
    // piece of that size.
    BRIVANTA_TRY_VOID(image::compute_bgra_length(image.width, image.height, limits.output()));
    BRIVANTA_TRY(const std::uint64_t column_count, piece_count(columns, image.width, limits.item_limit));
    BRIVANTA_TRY(const std::uint64_t row_count, piece_count(rows, image.height, limits.item_limit));
    std::uint64_t pieces = 0;
    // Each axis may pass alone while the product does not: with a limit of 4,096, 100 columns and
    // 100 rows make 10,000 pieces. This is settled before memory is reserved for the ranges.
    if (__builtin_mul_overflow(column_count, row_count, &pieces) || pieces > limits.item_limit) {
        return limit_refused();
    }
    SplitPlan plan;
    BRIVANTA_TRY(plan.columns, axis_ranges(columns, image.width, column_count));
    BRIVANTA_TRY(plan.rows, axis_ranges(rows, image.height, row_count));
    plan.limits = limits;
    plan.generation = generation;
    plan.width = image.width;
    plan.height = image.height;
    return plan;
}

std::optional<SplitPiece> split_plan_piece(const SplitPlan& plan, std::uint64_t index) {
    const std::uint64_t count = plan.columns.size();
    // The test for zero columns also guards the division below.
    if (count == 0 || index >= count * plan.rows.size()) return std::nullopt;
    // With 3 columns, index 7 is column 7 % 3 = 1 and row 7 / 3 = 2, both counted from 0.
    const std::uint64_t column = index % count;
    const std::uint64_t row = index / count;
    const AxisRange& x = plan.columns[column];
    const AxisRange& y = plan.rows[row];
    return SplitPiece{index, column, row, x.offset, y.offset, x.length, y.length};
}

core::Result<SplitOutput> prepare_split_output(const fs::path& folder, std::string_view file_name,
                                               const image::ImageEncoding& encoding) {
    BRIVANTA_TRY_VOID(save::check_save_folder(folder));
    BRIVANTA_TRY_VOID(image::validate_image_encoding(encoding));
    BRIVANTA_TRY(const std::string finished, save::finish_output_file_name(file_name, encoding.format));
    // Only the stem of the finished name is kept, because split_piece_path appends row and column
    // to it and finishes the name again.
    return SplitOutput{folder, fs::path(finished).stem().string(), encoding};
}

core::Result<fs::path> split_piece_path(const SplitOutput& output, const SplitPiece& piece) {
    // The largest value would wrap to 0 when 1 is added for the 1-based name.
    if (piece.row == UINT64_MAX || piece.column == UINT64_MAX) return limit_refused();
    const std::string name = output.stem + "_r" + padded(piece.row + 1) + "_c" + padded(piece.column + 1);
    BRIVANTA_TRY(const std::string finished, save::finish_output_file_name(name, output.encoding.format));
    return output.folder / finished;
}

// The caller must hold the lock, as this function does not take it. Each call raises done and one
// outcome count together, so done stays the sum of the three.
void record_split_progress(SplitProgress& progress, const SplitPieceResult& result) {
    ++progress.done;
    switch (result.outcome) {
    case SplitPieceOutcomeKind::Saved: ++progress.saved; break;
    case SplitPieceOutcomeKind::Failed: ++progress.failed; break;
    case SplitPieceOutcomeKind::Cancelled: ++progress.cancelled; break;
    }
    progress.latest = result;
}

core::Result<SplitExport> export_split_pieces(const SplitPlan& plan, const image::BgraImage& image,
                                              const SplitOutput& output, std::uint64_t generation,
                                              std::span<const fs::path> sources,
                                              const core::CancelToken& cancel, SplitProgress& progress) {
    BRIVANTA_TRY_VOID(check_preview_is_current(plan.generation, generation));
    BRIVANTA_TRY_VOID(check_split_source_unchanged(plan.width, plan.height, plan.limits.input(), image));
    const std::uint64_t count = plan.columns.size() * plan.rows.size();
    for (std::uint64_t i = 0; i < count; ++i) BRIVANTA_TRY_VOID(split_piece_path(output, *split_plan_piece(plan, i)));
    SplitExport result{{}, generation};
    try {
        // Reserving here means that a shortage of memory for the results is reported before any
        // file is written.
        result.pieces.reserve(count);
    } catch (const std::bad_alloc&) {
        return Error::budget({"没有足够内存保存分割结果", "Not enough memory for split results"});
    }
    // After a cancel the loop still runs to the end, so every piece gets a result: a cancel during
    // the second of four gives one finished piece and three cancelled ones.
    bool stopped = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        SplitPieceResult piece_result;
        piece_result.piece = *split_plan_piece(plan, i);
        BRIVANTA_TRY(piece_result.path, split_piece_path(output, piece_result.piece));
        if (!stopped) {
            // The lambda confines the early returns of the checks to this piece; without it, one
            // failed save would end the whole export.
            const auto saved = [&]() -> core::Result<SavedToolOutput> {
                BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
                // Checked again for each piece, since copy_piece relies on the planned size when
                // it computes its offsets.
                BRIVANTA_TRY_VOID(check_split_source_unchanged(plan.width, plan.height, plan.limits.input(), image));
                BRIVANTA_TRY(image::BgraImage pixels, copy_piece(plan, image, piece_result.piece, cancel));
                return save_tool_output({std::move(pixels), plan.generation}, generation, piece_result.path,
                                        output.encoding, sources, cancel);
            }();
            if (saved) {
                piece_result.outcome = SplitPieceOutcomeKind::Saved;
                piece_result.saved = *saved;
            } else if (saved.error().kind() == core::ErrorKind::cancelled) {
                // The outcome needs no assignment, because a new result starts as Cancelled.
                stopped = true;
            } else {
                piece_result.outcome = SplitPieceOutcomeKind::Failed;
                piece_result.message = saved.error().message();
            }
        }
        {
            // The lock covers only the update, not the copy and save above, so a reader of the
            // progress never waits for a file.
            const std::lock_guard guard(progress.lock);
            record_split_progress(progress, piece_result);
        }
        // The result is moved away here, so it has to be recorded first.
        result.pieces.push_back(std::move(piece_result));
    }
    return result;
}

}  // namespace brivanta::tools
