/*
 * Turns an editor's document into the stored vector form and back, refusing what that form may not
 * hold. On the way out the history is bounded, its commands are checked one by one, and both
 * stacks are replayed on probe documents so that batches with no net effect drop out. On the way
 * back the shape is checked before anything is built, and the restored batches are probed again.
 * Undo is replayed backward and redo forward, both from the current content. One counter runs
 * through both stacks of a pass, so the command limit covers them together.
 */
#include "pin/text_pin/vector_text_document.hpp"

#include <algorithm>
#include <limits>
#include <ranges>
#include <string_view>

#include "annotation/history_rebuild.hpp"
#include "annotation/model_error.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/document_wire.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/text_pin/text_history_pruning.hpp"

namespace brivanta::pin {
namespace {

constexpr std::uint64_t kMaxCommands = 8192;
constexpr std::size_t kMaxDepth = 8;
constexpr std::size_t kMaxVectorJson = 524'288;

core::Error refusal(const char* text) { return annotation::model_refusal(text); }

// The counting rule shared by the raw check and the mapping: the counter's own overflow first,
// then the command count and the batch depth.
core::Result<void> count_command(std::uint64_t& counter, std::size_t depth, const char* overflow, const char* over) {
    // Tested before the increment below, which would otherwise wrap to 0 and let the count start
    // over.
    if (counter == std::numeric_limits<std::uint64_t>::max()) return std::unexpected(refusal(overflow));
    // The 8192nd command passes and the next is refused. Depth starts at 0, so a command may sit
    // at depth 8 but not at 9. The counter goes up even when the depth is what fails.
    if (counter++ >= kMaxCommands || depth > kMaxDepth) return std::unexpected(refusal(over));
    return {};
}

// Both stacks are left empty, so a rebuild from this gives the current content and its clocks
// alone, ready to have steps replayed on it.
annotation::DocumentHistoryState content_of(const annotation::DocumentHistoryState& state) {
    annotation::DocumentHistoryState content;
    content.entries = state.entries;
    content.crop_mask = state.crop_mask;
    content.long_clip = state.long_clip;
    content.id_clock = state.id_clock;
    content.group_clock = state.group_clock;
    return content;
}

// Compares the entries in order, so a batch that only reorders them counts as a change. The clocks
// are not compared.
bool unchanged(const annotation::AnnotationDocument& working, const std::vector<annotation::DocumentEntry>& entries,
               const std::optional<annotation::LassoMask>& mask) {
    return std::ranges::equal(working.entries, entries, annotation::document_entry_equals) &&
           annotation::optional_lasso_mask_equals(working.crop_mask, mask);
}

// A nested batch can only sit inside a top-level one, so the top level is enough to tell whether a
// history holds a batch at all.
bool has_top_level_batch(const annotation::DocumentHistoryState& state) {
    const auto is_batch = [](const annotation::HistoryCommand& c) { return std::holds_alternative<annotation::BatchCommand>(c.kind); };
    return std::ranges::any_of(state.undo_stack, is_batch) || std::ranges::any_of(state.redo_stack, is_batch);
}

bool holds_long_clip(const annotation::DocumentHistoryState& state) {
    return state.long_clip || annotation::commands_contain_long_clip(state.undo_stack) ||
           annotation::commands_contain_long_clip(state.redo_stack);
}

// Maps one stack: undo reverted from its newest step, redo applied from its next step, each on a
// probe document of the current content; the kept steps go back into stack order.
core::Result<std::vector<annotation::HistoryCommand>> map_stack(const annotation::DocumentHistoryState& state,
                                                                const std::vector<annotation::HistoryCommand>& stack,
                                                                annotation::Direction direction, std::uint64_t& counter) {
    BRIVANTA_TRY(annotation::AnnotationDocument working, annotation::rebuild_document_from_history(content_of(state)));
    std::vector<annotation::HistoryCommand> kept;
    // Both stacks keep their next step at the back, so each is walked from the end. `working`
    // carries over from step to step, because a step only fits the state left by the one before
    // it. With steps a, b, c the walk is c, b, a; if b is dropped, c and a are collected and
    // turned back into a, c.
    for (const auto& command : stack | std::views::reverse) {
        BRIVANTA_TRY(auto mapped, map_command_dropping_net_zero(working, command, direction, state.id_clock, state.group_clock,
                                                                 counter, 0));
        if (mapped) kept.push_back(std::move(*mapped));
    }
    std::ranges::reverse(kept);
    return kept;
}

// Works on UTF-8 bytes, read as unsigned because a signed char would make 0xC2 negative and miss
// it. The bytes C2 85 are reported while C2 A0, a no-break space, is not.
bool has_control_character(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // U+0080 to U+009F, the second set of control characters.
        if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

bool command_has_bad_font(const WireCommand& command) {
    const auto bad = [](const WireObject& o) { return has_control_character(o.style.font_name); };
    return std::visit(annotation::Overloaded{
                          [&](const WireInsertCommand& c) { return bad(c.object.annotation); },
                          [&](const WireRemoveCommand& c) { return bad(c.object.annotation); },
                          [&](const WireReplaceCommand& c) { return bad(c.before) || bad(c.after); },
                          [&](const WireClearCommand& c) {
                              return std::ranges::any_of(c.objects, [&](const auto& o) { return bad(o.annotation); });
                          },
                          [](const WireBatchCommand& c) { return std::ranges::any_of(c.commands, command_has_bad_font); },
                          [](const auto&) { return false; },
                      },
                      command.kind);
}

bool command_has_crop_mask(const WireCommand& command) {
    if (std::holds_alternative<WireCropMaskCommand>(command.kind)) return true;
    const auto* batch = std::get_if<WireBatchCommand>(&command.kind);
    return batch != nullptr && std::ranges::any_of(batch->commands, command_has_crop_mask);
}

// The shape a vector document has before any of it is built.
core::Result<void> check_vector_shape(const WireRasterDocument& document) {
    const std::array<std::uint32_t, 4> whole{0, 0, document.width, document.height};
    // The crop has to be spelled out as the full canvas: 700 by 200 needs 0, 0, 700, 200. The
    // editor path below passes on the same crop and no mask.
    if (document.crop != whole || document.mask) return std::unexpected(refusal("矢量文字文档需要完整画布且没有裁剪遮罩"));
    if (!document.history) return std::unexpected(refusal("矢量文字文档缺少身份与历史字段"));
    const auto bad_font = [](const WireObject& o) { return has_control_character(o.style.font_name); };
    const auto& history = *document.history;
    if (std::ranges::any_of(document.objects, bad_font) || std::ranges::any_of(history.undo, command_has_bad_font) ||
        std::ranges::any_of(history.redo, command_has_bad_font))
        return std::unexpected(refusal("矢量文字文档字体名称含控制字符"));
    if (std::ranges::any_of(history.undo, command_has_crop_mask) || std::ranges::any_of(history.redo, command_has_crop_mask))
        return std::unexpected(refusal("矢量文字历史不能包含裁剪遮罩"));
    return {};
}

}  // namespace

// The values are matched to the members by position, so their order must follow the order in which
// the state declares them.
annotation::DocumentHistoryState document_history_state(const annotation::AnnotationDocument& document) {
    return {document.entries,   document.undo_stack, document.redo_stack, document.long_clip,
            document.crop_mask, document.id_clock,   document.group_clock};
}

// Judges each command by its own data and replays nothing. A batch that inserts an object and
// removes it again therefore passes, and only the mapping finds it. Batch members share the
// counter and sit one level deeper.
core::Result<void> check_raw_vector_command(const annotation::HistoryCommand& command, std::uint64_t& counter,
                                            std::size_t depth) {
    BRIVANTA_TRY_VOID(count_command(counter, depth, "矢量文字原始命令计数溢出", "矢量文字原始命令过深或过多"));
    return std::visit(
        annotation::Overloaded{
            [](const annotation::LongClipCommand&) -> core::Result<void> { return std::unexpected(refusal("矢量文字历史不能包含长图剪辑")); },
            [](const annotation::CropMaskCommand&) -> core::Result<void> { return std::unexpected(refusal("矢量文字历史不能包含裁剪遮罩")); },
            [](const annotation::ReplaceCommand& c) -> core::Result<void> {
                if (annotation::annotation_equals(c.before, c.after)) return std::unexpected(refusal("矢量文字原始历史包含等值替换"));
                return {};
            },
            [](const annotation::ClearCommand& c) -> core::Result<void> {
                if (c.entries.empty()) return std::unexpected(refusal("矢量文字原始历史包含空清空命令"));
                return {};
            },
            [&](const annotation::BatchCommand& c) -> core::Result<void> {
                if (c.commands.empty()) return std::unexpected(refusal("矢量文字原始历史包含空批次"));
                for (const auto& member : c.commands) BRIVANTA_TRY_VOID(check_raw_vector_command(member, counter, depth + 1));
                return {};
            },
            [](const annotation::GroupsCommand& c) -> core::Result<void> {
                if (c.before == c.after) return std::unexpected(refusal("矢量文字原始历史包含等值分组"));
                return {};
            },
            [](const annotation::NestedGroupsCommand& c) -> core::Result<void> {
                if (c.before == c.after) return std::unexpected(refusal("矢量文字原始历史包含等值嵌套分组"));
                return {};
            },
            [](const annotation::OrderCommand& c) -> core::Result<void> {
                if (c.before == c.after) return std::unexpected(refusal("矢量文字原始历史包含等值层序"));
                return {};
            },
            [](const auto&) -> core::Result<void> { return {}; },
        },
        command.kind);
}

// Replays one step on `working` and gives back the step to keep, or nothing when a batch has no
// net effect. `working` must be in the state the step starts from, and is left in the state after
// it, so the next step can follow. After an error it may be half changed, with some batch members
// already replayed, and must not be used further.
core::Result<std::optional<annotation::HistoryCommand>> map_command_dropping_net_zero(
    annotation::AnnotationDocument& working, const annotation::HistoryCommand& command, annotation::Direction direction,
    std::uint64_t id_clock, std::uint64_t group_clock, std::uint64_t& counter, std::size_t depth) {
    BRIVANTA_TRY_VOID(count_command(counter, depth, "矢量文字映射探针计数溢出", "矢量文字映射探针节点或深度超出上限"));
    const auto* batch = std::get_if<annotation::BatchCommand>(&command.kind);
    if (batch == nullptr) {
        // A single command is kept as it is once its probe succeeds; only batches can be dropped
        // here.
        BRIVANTA_TRY_VOID(probe_history_step(working, command, direction, id_clock, group_clock));
        return std::optional{command};
    }
    const std::vector<annotation::DocumentEntry> entries = working.entries;
    const std::optional<annotation::LassoMask> mask = working.crop_mask;
    annotation::BatchCommand kept;
    const auto map = [&](const annotation::HistoryCommand& member) -> core::Result<void> {
        BRIVANTA_TRY(auto mapped, map_command_dropping_net_zero(working, member, direction, id_clock, group_clock, counter, depth + 1));
        if (mapped) kept.commands.push_back(std::move(*mapped));
        return {};
    };
    if (direction == annotation::Direction::forward) {
        for (const auto& member : batch->commands) BRIVANTA_TRY_VOID(map(member));
    } else {
        // A batch is undone from its last member to its first, so the kept members are gathered
        // backward and have to be turned round to regain their stored order.
        for (const auto& member : batch->commands | std::views::reverse) BRIVANTA_TRY_VOID(map(member));
        std::ranges::reverse(kept.commands);
    }
    // A batch of insert A and remove A ends where it began and is dropped whole. An outer batch
    // whose members were all dropped has changed nothing either, so no empty batch is kept.
    if (unchanged(working, entries, mask)) return std::optional<annotation::HistoryCommand>{};
    return std::optional{annotation::HistoryCommand{std::move(kept)}};
}

core::Result<annotation::DocumentHistoryState> normalize_snapshot_history(annotation::DocumentHistoryState state) {
    if (holds_long_clip(state)) return std::unexpected(refusal("当前持久化格式尚不支持长图剪辑历史"));
    // Only the success of the rebuild matters here; its document is discarded. Mapping thus starts
    // from a history that does rebuild.
    BRIVANTA_TRY_VOID(annotation::rebuild_document_from_history(state));
    // Only batches can drop out, so without one the mapping would return the same stacks.
    if (!has_top_level_batch(state)) return state;
    std::uint64_t counter = 0;
    BRIVANTA_TRY(auto undo, map_stack(state, state.undo_stack, annotation::Direction::backward, counter));
    BRIVANTA_TRY(auto redo, map_stack(state, state.redo_stack, annotation::Direction::forward, counter));
    state.undo_stack = std::move(undo);
    state.redo_stack = std::move(redo);
    // Mapping may have taken steps out, so the new stacks have to rebuild as well before they are
    // handed on.
    BRIVANTA_TRY_VOID(annotation::rebuild_document_from_history(state));
    return state;
}

core::Result<void> probe_snapshot_batches(const annotation::DocumentHistoryState& state) {
    if (!has_top_level_batch(state)) return {};
    std::uint64_t counter = 0;
    // Both stacks start from the current content, so each gets its own fresh `working`, while the
    // counter carries on from undo to redo. The stacks themselves are not rewritten.
    for (const auto& [stack, direction] : {std::pair{&state.undo_stack, annotation::Direction::backward},
                                           std::pair{&state.redo_stack, annotation::Direction::forward}}) {
        BRIVANTA_TRY(annotation::AnnotationDocument working, annotation::rebuild_document_from_history(content_of(state)));
        for (const auto& command : *stack | std::views::reverse) {
            BRIVANTA_TRY_VOID(probe_batch_net_effect(working, command, direction, state.id_clock, state.group_clock, counter, 0));
        }
    }
    return {};
}

core::Result<WireRasterDocument> vector_text_document_from_editor(const annotation::AnnotationEditor& editor,
                                                                  std::uint32_t width, std::uint32_t height) {
    const annotation::AnnotationDocument& document = editor.document;
    if (holds_long_clip(document_history_state(document))) return std::unexpected(refusal("当前持久化格式尚不支持长图剪辑，请先导出图片"));
    const auto& canvas = editor.canvas;
    // A shifted canvas or one of another size is refused, since the crop handed on below is fixed
    // at 0, 0, width, height.
    if (canvas.x != 0 || canvas.y != 0 || canvas.width != width || canvas.height != height || !annotation::editor_is_calm(editor))
        return std::unexpected(refusal("矢量文字贴图快照需要完整画布和已完成的草稿"));
    if (document.crop_mask) return std::unexpected(refusal("矢量文字文档需要完整画布且没有裁剪遮罩"));
    // The raw checks see the bounded history: a step too deep or too large, or one that changes
    // nothing, has gone by then instead of refusing the whole pin.
    BRIVANTA_TRY(auto kept, bounded_text_pin_history(document));
    std::uint64_t counter = 0;
    for (const auto* stack : {&kept.undo_stack, &kept.redo_stack}) {
        for (const auto& command : *stack) BRIVANTA_TRY_VOID(check_raw_vector_command(command, counter, 0));
    }
    BRIVANTA_TRY(auto normalized, normalize_snapshot_history(std::move(kept)));
    return stored_document_from_state(normalized, width, height, std::array<std::uint32_t, 4>{0, 0, width, height}, std::nullopt,
                                      "矢量文字当前文档超过保存容量");
}

core::Result<annotation::AnnotationDocument> restore_vector_text_document(const WireRasterDocument& document,
                                                                          const FontNameResolver& resolve_font) {
    BRIVANTA_TRY_VOID(check_vector_shape(document));
    BRIVANTA_TRY(auto live, restore_pin_raster_document_giving_way(document, resolve_font));
    BRIVANTA_TRY_VOID(probe_snapshot_batches(document_history_state(live)));
    return live;
}

core::Result<void> check_vector_text_document(const WireRasterDocument& document) {
    // The document is written out again to be measured, so the limit applies to that JSON and not
    // to the bytes it was read from. Exactly 524,288 bytes passes. Coming first, the test stops an
    // oversized document before a restore is tried.
    if (core::json::write_text(document).size() > kMaxVectorJson) return std::unexpected(refusal("矢量文字恢复文档超过512KiB"));
    // Each font name gets the same default family, so the outcome does not hang on which fonts can
    // be resolved.
    const FontNameResolver any_font = [](std::string_view) { return annotation::FontFamily{}; };
    BRIVANTA_TRY_VOID(restore_vector_text_document(document, any_font));
    return {};
}

}  // namespace brivanta::pin
