/*
 * Plans a batch of image exports and runs it on several threads. Planning checks the options once
 * and freezes limits, token and time, so that a later run over the same plan builds names from the
 * same inputs. A run hands out positions through an atomic counter, and each item is decoded,
 * transformed, optionally watermarked and saved by one thread. The threads share two pixel totals,
 * a stop flag and the result slots; the totals are atomic and the slots are written under their
 * lock. An item's failure stays in its own result, while a cancel stops the items not yet started.
 */
#include "tools/batch_export.hpp"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/worker_pool.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/image_collection.hpp"
#include "image/file_output.hpp"
#include "save/file_name.hpp"
#include "tools/contrast_saturation.hpp"
#include "tools/sharpen.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

namespace fs = std::filesystem;
using core::Error;

Error total_pixels_exceeded() {
    return Error::budget({"本批累计图片像素超过处理预算", "Batch images exceed the total pixel limit"});
}

std::string item_number(std::size_t index) {
    // Four is a minimum width, not a limit: index 0 gives "0001" and index 12344 gives "12345".
    // The buffer has room for the 20 digits of the largest 64-bit number and the terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04zu", index + 1);
    return digits;
}

// Adds `amount` to `total` when the sum stays within `cap`; several items claim the same budget
// side by side, so the claim is one compare-and-swap.
bool claim(std::atomic<std::uint64_t>& total, std::uint64_t amount, std::uint64_t cap) {
    std::uint64_t seen = total.load();
    std::uint64_t next = 0;
    do {
        // A sum equal to the cap is accepted, and a refusal leaves the total as it was, so a
        // smaller item may still fit. With 200 claimed of 256, 60 is refused and 56 passes. When
        // another thread changes the total first, the failed exchange reloads `seen` and the sum
        // is tested again.
        if (__builtin_add_overflow(seen, amount, &next) || next > cap) return false;
    } while (!total.compare_exchange_weak(seen, next));
    return true;
}

// Pixels claimed by one run, shared by its threads. A claim is not given back when its item fails
// later, so these count work admitted rather than files written.
struct RunTotals {
    std::atomic<std::uint64_t> decoded{0};
    std::atomic<std::uint64_t> output{0};
};

core::Result<void> check_source_conflict(const BatchExportPlan& plan, const fs::path& output) {
    std::error_code error;
    const fs::path absolute = fs::absolute(output, error);
    if (error) return Error::from_errno(error.value(), {"解析输出路径", "resolving the output path"});
    if (!absolute.has_filename()) {
        return Error::bad_input({"批处理输出文件名无效", "Invalid batch output file name"});
    }
    // The folder may be reached through a symbolic link, so the output is compared both as spelled
    // and with its folder resolved. The folder has to exist for `canonical` to succeed.
    const fs::path folder = fs::canonical(plan.options.folder, error);
    if (error) return Error::from_errno(error.value(), {"解析输出目录", "resolving the output folder"});
    const fs::path resolved = folder / absolute.filename();
    // Every source of the plan is compared, not just this item's own, because one item's output
    // name could otherwise land on another item's source.
    for (const BatchPlanEntry& entry : plan.entries) {
        if (image::paths_equal_ignoring_case(entry.path, absolute) ||
            image::paths_equal_ignoring_case(entry.path, resolved)) {
            return Error::bad_input({"输出名称与批处理源路径冲突，请更换名称或目录",
                                     "Output name conflicts with a batch source; choose another name or folder"});
        }
    }
    return {};
}

// Steps 1 to 16 of one item; `result.output` is set as soon as the item has its name.
core::Result<SavedToolOutput> process_item(const BatchExportPlan& plan, std::size_t index,
                                           const ColourSteps& steps, const std::optional<WatermarkOptions>& watermark,
                                           const core::CancelToken& cancel,
                                           RunTotals& totals, BatchItemResult& result) {
    const BatchPlanEntry& entry = plan.entries[index];
    const BatchLimits& limits = plan.limits;
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    // A planned problem does not fail the item by itself; only a check that fails again does, and
    // the newer error is the one reported.
    if (entry.problem) {
        // The user may have fixed the source since planning (downloaded it, put it back).
        const auto again = image::check_local_file_path(entry.path);
        BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
        if (!again) return again.error();
    }
    // An early refusal that avoids decoding once either total is used up. It reserves nothing, so
    // several threads can pass it together; the claims below make the binding decision.
    const std::uint64_t decoded_so_far = totals.decoded.load();
    if (decoded_so_far >= limits.total_decoded_pixels ||
        totals.output.load() >= limits.total_output_pixels) {
        return total_pixels_exceeded();
    }
    const std::uint64_t pixels_left =
        std::min(limits.total_decoded_pixels - decoded_so_far, limits.processing.input_pixel_cap);
    // The reader's budget is four times the pixels still allowed, so 1,000 pixels left gives
    // 4,000. A product that would overflow becomes the largest value instead of wrapping to a
    // small one.
    const std::uint64_t budget = pixels_left > UINT64_MAX / 4 ? UINT64_MAX : pixels_left * 4;
    BRIVANTA_TRY(image::DecodedImage decoded, image::read_and_decode_image_file(entry.path, budget, cancel));
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    const std::uint64_t decoded_pixels = std::uint64_t{decoded.pixels.width} * decoded.pixels.height;
    // The size is known only after decoding. Items decoded side by side may each have fitted what
    // was left on their own, and the claim then refuses those that no longer fit together.
    if (!claim(totals.decoded, decoded_pixels, limits.total_decoded_pixels)) return total_pixels_exceeded();

    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    BRIVANTA_TRY(const TransformPlan transform,
                 build_transform_plan(decoded.pixels, plan.options.transform, limits.processing, plan.token));
    const std::uint64_t output_pixels = std::uint64_t{transform.output_width} * transform.output_height;
    // The inner `min` keeps the unsigned subtraction from wrapping below zero. This is a look
    // ahead without a claim, so an item refused for its name or folder uses none of the output
    // budget.
    if (output_pixels > limits.total_output_pixels - std::min(totals.output.load(), limits.total_output_pixels)) {
        return total_pixels_exceeded();
    }
    // The name has to wait for the transform plan, since a template may contain the output width
    // and height.
    BRIVANTA_TRY(const fs::path output,
                 batch_output_path(plan, index, transform.output_width, transform.output_height));
    result.output = output;
    BRIVANTA_TRY_VOID(image::check_output_folder(plan.options.folder));
    BRIVANTA_TRY_VOID(check_source_conflict(plan, output));
    if (!claim(totals.output, output_pixels, limits.total_output_pixels)) return total_pixels_exceeded();

    BRIVANTA_TRY(ToolResultImage processed, apply_transform_plan(transform, decoded.pixels, steps, cancel));
    decoded.pixels = {};  // the source's pixels are not needed past this point
    if (watermark) BRIVANTA_TRY_VOID(apply_watermark(processed.image, *watermark, limits.processing, cancel));
    // The folder is checked a second time because it may have changed or vanished while the pixels
    // were being processed.
    BRIVANTA_TRY_VOID(image::check_output_folder(plan.options.folder));
    const fs::path protected_source[] = {entry.path};
    return save_tool_output(processed, plan.token, output, plan.options.encoding, protected_source, cancel);
}

}  // namespace

// The caller holds `slots.lock`. The slot gets a copy, so the run keeps its own result for the
// report.
void publish_batch_item_result(BatchResultSlots& slots, const BatchItemResult& result) {
    if (result.index >= slots.slots.size()) return;
    slots.slots[result.index] = result;
    slots.changed = true;
}

core::Result<BatchExportPlan> plan_batch_export(std::span<const fs::path> sources,
                                                const BatchExportOptions& options,
                                                const BatchLimits& limits, std::uint64_t token) {
    if (sources.empty() || sources.size() > limits.processing.item_limit) {
        return Error::bad_input({"批处理图片数量为空或超过上限", "Invalid number of batch images"});
    }
    const ProcessingLimits& p = limits.processing;
    if (p.input_pixel_cap == 0 || p.output_pixel_cap == 0 || p.max_side == 0 ||
        limits.total_decoded_pixels == 0 || limits.total_output_pixels == 0) {
        return Error::bad_input({"批处理像素预算必须大于零", "Batch pixel limits must be positive"});
    }
    BRIVANTA_TRY_VOID(save::check_save_folder(options.folder));
    BRIVANTA_TRY_VOID(image::validate_image_encoding(options.encoding));
    BRIVANTA_TRY_VOID(image::check_output_folder(options.folder));

    BatchExportPlan plan;
    if (options.naming.kind == BatchNamingKind::Suffix) {
        // Tries the suffix on a sample name, so that an unusable one refuses the whole batch here
        // instead of failing item after item.
        BRIVANTA_TRY_VOID(save::finish_output_file_name("image" + options.naming.suffix + "_0001",
                                                        options.encoding.format));
    } else {
        save::SaveRules rules{options.folder, options.naming.file_template, options.naming.date_preset,
                              options.encoding};
        BRIVANTA_TRY_VOID(save::validate_save_rules(rules));
        plan.rules = std::move(rules);
    }
    try {
        plan.entries.reserve(sources.size());
    } catch (const std::bad_alloc&) {
        return Error::budget({"没有足够内存建立批处理计划", "Not enough memory for the batch plan"});
    }
    for (const fs::path& source : sources) {
        // An unusable source still gets an entry. Dropping it would shift the index of those after
        // it, and with that the number in their output names.
        BatchPlanEntry entry{source, std::nullopt};
        std::error_code error;
        if (source.empty()) {
            entry.problem = Error::untranslated(core::ErrorKind::bad_input, "cannot make an empty path absolute");
        } else if (fs::path absolute = fs::absolute(source, error); error) {
            entry.problem = Error::untranslated(core::ErrorKind::io, error.message());
        } else {
            entry.path = std::move(absolute);
            if (auto usable = image::check_local_file_path(entry.path); !usable) entry.problem = usable.error();
        }
        plan.entries.push_back(std::move(entry));
    }
    plan.options = options;
    plan.limits = limits;
    plan.token = token;
    // Read once for the whole plan, so items finished at different moments, or in a retry, render
    // the same date and time.
    plan.time = save::current_local_time();
    return plan;
}

core::Result<fs::path> batch_output_path(const BatchExportPlan& plan, std::size_t index,
                                         std::uint32_t width, std::uint32_t height) {
    if (index >= plan.entries.size()) {
        return Error::bad_input({"批处理索引无效", "Invalid batch item index"});
    }
    std::string base;
    if (plan.rules) {
        BRIVANTA_TRY(const std::string rendered, save::render_file_name_template(*plan.rules, width, height, plan.time));
        // The rendering carries the format's extension; the number goes before it.
        base = fs::path(rendered).stem().string();
    } else {
        // `stem` drops only the last extension: "a.b.png" with suffix "_x" at index 6 has the base
        // "a.b_x", and the finished name is built from "a.b_x_0007".
        const fs::path stem = plan.entries[index].path.stem();
        if (stem.empty()) {
            return Error::bad_input({"源文件名不是有效的 Unicode 名称", "Source file name is not valid Unicode"});
        }
        base = stem.string() + plan.options.naming.suffix;
    }
    BRIVANTA_TRY(const std::string name,
                 save::finish_output_file_name(base + "_" + item_number(index), plan.options.encoding.format));
    return plan.options.folder / name;
}

core::Result<BatchRunReport> run_batch_items(const BatchExportPlan& plan, std::uint64_t token,
                                             std::span<const std::size_t> indices,
                                             const ColourSteps& steps,
                                             const std::optional<WatermarkOptions>& watermark,
                                             const core::CancelToken& cancel,
                                             BatchResultSlots& slots, unsigned threads) {
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Strict increase also rules out duplicates, which would let two threads work on the same
        // item and the same output name.
        if (indices[i] >= plan.entries.size() || (i > 0 && indices[i] <= indices[i - 1])) {
            return Error::bad_input({"重试索引必须按原顺序排列且不重复",
                                     "Retry indices must be ordered, unique, and in range"});
        }
    }
    BRIVANTA_TRY_VOID(check_preview_is_current(plan.token, token));
    BRIVANTA_TRY_VOID(check_adjustment_values(steps.contrast, steps.saturation));
    BRIVANTA_TRY_VOID(check_sharpen_amount(steps.sharpen_amount));
    if (watermark) BRIVANTA_TRY_VOID(check_watermark_options(*watermark));

    BatchRunReport report;
    std::vector<BatchItemResult> results;
    try {
        // Sized before the threads start and not resized while they run, so each thread can keep a
        // reference to its own element without a lock.
        results.resize(indices.size());
    } catch (const std::bad_alloc&) {
        return Error::budget({"没有足够内存保存批处理结果", "Not enough memory for batch results"});
    }
    RunTotals totals;
    std::atomic<bool> stopped{false};
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // `fetch_add` gives each position to exactly one thread. Positions at or past the end
        // finish that thread's loop.
        for (std::size_t position = next.fetch_add(1); position < indices.size(); position = next.fetch_add(1)) {
            const std::size_t index = indices[position];
            BatchItemResult& result = results[position];
            result.source = plan.entries[index].path;
            result.index = index;
            // After a stop the remaining positions are still walked: each gets its source and
            // index, keeps the default outcome Cancelled, and is published, so no requested item
            // lacks a result.
            if (!stopped.load()) {
                auto saved = process_item(plan, index, steps, watermark, cancel, totals, result);
                if (saved) {
                    result.outcome = BatchItemOutcomeKind::Saved;
                    result.saved = std::move(*saved);
                } else if (saved.error().kind() == core::ErrorKind::cancelled) {
                    // The outcome is left at its default, Cancelled. Items already running on
                    // other threads are not interrupted by this flag; they end by their own check
                    // of `cancel`.
                    stopped.store(true);
                } else {
                    result.outcome = BatchItemOutcomeKind::Failed;
                    result.message = saved.error().message();
                }
            }
            // Taken after the item's work, so the lock is held only for the copy and not during
            // decoding or saving.
            const std::lock_guard guard(slots.lock);
            publish_batch_item_result(slots, result);
        }
    };
    // One of the threads is the caller's, hence one helper fewer. The test keeps a `threads` of 0
    // from wrapping to a huge count.
    core::run_with_helpers("brivanta-batch", threads > 1 ? threads - 1 : 0, work);
    report.items = std::move(results);
    report.token = plan.token;
    report.decoded_pixels = totals.decoded.load();
    report.output_pixels = totals.output.load();
    return report;
}

}  // namespace brivanta::tools
