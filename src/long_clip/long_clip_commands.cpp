/*
 * Turns clip edits into changes of an editor's document. The edit commands share one path: check
 * that no other edit is open, let a clip function work on a copy, then hand the result to
 * apply_long_clip_command, which records it in the history. The first clip is the exception:
 * init_document_long_clip assigns it directly, and only to an untouched document, so it must come
 * before the cut, keep, restore, edge and reset commands.
 */
#include "long_clip/long_clip_commands.hpp"

#include <utility>

#include "annotation/history.hpp"

namespace brivanta::long_clip {
namespace {

core::Error refusal(const std::string& zh) { return core::Error::bad_input(core::BilingualText::untranslated(zh)); }

// A clip edit in the middle of another edit would split that edit's undo step.
core::Result<void> require_idle(const annotation::AnnotationEditor& editor) {
    if (!annotation::editor_is_calm(editor) || editor.crop_rect)
        return refusal("请先完成或取消当前编辑，再调整长图剪辑");
    return {};
}

core::Result<void> require_canvas_size(const annotation::AnnotationEditor& editor, const LongClip& clip) {
    if (auto failure = annotation::validate_long_clip(clip)) return refusal(*failure);
    // A clip can be valid by itself and still describe another image, so its original size must
    // also equal the canvas size.
    if (clip.original_width != editor.canvas.width || clip.original_height != editor.canvas.height)
        return refusal("长图剪辑的原图尺寸与编辑画布不一致");
    return {};
}

// The shared frame of the edit commands: the model works on a copy, and a change goes through
// the history.
template <class Edit>
core::Result<bool> edit_clip(annotation::AnnotationEditor& editor, Edit&& edit) {
    BRIVANTA_TRY_VOID(require_idle(editor));
    if (!editor.document.long_clip) return refusal("当前文档没有长图剪辑");
    LongClip copy = *editor.document.long_clip;
    // A refusal from the edit returns here and takes only the copy with it; the document's clip
    // has not been touched yet.
    BRIVANTA_TRY(const bool changed, edit(copy));
    if (!changed) return false;
    return apply_long_clip_command(editor, std::move(copy));
}

}  // namespace

core::Result<bool> init_document_long_clip(annotation::AnnotationEditor& editor, LongClip clip) {
    BRIVANTA_TRY_VOID(require_idle(editor));
    BRIVANTA_TRY_VOID(require_canvas_size(editor, clip));
    const annotation::AnnotationDocument& d = editor.document;
    constexpr const char* kHasContent = "已有内容或历史的文档不能重新初始化长图剪辑";
    // Repeating the call with an equal clip answers false; a different clip is refused even if no
    // edit has followed the first.
    if (d.long_clip) {
        if (*d.long_clip == clip) return false;
        return refusal(kHasContent);
    }
    // Empty lists alone don't prove a fresh document, so the stamp and the revision must be zero
    // as well.
    if (!d.entries.empty() || d.crop_mask || !d.undo_stack.empty() || !d.redo_stack.empty() || d.change_stamp != 0 ||
        d.revision != 0)
        return refusal(kHasContent);
    editor.document.long_clip = std::move(clip);
    // The assignment above bypasses document_execute_command, so the stamp and the editor's
    // counter are advanced by hand.
    ++editor.document.change_stamp;
    ++editor.change_counter;
    return true;
}

core::Result<bool> apply_long_clip_command(annotation::AnnotationEditor& editor, std::optional<LongClip> clip) {
    BRIVANTA_TRY_VOID(require_idle(editor));
    if (clip) BRIVANTA_TRY_VOID(require_canvas_size(editor, *clip));
    if (auto failure = annotation::check_clip_command_keeps_source(editor.document.long_clip, clip)) return refusal(*failure);
    // Equal clips stop here; executing the command would add an undo step that changes nothing.
    if (editor.document.long_clip == clip) return false;
    // The command holds the clip from before the change and the one after it, which gives the
    // history both directions.
    annotation::document_execute_command(editor.document,
                                         {annotation::LongClipCommand{editor.document.long_clip, std::move(clip)}});
    ++editor.change_counter;
    return true;
}

core::Result<bool> cut_long_clip_band(annotation::AnnotationEditor& editor, std::uint32_t start, std::uint32_t end) {
    return edit_clip(editor, [&](LongClip& c) { return add_long_clip_cut(c, start, end); });
}

core::Result<bool> keep_long_clip_band(annotation::AnnotationEditor& editor, std::uint32_t start, std::uint32_t end) {
    return edit_clip(editor, [&](LongClip& c) { return keep_long_clip_range(c, start, end); });
}

core::Result<bool> restore_long_clip_cut_at(annotation::AnnotationEditor& editor, std::size_t index) {
    return edit_clip(editor, [&](LongClip& c) -> core::Result<bool> {
        auto cuts = c.cuts;
        // A missing index is no change here, whereas restore_long_clip_cut refuses it, so the list
        // is edited directly.
        if (!remove_clip_cut_at(cuts, index)) return false;
        return apply_long_clip_cuts(c, std::move(cuts), c.cross_start, c.cross_end);
    });
}

core::Result<bool> set_long_clip_edges(annotation::AnnotationEditor& editor, std::uint32_t keep_start, std::uint32_t keep_end,
                                       std::uint32_t cross_start, std::uint32_t cross_end) {
    return edit_clip(editor, [&](LongClip& c) { return set_long_clip_trims(c, keep_start, keep_end, cross_start, cross_end); });
}

core::Result<bool> reset_long_clip(annotation::AnnotationEditor& editor) {
    return edit_clip(editor, [](LongClip& c) {
        // The full cross range is the side at right angles to the scroll axis: the height for a
        // horizontal image.
        const std::uint32_t cross = c.horizontal ? c.original_height : c.original_width;
        return apply_long_clip_cuts(c, {}, 0, cross);
    });
}

}  // namespace brivanta::long_clip
