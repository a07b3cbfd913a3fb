/*
 * Turns a live annotation editor into a stored document of limited size and replays history
 * commands on a trial document. A snapshot refuses unfinished or unsupported content, picks the
 * history to keep, converts it to wire form, fits it to the size and object limits, and checks the
 * finished record. Documents without a capture source lose history steps until they fit, while
 * those with one keep their whole history or fail. Version fields depend on the content, so they
 * are recomputed after each trimmed step. The probe functions apply one command at a time and
 * refuse batches that change nothing.
 */
#include "pin/document_snapshot.hpp"

#include <algorithm>
#include <limits>
#include <ranges>

#include "pin/document_wire.hpp"
#include "annotation/history_rebuild.hpp"
#include "annotation/history_restore.hpp"
#include "annotation/model_error.hpp"

namespace brivanta::pin {

namespace {

constexpr std::uint64_t kMaxCanvasArea = 32'000'000;
constexpr std::size_t kMaxStoredDocumentObjects = 1024;
constexpr std::uint64_t kMaxProbeNodes = 8192;
constexpr std::size_t kMaxProbeDepth = 8;

// The stored-object budget: every object a stored document keeps, current or in its history.
struct StoredObjectBudget {
    std::uint64_t objects = 0;
    std::uint64_t points = 0;
    std::uint64_t text_bytes = 0;
    std::uint64_t regions = 0;
    std::uint64_t nested_links = 0;

    // `part` must have been counted into this budget before; otherwise the unsigned counters wrap.
    void remove(const StoredObjectBudget& part) {
        objects -= part.objects;
        points -= part.points;
        text_bytes -= part.text_bytes;
        regions -= part.regions;
        nested_links -= part.nested_links;
    }
    // Fill and effect regions share one counter.
    void add(const WireObject& object) {
        objects += 1;
        points += object.points.size();
        text_bytes += object.text.size();
        if (object.fill_regions) regions += object.fill_regions->size();
        if (object.effect_regions) regions += object.effect_regions->size();
        nested_links += object.nested_groups.size();
    }
    // Counts each object a command stores, so a replacement counts twice, for before and after.
    // Kinds that store no objects add nothing.
    void add(const WireCommand& command) {
        std::visit(annotation::Overloaded{
                       [&](const WireInsertCommand& c) { add(c.object.annotation); },
                       [&](const WireRemoveCommand& c) { add(c.object.annotation); },
                       [&](const WireReplaceCommand& c) {
                           add(c.before);
                           add(c.after);
                       },
                       [&](const WireClearCommand& c) {
                           for (const auto& o : c.objects) add(o.annotation);
                       },
                       [&](const WireBatchCommand& c) {
                           // Recurses, so objects in nested batches count as well.
                           for (const auto& member : c.commands) add(member);
                       },
                       [&](const WireNestedGroupsCommand& c) {
                           // This command holds only group links, so it adds to no other counter.
                           for (const auto* side : {&c.before, &c.after}) {
                               for (const auto& pair : *side) nested_links += pair.second.nested_groups.size();
                           }
                       },
                       [](const auto&) {},
                   },
                   command.kind);
    }
    // Sums of in-memory sizes: they cannot overflow 64 bits.
    bool holds() const {
        return objects <= 8192 && points <= 65'536 && text_bytes <= 262'144 && regions <= 65'536 &&
               nested_links <= 32'768;
    }
};

// An object that is both on the canvas and in a history step is counted for each place, since each
// one stores its own copy.
StoredObjectBudget stored_object_budget(const WireRasterDocument& document) {
    StoredObjectBudget budget;
    for (const auto& object : document.objects) budget.add(object);
    if (document.history) {
        for (const auto* stack : {&document.history->undo, &document.history->redo}) {
            for (const auto& command : *stack) budget.add(command);
        }
    }
    return budget;
}

std::size_t stored_length(const WireRasterDocument& document) {
    Writer writer;
    core::json::write_value(writer, document);
    return writer.text().size();
}

// What one stored step adds to its document: its text alone and the objects it keeps.
struct StepShare {
    std::size_t length = 0;
    StoredObjectBudget budget;
};

// Shares come in stack order, so the first one belongs to the step that is trimmed first.
std::vector<StepShare> step_shares(const std::vector<WireCommand>& steps) {
    std::vector<StepShare> shares;
    shares.reserve(steps.size());
    for (const auto& step : steps) {
        Writer writer;
        core::json::write_value(writer, step);
        StepShare share{writer.text().size(), {}};
        share.budget.add(step);
        shares.push_back(share);
    }
    return shares;
}

// The history's version is derived from the nested groups in the objects and from the steps left,
// so it is worked out again whenever a step goes.
void refresh_versions(WireRasterDocument& document) {
    if (document.history) {
        const bool nested = std::ranges::any_of(document.objects, [](const WireObject& o) { return !o.nested_groups.empty(); });
        document.history->version = wire_history_version(nested, *document.history);
    }
    document.version = wire_raster_document_version(document);
}

// The stacks are searched too, because undo or redo could bring a clip back onto the canvas.
bool document_holds_long_clip(const annotation::AnnotationDocument& document) {
    return document.long_clip || std::ranges::any_of(document.undo_stack, command_holds_long_clip) ||
           std::ranges::any_of(document.redo_stack, command_holds_long_clip);
}

bool editor_is_calm_and_whole(const annotation::AnnotationEditor& editor, std::uint32_t width, std::uint32_t height) {
    const annotation::EditorRect& canvas = editor.canvas;
    return canvas.x == 0 && canvas.y == 0 && canvas.width == width && canvas.height == height &&
           annotation::editor_is_calm(editor);
}

// The document's content with the last `undo` undo steps and the last `redo` redo steps.
annotation::DocumentHistoryState kept_state(const annotation::AnnotationDocument& document, std::size_t undo, std::size_t redo) {
    // Newest steps sit at the back of both stacks: with 10 undo steps and `undo` = 3, steps 7 to 9
    // are kept. Neither count may exceed its stack. `long_clip` is not copied;
    // snapshot_document_for_pin refuses such documents beforehand.
    annotation::DocumentHistoryState state;
    state.entries = document.entries;
    state.crop_mask = document.crop_mask;
    state.id_clock = document.id_clock;
    state.group_clock = document.group_clock;
    state.undo_stack.assign(document.undo_stack.end() - static_cast<std::ptrdiff_t>(undo), document.undo_stack.end());
    state.redo_stack.assign(document.redo_stack.end() - static_cast<std::ptrdiff_t>(redo), document.redo_stack.end());
    return state;
}

// One step less, from the longer side, the undo side giving way on a tie.
void drop_one_step(std::size_t& undo, std::size_t& redo) {
    // Needs at least one step in total; the side chosen then has one to give. From 3 undo and 4
    // redo steps the counts go to 3 and 3, then 2 and 3.
    if (undo < redo) {
        --redo;
    } else {
        --undo;
    }
}

// Entries are compared in order, so the same entries in another order count as different.
bool same_entries_and_mask(const annotation::AnnotationDocument& document, const std::vector<annotation::DocumentEntry>& entries,
                           const std::optional<annotation::LassoMask>& mask) {
    return std::ranges::equal(document.entries, entries, annotation::document_entry_equals) &&
           annotation::optional_lasso_mask_equals(document.crop_mask, mask);
}

}  // namespace

std::uint32_t wire_raster_document_version(const WireRasterDocument& document) {
    return document_keeps_rich_text(document) ? 2 : 1;
}

// The limit applies to the UTF-8 byte count of the finished text. Some callers use only the
// success or failure and drop the text.
core::Result<std::string> write_capture_backed_document(const WireRasterDocument& document) {
    Writer writer;
    core::json::write_value(writer, document);
    std::string text = writer.take();
    if (text.size() > kCaptureBackedDocumentLimit) {
        return annotation::model_budget_error("截图完整文档和两栈超过480 KiB；原截图已保留");
    }
    return text;
}

// Starts from the most steps allowed and hands `attempt` a shorter history each time it reports an
// exceeded budget.
core::Result<annotation::DocumentHistoryState> keep_newest_history(const annotation::AnnotationDocument& document,
                                                                   const KeptHistoryAttempt& attempt) {
    BRIVANTA_TRY_VOID(annotation::check_document_state(document));
    std::size_t undo = std::min(document.undo_stack.size(), kMaxKeptSteps);
    std::size_t redo = std::min(document.redo_stack.size(), kMaxKeptSteps);
    while (undo + redo > kMaxKeptSteps) drop_one_step(undo, redo);
    for (;;) {
        auto kept = attempt(kept_state(document, undo, redo));
        // Success ends the search, and so does an error of another kind, which fewer steps would
        // not cure. With no steps left, the budget error itself is returned.
        if (kept || !annotation::is_history_budget_exceeded(kept.error()) || undo + redo == 0) return kept;
        drop_one_step(undo, redo);
    }
}

// The rebuild serves as a trial restore: its result is dropped, and only a state that passes is
// returned.
core::Result<annotation::DocumentHistoryState> keep_history_for_pin(const annotation::AnnotationDocument& document, bool capture_backed) {
    if (capture_backed) {
        // A capture-backed document is tried once with both full stacks; a failure is returned
        // rather than answered with a shorter history.
        annotation::DocumentHistoryState whole = kept_state(document, document.undo_stack.size(), document.redo_stack.size());
        BRIVANTA_TRY_VOID(annotation::rebuild_document_from_history(whole));
        return whole;
    }
    return keep_newest_history(document, [](annotation::DocumentHistoryState state) -> core::Result<annotation::DocumentHistoryState> {
        BRIVANTA_TRY_VOID(annotation::rebuild_document_from_history(state));
        return state;
    });
}

bool trim_wire_history_step(WireRasterDocument& document) {
    if (document.capture_source || !document.history) return false;
    auto& history = *document.history;
    if (history.undo.empty() && history.redo.empty()) return false;
    // Ties go to undo. The stacks are not both empty here, so the chosen side has a first entry,
    // which is the step farthest from the current state.
    auto& side = history.undo.size() < history.redo.size() ? history.redo : history.undo;
    side.erase(side.begin());
    refresh_versions(document);
    return true;
}

// Trims `document` in place until the object budget and the text limit both hold. On failure it
// keeps the steps already dropped, so the caller should not go on using it as if it were
// unchanged.
core::Result<void> fit_pin_document_budget(WireRasterDocument& document, const char* over_budget) {
    // The text is written once and every step measured once; dropping a step takes its text and
    // one comma out (versions stay one digit), so the loop does not write the document again per
    // step. The final length is confirmed by writing it.
    std::size_t length = stored_length(document);
    StoredObjectBudget budget = stored_object_budget(document);
    std::vector<StepShare> undo_shares, redo_shares;
    if (document.history) {
        undo_shares = step_shares(document.history->undo);
        redo_shares = step_shares(document.history->redo);
    }
    // The next share to take from each list. They move forward as trim_wire_history_step erases
    // from the front.
    std::size_t undo_next = 0;
    std::size_t redo_next = 0;
    for (;;) {
        if (budget.holds() && length <= kCaptureBackedDocumentLimit) {
            // Replaces the running figure with the measured one; if that is still too long,
            // trimming carries on from the exact length.
            length = stored_length(document);
            if (length <= kCaptureBackedDocumentLimit) return core::ok();
        }
        if (!document.history || document.capture_source) return annotation::model_budget_error(over_budget);
        const auto& history = *document.history;
        // Must pick the same side as trim_wire_history_step, or the wrong step's share is
        // subtracted. Side and list size are both read before the trim changes them.
        const bool from_redo = history.undo.size() < history.redo.size();
        const std::size_t list_size = from_redo ? history.redo.size() : history.undo.size();
        if (!trim_wire_history_step(document)) return annotation::model_budget_error(over_budget);
        const StepShare& dropped = from_redo ? redo_shares[redo_next++] : undo_shares[undo_next++];
        // Dropping a 200-byte step from a list of three frees 201 bytes, the step and a comma;
        // dropping the only step in a list frees just 200.
        length -= dropped.length + (list_size > 1 ? 1 : 0);
        budget.remove(dropped.budget);
    }
}

// Applies the same limits as fit_pin_document_budget but changes nothing, so an oversized document
// is refused instead of trimmed.
core::Result<void> check_pin_document_budget(const WireRasterDocument& document) {
    if (!stored_object_budget(document).holds()) {
        return annotation::model_budget_error("贴图历史超过对象、点数、文字或效果区域容量");
    }
    if (document.capture_source) {
        BRIVANTA_TRY_VOID(write_capture_backed_document(document));
        return core::ok();
    }
    if (stored_length(document) > kCaptureBackedDocumentLimit) {
        return annotation::model_budget_error(kPinDocumentOverBudget);
    }
    return core::ok();
}

core::Result<void> check_raster_wire_document(const WireRasterDocument& document) {
    const auto side_ok = [](std::uint32_t side) { return side >= 1 && side <= 65535; };
    // Computed before the sides are checked, so they may still be any 32-bit values and the
    // product needs 64 bits.
    const std::uint64_t area = std::uint64_t{document.width} * document.height;
    // The area limit is waived for a document with a capture source; the side and object limits
    // still hold.
    if (document.version != wire_raster_document_version(document) || !side_ok(document.width) ||
        !side_ok(document.height) || (!document.capture_source && area > kMaxCanvasArea) ||
        document.objects.size() > kMaxStoredDocumentObjects) {
        return annotation::model_refusal("截图贴图文档版本、尺寸或对象数量无效");
    }
    if (document.capture_source && !document.history) {
        return annotation::model_refusal("截图完整来源缺少真实对象身份与两栈；未降级为旧平层文档");
    }
    // The part of the trial restore that a record built from a live editor can still break: a
    // crop outside the canvas would make the stored document unrestorable.
    if (document.crop) {
        const auto& [x, y, w, h] = *document.crop;
        // The sums are taken in 64 bits: x = 4294967295 with w = 1 gives 4294967296 and is
        // refused, where 32 bits would wrap to 0 and pass.
        if (w == 0 || h == 0 || std::uint64_t{x} + w > document.width || std::uint64_t{y} + h > document.height) {
            return annotation::model_refusal("截图贴图文档选区超出内容画布");
        }
    }
    return core::ok();
}

core::Result<WireRasterDocument> snapshot_document_for_pin(const annotation::AnnotationEditor& editor, std::uint32_t width,
                                                                std::uint32_t height,
                                                                std::optional<CaptureSourceMetadata> source) {
    const annotation::AnnotationDocument& document = editor.document;
    // Tested before the history is prepared, because kept_state would leave the clip out without
    // an error.
    if (document_holds_long_clip(document)) return annotation::model_refusal("当前持久化格式尚不支持长图剪辑，请先导出图片");
    if (!editor_is_calm_and_whole(editor, width, height)) return annotation::model_refusal("截图贴图工作区快照需要完成内容草稿");

    // Read here because `source` is moved into the last call.
    const bool capture_backed = source.has_value();
    BRIVANTA_TRY(const annotation::DocumentHistoryState kept, keep_history_for_pin(document, capture_backed));
    std::optional<std::array<std::uint32_t, 4>> crop;
    if (editor.area) {
        // An area reaching past the canvas origin wraps here and is refused with the crop rule below.
        const annotation::EditorRect& area = *editor.area;
        // An x of -5 becomes 4294967291, far beyond any allowed width.
        crop = std::array{static_cast<std::uint32_t>(area.x), static_cast<std::uint32_t>(area.y), area.width, area.height};
    }
    return stored_document_from_state(kept, width, height, crop, std::move(source));
}

// Assembles the record from a state whose history has already been chosen. Without a capture
// source it may still lose steps here, because the earlier choice did not measure the written
// text.
core::Result<WireRasterDocument> stored_document_from_state(const annotation::DocumentHistoryState& kept, std::uint32_t width,
                                                            std::uint32_t height,
                                                            std::optional<std::array<std::uint32_t, 4>> crop,
                                                            std::optional<CaptureSourceMetadata> source,
                                                            const char* over_budget) {
    const bool capture_backed = source.has_value();
    BRIVANTA_TRY(WireHistory history, history_state_to_wire(kept));

    WireRasterDocument record;
    record.width = width;
    record.height = height;
    record.crop = crop;
    if (kept.crop_mask) record.mask = lasso_mask_to_wire(*kept.crop_mask);
    record.objects.reserve(kept.entries.size());
    for (const annotation::DocumentEntry& entry : kept.entries) record.objects.push_back(document_entry_to_wire_object(entry));
    record.history = std::move(history);
    record.capture_source = std::move(source);
    // Set after the objects and history it depends on, and before the text is measured, since it
    // is part of that text.
    record.version = wire_raster_document_version(record);

    if (capture_backed) {
        BRIVANTA_TRY_VOID(write_capture_backed_document(record));
    } else {
        BRIVANTA_TRY_VOID(fit_pin_document_budget(record, over_budget));
    }
    // Runs last so that it sees the record as trimmed, with its recomputed version.
    BRIVANTA_TRY_VOID(check_raster_wire_document(record));
    return record;
}

core::Result<WireRasterDocument> snapshot_capture_document(const annotation::AnnotationEditor& editor, std::uint32_t width,
                                                                std::uint32_t height) {
    // Without a source the history may be shortened to fit.
    return snapshot_document_for_pin(editor, width, height, std::nullopt);
}

core::Result<WireRasterDocument> snapshot_capture_document_with_source(const annotation::AnnotationEditor& editor,
                                                                            std::uint32_t width, std::uint32_t height,
                                                                            CaptureSourceMetadata source) {
    // With a source the history is kept whole, or the snapshot fails.
    return snapshot_document_for_pin(editor, width, height, std::move(source));
}

// Replays one command by placing it alone on the stack its direction reads from, rebuilding a
// document from that, and stepping once. Only the entries, crop mask and long clip of `working`
// are used; its stacks are ignored and the clocks come from the caller. `working` is replaced only
// at the end, so a failed rebuild leaves it unchanged.
core::Result<void> probe_history_step(annotation::AnnotationDocument& working, const annotation::HistoryCommand& command, annotation::Direction direction,
                                      std::uint64_t id_clock, std::uint64_t group_clock) {
    annotation::DocumentHistoryState state;
    state.entries = working.entries;
    state.crop_mask = working.crop_mask;
    state.long_clip = working.long_clip;
    state.id_clock = id_clock;
    state.group_clock = group_clock;
    (direction == annotation::Direction::backward ? state.undo_stack : state.redo_stack).push_back(command);
    BRIVANTA_TRY(annotation::AnnotationDocument stepped, annotation::rebuild_document_from_history(state));
    if (direction == annotation::Direction::backward) {
        annotation::document_undo(stepped);
    } else {
        annotation::document_redo(stepped);
    }
    working = std::move(stepped);
    return core::ok();
}

// Replays a command tree on `working`, passing each leaf to probe_history_step. `node_counter` is
// shared by the whole tree, and by later calls if the caller reuses it, while `depth` grows by one
// per level. On failure `working` may already hold the effect of earlier members.
core::Result<void> probe_batch_net_effect(annotation::AnnotationDocument& working, const annotation::HistoryCommand& command,
                                          annotation::Direction direction, std::uint64_t id_clock, std::uint64_t group_clock,
                                          std::uint64_t& node_counter, std::size_t depth) {
    if (node_counter == std::numeric_limits<std::uint64_t>::max()) return annotation::model_refusal("矢量文字批次探针计数溢出");
    // A counter starting at 0 admits 8192 nodes and refuses the next; depth 8 is allowed and 9 is
    // not. Batches count as nodes too.
    if (node_counter++ >= kMaxProbeNodes || depth > kMaxProbeDepth) {
        return annotation::model_refusal("矢量文字批次探针节点或深度超出上限");
    }
    const auto* batch = std::get_if<annotation::BatchCommand>(&command.kind);
    if (batch == nullptr) return probe_history_step(working, command, direction, id_clock, group_clock);

    // Copies of the state before the batch, compared with the result at the end.
    const std::vector<annotation::DocumentEntry> entries = working.entries;
    const std::optional<annotation::LassoMask> mask = working.crop_mask;
    const auto probe = [&](const annotation::HistoryCommand& member) {
        return probe_batch_net_effect(working, member, direction, id_clock, group_clock, node_counter, depth + 1);
    };
    // Undoing has to unwind the last member first, since later members may build on what earlier
    // ones left.
    if (direction == annotation::Direction::forward) {
        for (const annotation::HistoryCommand& member : batch->commands) BRIVANTA_TRY_VOID(probe(member));
    } else {
        for (const annotation::HistoryCommand& member : batch->commands | std::views::reverse) BRIVANTA_TRY_VOID(probe(member));
    }
    // An empty batch is refused here as well, and so are members that cancel out. Inner batches
    // meet the same test in their own call, even when the outer one has a net effect.
    if (same_entries_and_mask(working, entries, mask)) return annotation::model_refusal("矢量文字原始历史包含净零批次");
    return core::ok();
}

}  // namespace brivanta::pin
