/*
 * Carries watermark text from the input into the document and its undo history. Typed text first
 * lives only in the editor's pending input; a submit turns it into a replacement of the targeted
 * layer or an inserted new one. Both routes compare the caller's identity with the current one
 * before they touch anything for it. A submit that commits moves the synced stamp up to the
 * document's change stamp, so its own edit does not count as an outside one.
 */
#include "annotation/editor/watermark_edit.hpp"

#include <algorithm>

#include "annotation/editor/render_list.hpp"
#include "annotation/history.hpp"

namespace brivanta::annotation {

void editor_resync_watermark_if_stale(AnnotationEditor& editor) {
    if (editor.watermark_synced_stamp == editor.document.change_stamp) return;
    editor_sync_watermark_state(editor, std::nullopt);
    ++editor.change_counter;
}

bool editor_watermark_target_exists(const AnnotationEditor& editor) {
    return editor.watermark.layer &&
           document_find_object(editor.document, *editor.watermark.layer) != nullptr;
}

bool editor_watermark_text_input(AnnotationEditor& editor, const WatermarkInputIdentity& identity,
                                 std::string_view text, bool store) {
    if (watermark_input_identity(editor.watermark) != identity) return false;
    const std::optional<std::string> before = editor.watermark.input_text;
    if (store) {
        editor.watermark.input_text = std::string(text);
    } else {
        editor.watermark.input_text.reset();
    }
    if (editor.watermark.input_text == before) return false;
    ++editor.change_counter;
    return true;
}

std::size_t watermark_insertion_index(const AnnotationDocument& document) {
    const auto& entries = document.entries;
    const auto lowest = std::find_if(entries.begin(), entries.end(), [](const DocumentEntry& e) {
        return e.object.tool == Tool::Spotlight;
    });
    // Entries [Rectangle, Spotlight, Text, Spotlight] give 2: the search stops at index 1 and the
    // new layer goes right after it.
    if (lowest == entries.end()) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(lowest - entries.begin()) + 1, entries.size());
}

namespace {

// The history key of a text commit into the targeted layer at `now`: the previous commit's key
// while it lies at most the merge window back, else a new one.
std::array<std::uint64_t, 4> watermark_merge_key(WatermarkEditState& state, ObjectId layer,
                                                 std::chrono::steady_clock::time_point now) {
    // The window runs from the last commit, not the first, so steady typing keeps one key for as
    // long as no gap exceeds it. A `now` before the last commit also starts a new key.
    const bool within = state.merge_key && state.last_commit && now >= *state.last_commit &&
                        now - *state.last_commit <= kWatermarkMergeWindow;
    if (!within) state.merge_key = std::array<std::uint64_t, 4>{state.instance, layer, ++state.merge_serial, 0};
    state.last_commit = now;
    return *state.merge_key;
}

} // namespace

bool editor_watermark_submit(AnnotationEditor& editor, const WatermarkInputIdentity& identity,
                             std::string_view text, std::chrono::steady_clock::time_point now) {
    // Must precede the identity check: if the document changed elsewhere, this renews the identity
    // and the caller's old one is then refused.
    editor_resync_watermark_if_stale(editor);
    if (watermark_input_identity(editor.watermark) != identity) return false;
    const std::optional<ObjectId> target =
        editor_watermark_target_exists(editor) ? editor.watermark.layer : std::nullopt;
    const AnnotationObject* stored = target ? document_find_object(editor.document, *target) : nullptr;
    if ((stored != nullptr && stored->text == text) || (stored == nullptr && text_is_blank(text))) {
        // Nothing is committed, yet the pending text is still dropped, so the input falls back to
        // having none.
        editor_watermark_text_input(editor, identity, {}, false);
        return false;
    }
    AnnotationObject layer = editor_watermark_layer_object(editor);
    layer.text = std::string(text);
    if (stored != nullptr) {
        const auto key = watermark_merge_key(editor.watermark, *target, now);
        // The document extends its newest step only while its own key still equals this one, so
        // another command in between starts a new step even inside the time window.
        document_replace_objects(editor.document, {{*target, std::move(layer)}}, key);
    } else {
        const ObjectId id = ++editor.document.id_clock;
        const std::size_t index = watermark_insertion_index(editor.document);
        document_execute_command(editor.document,
                                 {InsertCommand{DocumentEntry{std::nullopt, std::move(layer), {}, id}, index}});
        editor.watermark.layer = id;
        // The first change after creating a layer starts a step of its own.
        editor.watermark.merge_key.reset();
        editor.watermark.last_commit.reset();
    }
    editor.watermark.input_text.reset();
    editor.watermark_synced_stamp = editor.document.change_stamp;
    ++editor.change_counter;
    return true;
}

} // namespace brivanta::annotation
