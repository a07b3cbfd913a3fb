/*
 * Keeps the state of a batch across its first run and later retries. A session holds one item per
 * source, empty until a result arrives; `start` runs whatever is not yet saved, merges the report
 * into the items and sums up the outcome. The first run that yields a report leaves its plan,
 * colour steps and watermark behind, and later starts reuse them until `reset`. The free functions
 * work on the item list alone.
 */
#include "tools/batch_run.hpp"

#include <fmt/format.h>

namespace brivanta::tools {

namespace {

constexpr std::size_t kMaxJoinedPaths = 2'097'152;

bool is_saved(const std::optional<BatchItemResult>& item) {
    return item && item->outcome == BatchItemOutcomeKind::Saved;
}

}  // namespace

// Empty, failed and cancelled items all count as pending. The indices come out in increasing order
// without duplicates, as `run_batch_items` demands.
std::vector<std::size_t> pending_batch_indices(const BatchItems& items) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!is_saved(items[i])) indices.push_back(i);
    }
    return indices;
}

void apply_batch_item_results(BatchItems& items, std::span<const BatchItemResult> results) {
    for (const BatchItemResult& result : results) {
        // A saved item is final: a later result for the same index cannot replace it and lose the
        // path of the written file.
        if (result.index < items.size() && !is_saved(items[result.index])) items[result.index] = result;
    }
}

BatchOutcomeCounts count_batch_outcomes(const BatchItems& items) {
    BatchOutcomeCounts counts;
    for (const auto& item : items) {
        if (!item) continue;
        switch (item->outcome) {
        case BatchItemOutcomeKind::Saved: ++counts.saved; break;
        case BatchItemOutcomeKind::Failed: ++counts.failed; break;
        case BatchItemOutcomeKind::Cancelled: ++counts.cancelled; break;
        }
    }
    return counts;
}

core::BilingualText batch_finish_message(const BatchOutcomeCounts& counts) {
    return {fmt::format("完成：成功 {}，失败 {}，取消 {}", counts.saved, counts.failed, counts.cancelled),
            fmt::format("Finished: {} saved, {} failed, {} cancelled", counts.saved, counts.failed, counts.cancelled)};
}

core::Result<std::optional<std::string>> join_saved_batch_paths(const BatchItems& items) {
    std::string joined;
    bool any = false;
    for (const auto& item : items) {
        if (!is_saved(item)) continue;
        const std::string path = item->saved.path.string();
        // Tested before appending, with one byte for the newline when a path already precedes:
        // paths of 10 and 20 bytes need 31. Going over the limit refuses the whole list instead of
        // cutting it short.
        if (joined.size() + (any ? 1 : 0) + path.size() > kMaxJoinedPaths) {
            return core::Error::budget({"成功路径过长，请逐项复制或分批处理",
                                        "Saved paths are too long; copy individually or use smaller batches"});
        }
        if (any) joined += '\n';
        joined += path;
        any = true;
    }
    // No saved item is not an error; it gives an empty optional.
    if (!any) return std::optional<std::string>{};
    return std::optional<std::string>{std::move(joined)};
}

BatchSession::BatchSession(std::vector<std::filesystem::path> sources)
    : sources_(std::move(sources)), items_(sources_.size()) {}

void BatchSession::reset() {
    items_.assign(sources_.size(), std::nullopt);
    retry_.reset();
}

core::Result<core::BilingualText> BatchSession::start(const BatchRunSettings& settings, std::uint64_t generation,
                                                      const core::CancelToken& cancel) {
    const std::vector<std::size_t> pending = pending_batch_indices(items_);
    if (sources_.empty()) return core::BilingualText{"", ""};
    if (pending.empty()) return core::BilingualText{"本批所有文件均已成功保存", "All files in this batch are already saved"};
    if (settings.options.folder.empty()) {
        return core::Error::bad_input({"请先选择输出目录", "Choose an output folder first"});
    }
    // Old failures and cancellations are cleared before the run. If planning or the run is then
    // refused, these items stay empty and are still pending.
    for (const std::size_t index : pending) items_[index].reset();
    BatchRetryRecord record;
    if (retry_) {
        // A retry keeps the recorded plan, so folder, naming and time match the first run. From
        // the new settings it takes only the thread count, besides the check above that a folder
        // is set.
        record = *retry_;
    } else {
        BRIVANTA_TRY(BatchExportPlan plan, plan_batch_export(sources_, settings.options, kBatchJobLimits, generation));
        record = {std::make_shared<const BatchExportPlan>(std::move(plan)), settings.steps, settings.watermark};
    }
    BatchResultSlots slots;
    slots.slots.resize(sources_.size());
    BRIVANTA_TRY(const BatchRunReport report,
                 run_batch_items(*record.plan, record.plan->token, pending, record.steps, record.watermark, cancel,
                                 slots, settings.threads));
    // Stored only once a report exists, so a refused first start leaves no record and the next one
    // plans afresh.
    retry_ = std::move(record);
    apply_batch_item_results(items_, report.items);
    const BatchOutcomeCounts counts = count_batch_outcomes(items_);
    const core::BilingualText message = batch_finish_message(counts);
    // Any failed item, including one from the merged list, turns the summary into an error with
    // the same text. The items and retry record are already updated by then. Cancelled items alone
    // still return the message as a success.
    if (counts.failed != 0) return core::Error::bad_input(message);
    return message;
}

}  // namespace brivanta::tools
