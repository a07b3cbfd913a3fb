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
    if (lowest == entries.end()) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(lowest - entries.begin()) + 1, entries.size());
}

bool editor_watermark_submit(AnnotationEditor& editor, const WatermarkInputIdentity& identity,
                             std::string_view text) {
    editor_resync_watermark_if_stale(editor);
    if (watermark_input_identity(editor.watermark) != identity) return false;
    const std::optional<ObjectId> target =
        editor_watermark_target_exists(editor) ? editor.watermark.layer : std::nullopt;
    const AnnotationObject* stored = target ? document_find_object(editor.document, *target) : nullptr;
    if ((stored != nullptr && stored->text == text) || (stored == nullptr && text_is_blank(text))) {
        editor_watermark_text_input(editor, identity, {}, false);
        return false;
    }
    AnnotationObject layer = editor_watermark_layer_object(editor);
    layer.text = std::string(text);
    if (stored != nullptr) {
        document_replace_objects(editor.document, {{*target, std::move(layer)}}, std::monostate{});
    } else {
        const ObjectId id = ++editor.document.id_clock;
        const std::size_t index = watermark_insertion_index(editor.document);
        document_execute_command(editor.document,
                                 {InsertCommand{DocumentEntry{std::nullopt, std::move(layer), {}, id}, index}});
        editor.watermark.layer = id;
    }
    editor.watermark.input_text.reset();
    editor.watermark_synced_stamp = editor.document.change_stamp;
    ++editor.change_counter;
    return true;
}

} // namespace brivanta::annotation
