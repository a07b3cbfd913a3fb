#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "tools/batch_export.hpp"

// One batch as its window runs it, again and again: the first Start plans the batch and runs every
// item; a later Start (the retry) runs only the items not saved, on the same plan, so they keep
// their numbers, names and the plan's time, while saved items and their files stay as they are.
namespace brivanta::tools {

struct BatchOutcomeCounts {
    std::size_t saved = 0;
    std::size_t failed = 0;
    std::size_t cancelled = 0;
};

// One optional result per source; empty is pending.
using BatchItems = std::vector<std::optional<BatchItemResult>>;

// The ascending indices of the items that are pending or not saved.
std::vector<std::size_t> pending_batch_indices(const BatchItems& items);
// Each result of the report at its index, unless that item is saved already.
void apply_batch_item_results(BatchItems& items, std::span<const BatchItemResult> results);
BatchOutcomeCounts count_batch_outcomes(const BatchItems& items);
// "Finished: {} saved, {} failed, {} cancelled".
core::BilingualText batch_finish_message(const BatchOutcomeCounts& counts);

// The saved paths in list order, one per line; none without a saved item, refused beyond 2 MiB.
core::Result<std::optional<std::string>> join_saved_batch_paths(const BatchItems& items);

// What a run leaves for the retry: the plan and the settings the run used.
struct BatchRetryRecord {
    std::shared_ptr<const BatchExportPlan> plan;
    ColourSteps steps;
    std::optional<WatermarkOptions> watermark;
};

struct BatchRunSettings {
    BatchExportOptions options;
    ColourSteps steps;
    std::optional<WatermarkOptions> watermark;
    unsigned threads = 1;
};

// The run state of one batch window: its sources, their items and the retry record.
class BatchSession {
public:
    explicit BatchSession(std::vector<std::filesystem::path> sources);

    // Start: the items not yet saved, planned once (a planning error leaves every item pending
    // and no retry record). The answer is the finish message, or the reason nothing ran; a message
    // that is not an error comes back as success.
    core::Result<core::BilingualText> start(const BatchRunSettings& settings, std::uint64_t generation,
                                            const core::CancelToken& cancel);
    // A change of sources or options: every item pending again, the retry record dropped.
    void reset();

    const BatchItems& items() const { return items_; }
    bool has_retry() const { return retry_.has_value(); }

private:
    std::vector<std::filesystem::path> sources_;
    BatchItems items_;
    std::optional<BatchRetryRecord> retry_;
};

}  // namespace brivanta::tools
