/*
 * Turns the text layer's keys and command codes into copies, selection moves, marks and panel
 * actions. Keys either change the layer state directly or go through run_ocr_layer_command with a
 * code. Both entry points first close a stale result, which can remove the state that the rest
 * dereferences, so the order of those checks matters. A copy passes through three steps:
 * layer_copy_text chooses the text, copy_layer_text gives it to the host, and copy_outcome_text
 * words the status.
 */
#include "capture_view/recognition/ocr_layer_commands.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "annotation/object.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/recognition/capture_ocr_filter.hpp"
#include "capture_view/recognition/capture_ocr_find.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/capture_ocr_marks.hpp"
#include "capture_view/recognition/capture_ocr_result_click.hpp"
#include "capture_view/recognition/capture_ocr_sensitive.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/translation/capture_image_translate.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "ocr/readonly_navigation.hpp"
#include "ocr/recognition_layout.hpp"

namespace brivanta::capture_view {

namespace {

// A failure is worded as prefix, host message and suffix, put together separately for each
// language.
struct CopyTexts {
    core::BilingualText copied, nothing, failure_prefix, failure_suffix;
};

// Indexed by copy mode, so the rows must stay in the order of the first four OcrTextCommand
// values.
const std::array<CopyTexts, 4> kCopyTexts{{
    {{"已复制全文，可继续标记图片", "Full text copied; continue marking the image"},
     {"没有可复制的文字", "No text to copy"},
     {"全文复制失败：", "Full text copy failed: "},
     {"；识别结果已保留，可按 Ctrl+Shift+C 重试", "; press Ctrl+Shift+C to retry"}},
    {{"已按段落复制全文，可继续标记图片", "Full text copied as paragraphs; continue marking the image"},
     {"没有可复制的文字", "No text to copy"},
     {"全文复制失败：", "Full text copy failed: "},
     {"；识别结果已保留，可按 Ctrl+Shift+C 重试", "; press Ctrl+Shift+C to retry"}},
    {{"已复制选中文字，可继续标记图片", "Selected text copied; continue marking the image"},
     {"请先在原图上选中文字", "Select text on the image first"},
     {"选字复制失败：", "Selected text copy failed: "},
     {"；选区与标记已保留，可按 Ctrl+C 重试", "; press Ctrl+C to retry"}},
    {{"已按段落复制选中文字，原图选字与标记位置保持不变", "Selected text copied with joined lines; image positions preserved"},
     {"请先在原图上选中文字", "Select text on the image first"},
     {"段落复制失败：", "Paragraph copy failed: "},
     {"；选区与标记已保留，可按 Ctrl+Alt+C 重试", "; press Ctrl+Alt+C to retry"}},
}};

bool plain(const ui::Modifiers& m) { return !m.control && !m.alt && !m.shift && !m.platform && !m.function; }
// Shift is not tested, so a caller that cares must do so itself: Ctrl+Shift+A selects all just as
// Ctrl+A does, while the undo key rules Shift out.
bool control_only(const ui::Modifiers& m) { return m.control && !m.alt && !m.platform && !m.function; }

// The whole text, or the selection, through the copy layout's paragraph joining.
std::optional<std::string> layout_copy(const CaptureOcrState& state, std::uint64_t start, std::uint64_t end) {
    // start and end are byte offsets into the recognised text; the whole text is 0 to its size().
    auto copy = ocr::copy_text_for_ocr_range(state.shown.layout, start, end, true);
    if (!copy) return std::nullopt;
    return std::move(copy->text);
}

// A navigation key: a horizontal move (by grapheme or word, or to a line's or the text's ends) or a
// line up or down; Shift extends the selection.
struct Navigation {
    std::string key;  // "left", "right", "home", "end", "up", "down"
    bool extend = false;
    bool by_word = false;
};

// Left and right without Shift or Ctrl give none, so they stay free for the capture view, whereas
// plain Home and End do count. Up and down need Shift and no Ctrl. Ctrl+Shift+Right becomes
// {"right", true, true}, and Ctrl+Home becomes {"home", false, true}.
std::optional<Navigation> navigation_of(const ui::KeyDownEvent& key) {
    const auto& m = key.modifiers;
    if (m.alt || m.platform || m.function) return std::nullopt;
    const std::string& k = key.key;
    if (k == "left" || k == "right") {
        if (!m.shift && !m.control) return std::nullopt;
        return Navigation{k, m.shift, m.control};
    }
    if (k == "home" || k == "end") return Navigation{k, m.shift, m.control};
    if ((k == "up" || k == "down") && m.shift && !m.control) return Navigation{k, true, false};
    return std::nullopt;
}

// Needs shown.layer to be set, which the caller checks. Returns false without a keyboard selection
// or when the move changes nothing, as at the end of the text, so the caller can skip the redraw.
bool move_layer_caret(CaptureOcrState& state, const Navigation& move) {
    const auto& keyboard = state.selection.keyboard();
    if (!keyboard) return false;
    const auto& layer = *state.shown.layer;
    std::optional<ocr::TextLayerSelection> moved;
    if (move.key == "up" || move.key == "down") {
        moved = ocr::move_text_layer_focus(
            layer, *keyboard, move.key == "up" ? ocr::TextLayerStep::previous_line : ocr::TextLayerStep::next_line);
    } else {
        // The caret move takes an ordered range and a flag for which end the caret is on. Anchor 9
        // and focus 4 give low 4, high 9 and true, as the focus lies before the anchor.
        const auto low = std::min(keyboard->anchor, keyboard->focus), high = std::max(keyboard->anchor, keyboard->focus);
        if (const auto caret = ocr::move_readonly_caret(layer.text, low, high, keyboard->focus < keyboard->anchor,
                                                        move.key, move.extend, move.by_word)) {
            moved = ocr::TextLayerSelection{caret->anchor, caret->caret};
        }
    }
    if (!moved || *moved == *keyboard) return false;
    // The range is stored in order, while the second argument keeps the direction. Anchor 9 and
    // focus 3 are stored as {3, 9} with the focus still at 3, so the next Shift move goes on from
    // there.
    state.selection.move_to({std::min(moved->anchor, moved->focus), std::max(moved->anchor, moved->focus)}, *moved);
    state.selection.show_highlight();
    return true;
}

// H, U, W and D mark the selection: highlight, underline, wavy line, strikethrough.
std::optional<ocr::TextMarkKind> mark_key_kind(const ui::KeyDownEvent& key) {
    // Any modifier rules the key out, so Ctrl+H or Shift+D is not a mark.
    if (!plain(key.modifiers)) return std::nullopt;
    if (key.key == "h") return ocr::TextMarkKind::Highlight;
    if (key.key == "u") return ocr::TextMarkKind::Underline;
    if (key.key == "w") return ocr::TextMarkKind::Wave;
    if (key.key == "d") return ocr::TextMarkKind::Strike;
    return std::nullopt;
}

void select_all(CaptureOcrState& state) {
    if (state.shown.layer) set_layer_selection(state, {0, state.shown.layer->text.size()});
}

}  // namespace

// The first source that applies decides: the edited text, then the kept lines, then the recognised
// text. A blank edited text therefore gives none and does not fall back to what was recognised. A
// selection is never taken from the edited text. shown.result must be set, as it is dereferenced.
std::optional<std::string> layer_copy_text(const CaptureOcrState& state, std::uint8_t mode) {
    // The whole text, once edited in the full-text editor, is the edited one.
    if (const auto& edited = state.full_text.edited_text(); edited && mode < 2) {
        if (annotation::text_is_blank(*edited)) return std::nullopt;
        return edited;
    }
    // Lines the filter dropped are not copied.
    if (auto kept = kept_lines_text(state, mode >= 2)) {
        if (annotation::text_is_blank(*kept)) return std::nullopt;
        return kept;
    }
    std::optional<std::string> text;
    const std::string& whole = state.shown.result->text;
    switch (mode) {
    case 0: text = whole; break;
    case 1: text = layout_copy(state, 0, whole.size()); break;
    case 2:
        if (auto selected = selected_layer_text(state)) text = std::string(*selected);
        break;
    default:
        // The test comes first because range() is dereferenced on the same line.
        if (selected_layer_text(state)) text = layout_copy(state, state.selection.range()->start, state.selection.range()->end);
        break;
    }
    // A blank text counts as nothing to copy, so it does not overwrite the clipboard.
    if (!text || annotation::text_is_blank(*text)) return std::nullopt;
    return text;
}

OcrCopyOutcome copy_layer_text(CaptureView& view, std::uint8_t mode, CaptureHost& host) {
    if (!view.recognised.ocr()) return {};
    const auto text = layer_copy_text(*view.recognised.ocr(), mode);
    // The default outcome is NothingToCopy, which serves for a missing result as well as for a
    // missing text.
    if (!text) return {};
    if (auto copied = host.copy_text(*text); !copied) return {OcrCopyOutcomeKind::Failed, copied.error().message()};
    return {OcrCopyOutcomeKind::Copied, {}};
}

core::BilingualText copy_outcome_text(std::uint8_t mode, const OcrCopyOutcome& outcome) {
    // A mode past the table uses row 0, so at() is given a valid index: mode 7 gets the texts of
    // mode 0.
    const auto& texts = kCopyTexts.at(mode < kCopyTexts.size() ? mode : 0);
    switch (outcome.kind) {
    case OcrCopyOutcomeKind::Copied: return texts.copied;
    case OcrCopyOutcomeKind::NothingToCopy: return texts.nothing;
    case OcrCopyOutcomeKind::Failed: break;
    }
    return {texts.failure_prefix.zh + outcome.failure.zh + texts.failure_suffix.zh,
            texts.failure_prefix.en + outcome.failure.en + texts.failure_suffix.en};
}

// False means only that no copy succeeded: a refused command and a completed one that is not a
// copy both return it. Any open popup is closed before the command acts, since choosing a command
// ends the menu it came from.
bool run_ocr_layer_command(CaptureView& view, std::uint64_t code, CaptureHost& host) {
    close_stale_ocr_result(view);
    if (!ocr_layer_takes_input(view)) return false;
    end_ocr_overlay_drag(view);
    view.recognised.ocr()->panel.close_popups();
    // The low byte is the command and the higher bytes are its argument. Code 0x0204 is command 4,
    // ApplyMark, with mark kind byte 2.
    auto command = static_cast<std::uint8_t>(code & 0xFF);
    // A code past the last command copies the whole text, as code 0 does.
    if (command > static_cast<std::uint8_t>(OcrTextCommand::TranslateImage)) command = 0;
    bool copied = false;
    switch (static_cast<OcrTextCommand>(command)) {
    case OcrTextCommand::CopyLines:
    case OcrTextCommand::CopyParagraphs:
    case OcrTextCommand::CopySelection:
    case OcrTextCommand::CopySelectionParagraphs: {
        const auto outcome = copy_layer_text(view, command, host);
        set_status(view, copy_outcome_text(command, outcome));
        copied = outcome.kind == OcrCopyOutcomeKind::Copied;
        break;
    }
    case OcrTextCommand::ClosePanel:
        // Leaving the result ends what was started over it: a translation still running would
        // otherwise lay its text over a capture the user has gone back to.
        close_capture_ocr_result(view);
        if (cancel_image_translation(view))
            set_status(view, {"已取消图片翻译", "Image translation canceled"});
        else
            set_status(view, core::BilingualText::untranslated(""));
        break;
    case OcrTextCommand::CopyImage: copy_current_output(view, host); break;
    case OcrTextCommand::TranslateImage: start_capture_image_translation(view, host); break;
    case OcrTextCommand::Translate:
        // The panel changes to the translation only when the call reports success; otherwise it
        // stays on its present view.
        if (translate_capture_ocr_result(view, host)) view.recognised.ocr()->panel.set_view(OcrPanelView::Translation);
        break;
    case OcrTextCommand::ApplyMark:
        // Byte 1 is the mark kind.
        mark_capture_selection(view, ocr::text_mark_kind_from_byte(static_cast<std::uint8_t>((code >> 8) & 0xFF)));
        break;
    // The colour is the three bytes above the command: code 0x33669905 sets 0x336699, and anything
    // higher is masked off.
    case OcrTextCommand::ChooseMarkColor: view.recognised.ocr()->mark_colour = static_cast<std::uint32_t>((code >> 8) & 0xFFFFFF); break;
    case OcrTextCommand::EditFullText: (void)open_full_text_editor(view, host); break;
    }
    host.redraw();
    return copied;
}

// The order of the tests decides who gets a key: popup, review and find handlers, then navigation,
// then the input check, then held keys, and last the layer's own shortcuts. False leaves the key
// to the capture view.
bool handle_ocr_layer_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    close_stale_ocr_result(view);
    if (!view.recognised.ocr()) return false;
    // The candidate popup holding the keyboard, an open review, then the find bar and its query
    // field take their keys first.
    if (handle_local_candidate_key(view, key, host) || handle_sensitive_review_key(view, key, host) ||
        handle_capture_find_key(view, key, host))
        return true;
    // Looked up again because the handlers above work on the mutable view, and the code below
    // dereferences the result.
    if (!view.recognised.ocr()) return false;
    const auto& m = key.modifiers;
    const std::string& k = key.key;
    if (const auto move = navigation_of(key); move && view.recognised.ocr()->shown.layer) {
        // Navigation keys are the layer's whenever it is shown; they move only while it takes input.
        if (ocr_layer_takes_input(view) && !ocr_layer_dragging(view) && move_layer_caret(*view.recognised.ocr(), *move)) {
            // Reached only after a real move, so a key pressed at the end of the text leaves the
            // find state as it is.
            clear_capture_find_on_manual_selection(*view.recognised.ocr());
            host.redraw();
        }
        return true;
    }
    if (!ocr_layer_takes_input(view)) {
        end_ocr_overlay_drag(view);
        return false;
    }
    // Held keys act once.
    if (key.is_repeat) return k == "escape" || k == "enter" || k == "c" || k == "z" || k == "y";
    // Refers into view.recognised and must not be used once ClosePanel has run; the Escape branch
    // touches only the host after that.
    auto& state = *view.recognised.ocr();
    // Each press undoes one step. With a menu open and text selected, the first press closes the
    // menu, the second clears the selection and the third closes the result.
    if (k == "escape" && plain(m)) {
        if (state.panel.menu_open() || state.panel.filter_popup_open()) {
            state.panel.close_popups();
        } else if (selected_layer_text(state)) {
            clear_layer_selection(state);
        } else {
            run_ocr_layer_command(view, static_cast<std::uint8_t>(OcrTextCommand::ClosePanel), host);
        }
        host.redraw();
        return true;
    }
    // Without a selection the letter falls through and remains available to the capture view.
    if (const auto kind = mark_key_kind(key); kind && selected_layer_text(state)) {
        mark_capture_selection(view, *kind);
        host.redraw();
        return true;
    }
    // Consumed only if lines were really excluded; otherwise the key goes on, so the capture view
    // can use it. The undo below works the same way with Ctrl+Z.
    if ((k == "delete" || k == "backspace") && plain(m) && exclude_selected_ocr_lines(view)) {
        host.redraw();
        return true;
    }
    if (k == "z" && control_only(m) && !m.shift && undo_ocr_line_filter(view)) {
        host.redraw();
        return true;
    }
    if (k == "a" && control_only(m)) {
        select_all(state);
        host.redraw();
        return true;
    }
    if (k == "c" && m.control && !m.platform && !m.function) {
        // Ctrl+Alt+C runs command 3, Ctrl+Shift+C command 0 and Ctrl+C command 2. The comma
        // discards the command's result, so the key is consumed even when nothing was copied and
        // cannot set off another copy in the capture view. With both Alt and Shift held none
        // matches.
        if (m.alt && !m.shift) return run_ocr_layer_command(view, 3, host), true;
        if (m.shift && !m.alt) return run_ocr_layer_command(view, 0, host), true;
        if (!m.alt && !m.shift) return run_ocr_layer_command(view, 2, host), true;
    }
    // Enter copies the image and the other capture shortcuts stay the capture's.
    return false;
}

}  // namespace brivanta::capture_view
