#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/codecs/image_encoding.hpp"
#include "save/local_date_time.hpp"
#include "save/save_options.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_output.hpp"
#include "tools/transform_plan.hpp"
#include "tools/watermark.hpp"

// The batch export without its window: the options are checked and the sources resolved once
// into a plan; items are then processed (all of them, or only the unsaved ones on a retry) into
// new files in one folder, named by the source's stem or a template and always by the item's
// number, so a retry writes the names the first run would have written. Items run side by side
// on every core; each result is published as soon as it is known.
namespace brivanta::tools {

enum class BatchNamingKind : std::uint8_t { Suffix, Template };

struct BatchNaming {
    BatchNamingKind kind = BatchNamingKind::Suffix;
    std::string suffix;                      // Suffix: after the source's stem
    std::string file_template;               // Template: {date} {time} {width} {height}
    std::string date_preset{save::kDatePresets[0]};
};

struct BatchExportOptions {
    std::filesystem::path folder;
    BatchNaming naming;
    TransformOptions transform;
    image::ImageEncoding encoding;
};

struct BatchLimits {
    ProcessingLimits processing;
    std::uint64_t total_decoded_pixels = 0;
    std::uint64_t total_output_pixels = 0;
};

// What the batch window runs with; the item limit is also the most images one batch takes.
inline constexpr BatchLimits kBatchJobLimits{kToolWindowLimits, 256'000'000, 256'000'000};

struct BatchPlanEntry {
    std::filesystem::path path;         // absolute, or as given when it could not be made so
    std::optional<core::Error> problem; // why the source was unusable when planned
};

struct BatchExportPlan {
    std::vector<BatchPlanEntry> entries;
    BatchExportOptions options;
    std::optional<save::SaveRules> rules;  // Template naming only, checked
    BatchLimits limits;
    std::uint64_t token = 0;               // the generation the batch is planned for
    save::LocalDateTime time;              // every {date} and {time} of the batch
};

enum class BatchItemOutcomeKind : std::uint8_t { Saved, Failed, Cancelled };

struct BatchItemResult {
    std::filesystem::path source;
    std::optional<std::filesystem::path> output;  // once named, kept when a later step fails
    BatchItemOutcomeKind outcome = BatchItemOutcomeKind::Cancelled;
    SavedToolOutput saved;                        // Saved
    core::BilingualText message;                  // Failed
    std::size_t index = 0;
};

// One slot per plan entry, shared with the window, which takes what `changed` announces.
struct BatchResultSlots {
    std::mutex lock;
    std::vector<std::optional<BatchItemResult>> slots;
    bool changed = false;
};

// With the slots' lock held: a copy of `result` into its slot (an index beyond them is ignored).
void publish_batch_item_result(BatchResultSlots& slots, const BatchItemResult& result);

struct BatchRunReport {
    std::vector<BatchItemResult> items;  // in the order of the indices given
    std::uint64_t token = 0;
    std::uint64_t decoded_pixels = 0;
    std::uint64_t output_pixels = 0;
};

core::Result<BatchExportPlan> plan_batch_export(std::span<const std::filesystem::path> sources,
                                                const BatchExportOptions& options,
                                                const BatchLimits& limits, std::uint64_t token);

// Item `index`'s file for a processed image of width × height: base name, "_", the 1-based
// number padded to four digits, the format's extension, in the plan's folder.
core::Result<std::filesystem::path> batch_output_path(const BatchExportPlan& plan, std::size_t index,
                                                      std::uint32_t width, std::uint32_t height);

// Processes the items at `indices` (strictly increasing, in range) on up to `threads` threads,
// stamping the watermark when one is given.
// Only a cancel stops the run: the items not finished by then are reported cancelled; every other
// failure is its item's and the next item follows. Files already saved are never touched.
core::Result<BatchRunReport> run_batch_items(const BatchExportPlan& plan, std::uint64_t token,
                                             std::span<const std::size_t> indices,
                                             const ColourSteps& steps,
                                             const std::optional<WatermarkOptions>& watermark,
                                             const core::CancelToken& cancel,
                                             BatchResultSlots& slots, unsigned threads);

}  // namespace brivanta::tools
