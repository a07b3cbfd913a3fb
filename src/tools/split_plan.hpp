#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/codecs/image_encoding.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_output.hpp"

// The split tool without its window: a rule per axis becomes exact pixel ranges that add up to
// the axis, pieces are numbered row-major from the top-left corner, and each piece is saved as a
// file of its own named by its 1-based row and column ("photo_r002_c003.png").
namespace brivanta::tools {

struct EqualCount {
    std::uint32_t count = 0;
};
struct PieceSize {
    std::uint32_t pixels = 0;
};
struct Weights {
    std::vector<std::uint32_t> weights;
};
using SplitAxisRule = std::variant<EqualCount, PieceSize, Weights>;

// Positive integers separated by ASCII or full-width colons and commas, blanks around items
// allowed ("1 : 2，1"), at most `item_limit` items.
core::Result<std::vector<std::uint32_t>> parse_split_ratios(std::string_view text, std::uint64_t item_limit);

struct AxisRange {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

struct SplitPlan {
    std::vector<AxisRange> columns;
    std::vector<AxisRange> rows;
    ProcessingLimits limits;
    std::uint64_t generation = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct SplitPiece {
    std::uint64_t index = 0;
    std::uint64_t column = 0;
    std::uint64_t row = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

core::Result<SplitPlan> build_split_plan(const image::BgraImage& image, const SplitAxisRule& columns,
                                         const SplitAxisRule& rows, const ProcessingLimits& limits,
                                         std::uint64_t generation);

// None from column count × row count on.
std::optional<SplitPiece> split_plan_piece(const SplitPlan& plan, std::uint64_t index);

struct SplitOutput {
    std::filesystem::path folder;
    std::string stem;
    image::ImageEncoding encoding;
};

core::Result<SplitOutput> prepare_split_output(const std::filesystem::path& folder, std::string_view file_name,
                                               const image::ImageEncoding& encoding);

core::Result<std::filesystem::path> split_piece_path(const SplitOutput& output, const SplitPiece& piece);

enum class SplitPieceOutcomeKind : std::uint8_t { Saved, Failed, Cancelled };

struct SplitPieceResult {
    std::filesystem::path path;
    SplitPieceOutcomeKind outcome = SplitPieceOutcomeKind::Cancelled;
    SavedToolOutput saved;        // Saved
    core::BilingualText message;  // Failed
    SplitPiece piece;
};

// Shared with the window under its lock: how far an export has come.
struct SplitProgress {
    std::mutex lock;
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    std::uint64_t saved = 0;
    std::uint64_t failed = 0;
    std::uint64_t cancelled = 0;
    std::optional<SplitPieceResult> latest;
};

void record_split_progress(SplitProgress& progress, const SplitPieceResult& result);

struct SplitExport {
    std::vector<SplitPieceResult> pieces;
    std::uint64_t generation = 0;
};

// Every piece in index order; a failed piece does not stop the export, a cancel makes it and the
// rest cancelled. Names are checked for all pieces before the first file is written.
core::Result<SplitExport> export_split_pieces(const SplitPlan& plan, const image::BgraImage& image,
                                              const SplitOutput& output, std::uint64_t generation,
                                              std::span<const std::filesystem::path> sources,
                                              const core::CancelToken& cancel, SplitProgress& progress);

}  // namespace brivanta::tools
