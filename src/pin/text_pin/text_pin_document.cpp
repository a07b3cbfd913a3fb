/*
 * Turns the live canvas of a text pin into its stored document and back, and checks stored
 * documents. snapshot_text_pin_document picks the form: a canvas whose content and steps are text
 * alone becomes a plain document with history, and other canvases go to the mixed form that wraps
 * a whole vector document. Both forms shed history steps one at a time until their JSON fits, and
 * are refused when no step is left to give. On the way back, version 2 leads to the vector restore
 * and the other versions to the plain one, each after its own checks.
 */
#include "pin/text_pin/text_pin_document.hpp"

#include <algorithm>

#include "annotation/history_rebuild.hpp"
#include "annotation/model_error.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/style_wire.hpp"
#include "pin/text_pin/text_history_pruning.hpp"
#include "pin/text_pin/text_pin_history.hpp"
#include "pin/text_pin/vector_text_document.hpp"

namespace brivanta::pin {

// text_object_from_annotation reads points 0 and 1 without a further test, so the count of exactly
// two has to stay part of this condition.
bool is_text_pin_object(const annotation::AnnotationObject& object) {
    return object.tool == annotation::Tool::Text && object.points.size() == 2 && object.fill_geometry.is_stroke() &&
           !object.effect_regions;
}

// Copies the geometry, then fills the style in two passes, one for each key tuple, and the rich
// text when there is any.
core::Result<WireTextObject> text_object_from_annotation(const annotation::AnnotationObject& object) {
    if (!is_text_pin_object(object)) return annotation::model_refusal("纯文字历史包含非文字对象或复合效果");
    WireTextObject stored;
    stored.text = object.text;
    stored.start = {object.points[0].x, object.points[0].y};
    stored.end = {object.points[1].x, object.points[1].y};
    stored.rotation = object.rotation;
    store_pin_style(object.style, stored.style, kWireTextStyleKeys);
    WireTextStyleExtras extras;
    store_pin_style(object.style, extras, kTextStyleExtrasKeys);
    // Extras are set for every converted object, even when they equal the defaults; only documents
    // from elsewhere can lack them.
    stored.style.extras = std::move(extras);
    if (object.rich) stored.rich = rich_text_to_wire(*object.rich);
    // Runs on the finished value, the same check that annotation_from_text_object makes first, so
    // what is stored here gets past that step when read.
    BRIVANTA_TRY_VOID(check_wire_text_object(stored));
    return stored;
}

// Checks the stored values, builds the live object and then has the model validate the whole. The
// second check is needed because style defaults and resolved fonts enter only during the build.
core::Result<annotation::AnnotationObject> annotation_from_text_object(const WireTextObject& object,
                                                                      const FontNameResolver& resolve_font) {
    BRIVANTA_TRY_VOID(check_wire_text_object(object));
    // Starting from the defaults matters: rectangle_radii and effect_radius are in neither key
    // tuple, so they keep the values set here.
    annotation::AnnotationStyle style = annotation::default_annotation_style();
    restore_pin_style_into(style, object.style, kWireTextStyleKeys, resolve_font);
    // Absent extras leave the defaults.
    if (object.style.extras) restore_pin_style_into(style, *object.style.extras, kTextStyleExtrasKeys, resolve_font);
    annotation::AnnotationObject live;
    live.tool = annotation::Tool::Text;
    live.points = {{object.start.x, object.start.y}, {object.end.x, object.end.y}};
    live.style = style;
    live.text = object.text;
    live.rotation = object.rotation;
    if (object.rich) {
        BRIVANTA_TRY(auto rich, rich_text_from_wire(*object.rich, object.text, resolve_font));
        // The live object shares its rich text as an immutable value, so an edit has to replace
        // the pointer and not the text behind it.
        live.rich = std::make_shared<const annotation::RichText>(std::move(rich));
    }
    if (!annotation::annotation_is_valid(live)) return annotation::model_refusal("纯文字贴图的坐标、字体或样式无效");
    return live;
}

core::Result<WireTextDocument> plain_text_pin_document(std::span<const annotation::AnnotationObject> objects,
                                                       std::uint32_t width, std::uint32_t height) {
    WireTextDocument document;
    document.width = width;
    document.height = height;
    for (const auto& object : objects) {
        BRIVANTA_TRY(auto stored, text_object_from_annotation(object));
        document.objects.push_back(std::move(stored));
    }
    // The version is derived from the finished objects, so it has to be set after the loop and
    // before the check.
    document.version = expected_plain_text_version(document);
    BRIVANTA_TRY_VOID(check_plain_text_document(document));
    return document;
}

namespace {

// This is 512 KiB, 32 KiB above the limit for storing, so a mixed document accepted when stored is
// not close to refusal when read.
constexpr std::size_t kMaxMixedDocumentJson = 524'288;
// What a mixed pin may take when it is stored; up to the restore limit above it is still read.
constexpr std::size_t kMixedStoreJson = 491'520;
constexpr std::size_t kMaxPlainRestoreJson = 524'288;
// A plain document keeps its steps while it stays within 240 KiB; without any it may take 480.
constexpr std::size_t kPlainHistoryJson = 245'760;
constexpr std::size_t kPlainCurrentJson = 491'520;
constexpr std::size_t kSnapshotObjects = 64;
// Counts bytes of the strings, not characters, summed over the current objects.
constexpr std::uint64_t kSnapshotText = 65'536;

bool entry_is_text(const annotation::DocumentEntry& entry) { return is_text_pin_object(entry.object); }

// Looks into every object a command carries, since undo or redo can bring it back to the canvas.
// Batches recurse. The catch-all accepts what is left, commands that only regroup or reorder by
// id; a new command type that carries an object needs its own case, or it would pass as text.
bool command_is_plain_text(const annotation::HistoryCommand& command) {
    return std::visit(annotation::Overloaded{
                          [](const annotation::LongClipCommand&) { return false; },
                          [](const annotation::CropMaskCommand&) { return false; },
                          [](const annotation::InsertCommand& c) { return entry_is_text(c.entry); },
                          [](const annotation::RemoveCommand& c) { return entry_is_text(c.entry); },
                          [](const annotation::ReplaceCommand& c) {
                              // Undo restores the one side and redo the other, so both have to be
                              // text.
                              return is_text_pin_object(c.before) && is_text_pin_object(c.after);
                          },
                          [](const annotation::ClearCommand& c) { return std::ranges::all_of(c.entries, entry_is_text); },
                          [](const annotation::BatchCommand& c) { return std::ranges::all_of(c.commands, command_is_plain_text); },
                          [](const auto&) { return true; },
                      },
                      command.kind);
}

// Every font name is as good as another where only the shape of a document is checked.
annotation::FontFamily any_font(std::string_view) { return annotation::FontFamily{}; }

// The live state of a plain document, measured against the text budget of every state its
// history reaches.
core::Result<annotation::DocumentHistoryState> plain_history_state(const WireTextDocument& document,
                                                                   const FontNameResolver& resolve_font) {
    // The conversion limits the size of the stored history; the budget check after it looks at the
    // live states, so it needs the converted result.
    BRIVANTA_TRY(auto state, document_from_text_history(document, resolve_font));
    BRIVANTA_TRY_VOID(check_text_history_budget(state));
    return state;
}

core::Result<annotation::AnnotationDocument> restore_plain_document(const WireTextDocument& document,
                                                                    const FontNameResolver& resolve_font) {
    // The state is built and measured before the document's byte size is tested, so a document
    // that fails both reports the error from the state.
    BRIVANTA_TRY(auto state, plain_history_state(document, resolve_font));
    if (core::json::write_text(document).size() > kMaxPlainRestoreJson) return annotation::model_refusal("纯文字恢复文档超过512KiB");
    return rebuild_giving_way(std::move(state));
}

// A canvas that is stored as it stands: whole, and with nothing under way that the stored
// document would lose or freeze half done.
bool ready_canvas(const annotation::AnnotationEditor& editor, std::uint32_t width, std::uint32_t height) {
    // Canvas and capture area both have to equal this rectangle, so a canvas of the right size
    // that starts at (10, 0) is refused.
    const annotation::EditorRect whole{0, 0, width, height};
    return editor.canvas == whole && editor.area && *editor.area == whole && !editor.document.crop_mask &&
           std::holds_alternative<std::monostate>(editor.gesture) && !editor.crop_rect && !editor.lasso_result &&
           !editor.text_edit;
}

// Two objects with 40,000 bytes of text each make 80,000 and do not fit, though the object count
// is far below 64. Exactly 64 objects or 65,536 bytes still fit.
bool plain_content_fits(const annotation::AnnotationDocument& document) {
    std::uint64_t text = 0;
    for (const auto& entry : document.entries) text += entry.object.text.size();
    return document.entries.size() <= kSnapshotObjects && text <= kSnapshotText;
}

// Tests the wrapper around the vector document, not its content. The presence test comes first
// because the size comparison below dereferences mixed_document.
core::Result<void> check_mixed_shell(const WireTextDocument& document) {
    if (!document.mixed_document) return annotation::model_refusal("混合文字贴图缺少矢量文档");
    // A mixed document keeps all content in its vector document; objects or history beside it
    // would be a second account of the same canvas.
    if (document.version != 2 || !document.objects.empty() || document.history ||
        document.mixed_document->width != document.width || document.mixed_document->height != document.height ||
        core::json::write_text(document).size() > kMaxMixedDocumentJson) {
        return annotation::model_refusal("混合文字贴图版本、尺寸、重复载荷或字节容量无效");
    }
    return core::ok();
}

}  // namespace

bool is_plain_text_pin_document(const annotation::AnnotationDocument& document) {
    if (document.long_clip || document.crop_mask) return false;
    // A canvas with no content and no steps is not plain and takes the mixed way. An empty canvas
    // with steps, such as a text inserted and then removed, still counts as plain.
    if (document.entries.empty() && document.undo_stack.empty() && document.redo_stack.empty()) return false;
    return std::ranges::all_of(document.entries, entry_is_text) &&
           std::ranges::all_of(document.undo_stack, command_is_plain_text) &&
           std::ranges::all_of(document.redo_stack, command_is_plain_text);
}

// Works in two stages: keep_newest_history first finds a history that can be pruned and converted,
// then the loop trims the stored document until its states and its bytes fit.
core::Result<WireTextDocument> plain_text_pin_document_with_history(const annotation::AnnotationDocument& document,
                                                                    std::uint32_t width, std::uint32_t height) {
    WireTextDocument stored;
    stored.width = width;
    stored.height = height;
    for (const auto& entry : document.entries) {
        // The history refers to these objects by position, so they have to be pushed in the order
        // of the entries.
        BRIVANTA_TRY(auto object, text_object_from_annotation(entry.object));
        stored.objects.push_back(std::move(object));
    }
    // The stored history is the bounded one: old steps give way while its commands overrun the
    // limits of the mapping or of the stored form.
    std::optional<WireTextHistory> bounded;
    // The callback has to return a live state, so the stored form is handed out through `bounded`;
    // each successful conversion overwrites the one before.
    BRIVANTA_TRY_VOID(keep_newest_history(document, [&](annotation::DocumentHistoryState state) -> core::Result<annotation::DocumentHistoryState> {
        BRIVANTA_TRY(auto pruned, prune_history_stacks(std::move(state)));
        BRIVANTA_TRY(bounded, text_history_from_document(pruned));
        return pruned;
    }));
    stored.history = std::move(bounded);
    stored.version = expected_plain_text_version(stored);
    BRIVANTA_TRY_VOID(check_plain_text_document(stored));
    for (;;) {
        // Each turn converts and measures the document again, as dropping a step changes both the
        // states it reaches and its length.
        auto state = plain_history_state(stored, any_font);
        if (state) {
            const std::size_t length = core::json::write_text(stored).size();
            if (length <= kPlainHistoryJson) return stored;
            const auto& history = *stored.history;
            // A document of 300 KiB with steps is over 240 KiB and loses them one by one. If it is
            // still at 300 KiB when the last is gone, it is accepted here, being below 480 KiB.
            if (history.undo.empty() && history.redo.empty() && length <= kPlainCurrentJson) return stored;
        } else if (!is_text_history_budget_exceeded(state.error())) {
            return std::unexpected(std::move(state).error());
        }
        // Each turn that gets here removes one step or leaves, so the loop ends after at most one
        // turn more than there are steps.
        if (!trim_text_pin_document_step(stored)) return annotation::model_refusal("纯文字当前文档超过保存容量");
    }
}

// Chooses the form first and then tests the canvas, so the refusal text matches the form. The
// limit on objects and text applies to the plain form alone.
core::Result<WireTextDocument> snapshot_text_pin_document(const annotation::AnnotationEditor& editor,
                                                          std::uint32_t width, std::uint32_t height) {
    const auto& document = editor.document;
    // A long clip is never plain; the mixed form refuses it.
    if (!is_plain_text_pin_document(document)) {
        if (!ready_canvas(editor, width, height)) return annotation::model_refusal("矢量文字快照需要完整画布和已完成的草稿");
        return mixed_text_pin_document(editor, width, height);
    }
    if (!ready_canvas(editor, width, height) || !plain_content_fits(document)) {
        return annotation::model_refusal("纯文字贴图快照需要完整纯文字画布和已完成的草稿");
    }
    return plain_text_pin_document_with_history(document, width, height);
}

// The plain branch runs the full restore and drops the document, so keeping and restoring apply
// the same rules. The mixed branch checks the wrapper before it dereferences the vector document.
core::Result<void> check_stored_text_pin_document(const WireTextDocument& document) {
    if (document.version != 2) {
        // A plain document is kept only when it could be restored.
        BRIVANTA_TRY_VOID(restore_plain_document(document, any_font));
        return core::ok();
    }
    BRIVANTA_TRY_VOID(check_mixed_shell(document));
    return check_vector_text_document(*document.mixed_document);
}

// Fitting comes before the wrapper check, so the check sees the document as it will be stored,
// after its steps were trimmed.
core::Result<WireTextDocument> mixed_text_pin_document(const annotation::AnnotationEditor& editor, std::uint32_t width,
                                                       std::uint32_t height) {
    BRIVANTA_TRY(auto vector, vector_text_document_from_editor(editor, width, height));
    WireTextDocument document;
    document.version = 2;
    document.width = width;
    document.height = height;
    document.mixed_document = std::move(vector);
    BRIVANTA_TRY_VOID(fit_mixed_text_pin_document(document));
    BRIVANTA_TRY_VOID(check_mixed_shell(document));
    return document;
}

// Trims in place, so the caller's document has lost its steps even when this fails. Exactly
// 491,520 bytes pass without trimming.
core::Result<void> fit_mixed_text_pin_document(WireTextDocument& document) {
    while (core::json::write_text(document).size() > kMixedStoreJson) {
        if (!trim_text_pin_document_step(document)) return annotation::model_budget_error("混合文字贴图当前文档超过480KiB保存容量");
    }
    return core::ok();
}

core::Result<annotation::AnnotationDocument> restore_text_pin_document(const WireTextDocument& document,
                                                                      const FontNameResolver& resolve_font) {
    // Any other version goes the plain way, where check_plain_text_document has to accept it
    // first.
    if (document.version == 2) {
        BRIVANTA_TRY_VOID(check_mixed_shell(document));
        return restore_vector_text_document(*document.mixed_document, resolve_font);
    }
    return restore_plain_document(document, resolve_font);
}

}  // namespace brivanta::pin
