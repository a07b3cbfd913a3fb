/*
 * Carries out the text actions of a pin: selecting recognised text with the pointer or the keys,
 * copying it as characters, paragraphs or a table, and marking it. Action codes enter through
 * run_pin_text_action, keys through pin_text_key, and the pointer through the press, drag and
 * release functions; they share the range, the keyboard selection and the drag held in
 * view.ocr().text(). Results are looked up by the signature of the pin's present content, and
 * where none is found some actions start a recognition instead. Clipboard writes run in the
 * background and report back to the pin if it still exists.
 */
#include "pin_window/pin_text_actions.hpp"

#include <algorithm>
#include <functional>

#include "clipboard/clipboard_write.hpp"
#include "ocr/find/find_match_quads.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/readonly_navigation.hpp"
#include "ocr/table/export.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_text_marks.hpp"
#include "pin_window/pin_view.hpp"
#include "pin_window/pin_view_utility.hpp"

namespace brivanta::pin_window {

namespace {

const core::BilingualText kFinishEdit{"请先结束当前输入或编辑", "Finish the current input or edit"};
const core::BilingualText kSelectFirst{"请先选中文字", "Select text first"};

// Writes the items on the background pool (the clipboard owner may take a moment to answer) and
// hands the outcome to `done` while the pin lives.
void write_pin_items(PinView& view, std::vector<platform::ClipboardItem> items,
                     std::function<void(PinView&, const core::Result<void>&)> done) {
    const clipboard::ClipboardKeeper keeper = view.context().clipboard;
    // Only a weak pointer goes with the task, so a pending write does not keep the pin alive; the
    // write itself needs just the items and the keeper.
    std::weak_ptr<PinView> weak = view.weak_from_this();
    view.app()
        .background()
        .spawn<core::Result<void>>(
            [items = std::move(items), keeper]() mutable { return clipboard::write_clipboard_items(std::move(items), keeper); },
            [weak, done = std::move(done)](core::Result<void> written) {
                if (auto live = weak.lock()) done(*live, written);
            })
        .detach();
}

// Shows `done` or the failure of the write.
void write_pin_clipboard(PinView& view, std::vector<platform::ClipboardItem> items, core::BilingualText done,
                         bool text_copy) {
    write_pin_items(view, std::move(items), [done = std::move(done), text_copy](PinView& live, const core::Result<void>& written) {
        if (written) {
            live.show_status(done);
        } else if (text_copy) {
            // A failed text copy also tells the user that the recognised text is kept; for other
            // data, such as a table, the bare error is shown.
            const auto error = written.error().message();
            live.show_status({"文字复制失败：" + error.zh + "；识别结果已保留，可重试",
                              "Text copy failed: " + error.en + "; recognized text kept, retry available"});
        } else {
            live.show_status(written.error().message());
        }
    });
}

// The result that belongs to the content shown now, or null. The signature is computed afresh at
// each call, so callers ask again rather than hold on to the pointer, which stays owned by the
// view's OCR state.
const PinOcrResult* current_result(const PinView& view) {
    return view.ocr().current_result(pin_ocr_content_signature(view));
}

// The current table text: a table recognition's result for this content whose cache was built
// for the same signature, generation and text.
const PinTableCache* current_table(const PinView& view) {
    const PinOcrResult* installed = current_result(view);
    const auto& cache = view.ocr().result().table();
    // These tests come first because the comparisons below dereference the result, its layer and
    // the cache.
    if (!installed || installed->source != PinOcrSource::local_text || !installed->layer || !cache) return nullptr;
    // The signature alone is not enough: a second recognition of the same content may read other
    // text, so the generation and the text itself must agree too.
    if (installed->layer->text != installed->result->text || cache->generation != view.ocr().generation() ||
        cache->text != installed->result->text || !same_pin_ocr_signature(cache->signature, installed->signature)) {
        return nullptr;
    }
    return &*cache;
}

void copy_selection(PinView& view) {
    auto text = view.ocr().selected_text();
    if (!text) {
        view.show_status(kSelectFirst);
        return;
    }
    if (auto ready = check_pin_text_actions_ready(view); !ready) {
        view.show_status(ready.error().message());
        return;
    }
    // Exact, so a selection made of spaces alone is copied as it stands.
    copy_pin_text(view, std::move(*text), true);
}

void copy_all_text(PinView& view, ui::Window& window) {
    if (auto text = current_pin_recognized_text(view)) {
        // Text that is at hand is still refused while the pin is busy; the user gets the reason
        // and no recognition is started.
        if (auto ready = check_pin_text_actions_ready(view); !ready) {
            view.show_status(ready.error().message());
            return;
        }
        copy_pin_text(view, std::move(*text), false);
        return;
    }
    // Nothing current: recognise first, the completion copies.
    start_pin_recognition(view, window, false, true, false);
}

void copy_paragraphs(PinView& view) {
    // A drawing or a gesture gets its own message. Jobs, picking and a text drag are caught by the
    // busy test below and answered with the request to select text.
    if (view.mode().is<PinDrawing>() || view.mode().gesture()) {
        view.show_status(kFinishEdit);
        return;
    }
    const PinOcrResult* installed = current_result(view);
    const auto& cache = view.ocr().result().paragraphs();
    if (!installed || installed->source != PinOcrSource::local_text || !view.ocr().text().on() || pin_is_busy(view) ||
        !installed->layer || installed->layer->text != installed->result->text || !view.ocr().text().range()) {
        view.show_status(kSelectFirst);
        return;
    }
    // The selected offsets count in the recognised text, so a paragraph layout built from another
    // text or generation would be cut at the wrong places.
    if (!cache || cache->generation != view.ocr().generation() || cache->text != installed->result->text ||
        !same_pin_ocr_signature(cache->signature, installed->signature)) {
        view.show_status(core::BilingualText::untranslated("段落复制须选择当前 OCR 结果的原文字素范围"));
        return;
    }
    auto copied = ocr::copy_text_for_ocr_range(cache->layout, view.ocr().text().range()->start, view.ocr().text().range()->end, true);
    if (!copied) {
        view.show_status(copied.error().message());
        return;
    }
    copy_pin_text(view, std::move(copied->text), true);
}

void copy_table_action(PinView& view, ui::Window& window) {
    if (!can_offer_pin_table(view)) {
        view.show_status({"没有识别出完整表格，或仍在输入", "No complete table, or input is in progress"});
        return;
    }
    // A table already built for this content is copied at once and needs no new recognition.
    if (current_table(view)) {
        copy_pin_table(view);
        return;
    }
    // Differs from the call in copy_all_text only in the last argument.
    start_pin_recognition(view, window, false, true, true);
}

void toggle_text_selection(PinView& view, ui::Window& window) {
    // Annotation mode and colour picking are ended before anything else, because pin_text_press
    // refuses to start a selection while either is on.
    leave_pin_annotation_toolbar(view, window);
    end_pin_colour_pick(view);
    // A result of this content flips the layer on or off; without one, recognising comes first.
    if (current_result(view)) {
        view.ocr().text().set_on(!view.ocr().text().on());
        if (view.ocr().text().on()) {
            view.show_status(pin_text_selection_hint());
        }
        // The layer can be flipped in the middle of a drag, so the drag is ended here and the
        // pointer capture given back with it.
        if (view.ocr().text().end_drag()) window.release_pointer();
        return;
    }
    start_pin_recognition(view, window, false, false, false);
}

using KeyboardMove =
    std::function<std::optional<ocr::TextLayerSelection>(const ocr::OcrTextLayer&, const ocr::TextLayerSelection&)>;

// Moves the keyboard end of the selection when the keyboard may select now.
bool move_pin_keyboard_selection(PinView& view, ui::Window& window, const KeyboardMove& move) {
    auto& ocr = view.ocr();
    // False leaves the key to others. A range must exist already: the keyboard changes a selection
    // but does not begin one.
    if (!pin_keyboard_may_select(view, window) || !ocr.text().range()) return false;
    const ocr::OcrTextLayer& layer = *ocr.result().installed()->layer;
    if (!checked_text_selection_range(layer, *ocr.text().range())) return false;
    // A keyboard selection starts from the selection made with the pointer, focus at its end.
    const ocr::TextLayerSelection keys =
        ocr.text().keyboard() && std::min(ocr.text().keyboard()->anchor, ocr.text().keyboard()->focus) == ocr.text().range()->start &&
                std::max(ocr.text().keyboard()->anchor, ocr.text().keyboard()->focus) == ocr.text().range()->end
            ? *ocr.text().keyboard()
            : ocr::TextLayerSelection{ocr.text().range()->start, ocr.text().range()->end};
    // With a range of 3 to 8, a stored keyboard selection of anchor 8 and focus 3 matches, and the
    // focus moves on from 3. One that does not span exactly 3 to 8 is dropped for anchor 3 and
    // focus 8.
    const auto moved = move(layer, keys);
    // Still true: the key belonged to the selection even though there was nowhere to move, so it
    // must not go on to another handler.
    if (!moved) return true;
    // The range is kept in ascending order for copying and marking, while the keyboard selection
    // keeps its direction, which the next key needs to know which end moves.
    ocr.text().set_range(ocr::TextLayerRange{std::min(moved->anchor, moved->focus), std::max(moved->anchor, moved->focus)});
    ocr.text().set_keyboard(*moved);
    ocr.text().show_tools(ocr.has_text_selection());
    window.refresh();
    return true;
}

bool extend_pin_keyboard_selection(PinView& view, ui::Window& window, ocr::TextLayerStep step) {
    return move_pin_keyboard_selection(view, window, [step](const ocr::OcrTextLayer& layer, const ocr::TextLayerSelection& keys) {
        return ocr::move_text_layer_focus(layer, keys, step);
    });
}

// Ctrl with Left or Right moves by word, with Home or End to the text's ends, as in the capture
// window; Shift extends.
bool move_pin_caret_by_word(PinView& view, ui::Window& window, std::string_view key, bool extend) {
    // The lambda holds only a view of the key's name, which is enough because the move runs before
    // this function returns.
    return move_pin_keyboard_selection(
        view, window, [key, extend](const ocr::OcrTextLayer& layer, const ocr::TextLayerSelection& keys) {
            const auto low = std::min(keys.anchor, keys.focus);
            const auto high = std::max(keys.anchor, keys.focus);
            // The caret function takes an ordered range and a flag for a focus at the low end:
            // anchor 8 and focus 3 go in as 3, 8 and true.
            const auto caret = ocr::move_readonly_caret(layer.text, low, high, keys.focus < keys.anchor, key, extend, true);
            return caret ? std::optional(ocr::TextLayerSelection{caret->anchor, caret->caret}) : std::nullopt;
        });
}

// Home and End mean the ends of the line here. Other keys give no step, and pin_text_key goes on
// with its remaining tests.
std::optional<ocr::TextLayerStep> step_of_key(std::string_view key) {
    if (key == "left") return ocr::TextLayerStep::previous_char;
    if (key == "right") return ocr::TextLayerStep::next_char;
    if (key == "up") return ocr::TextLayerStep::previous_line;
    if (key == "down") return ocr::TextLayerStep::next_line;
    if (key == "home") return ocr::TextLayerStep::line_start;
    if (key == "end") return ocr::TextLayerStep::line_end;
    return std::nullopt;
}

// The layer in which text can be selected now, or null when selection is off, no result fits the
// content, or the result has no layer. A layer returned here implies that current_result is not
// null, which mark_selection relies on.
const ocr::OcrTextLayer* selectable_layer(const PinView& view) {
    const PinOcrResult* installed = current_result(view);
    if (!view.ocr().text().on() || !installed || !installed->layer) return nullptr;
    return installed->layer.get();
}

std::optional<std::uint64_t> position_under(const PinView& view, const ui::Window& window, const ocr::OcrTextLayer& layer,
                                            ui::Point at) {
    const ImagePoint point = pin_view_point_to_image(view, at, window);
    return text_position_at(layer, point.x, point.y);
}

// Marks the selected recognised text with kind 0 highlight, 1 underline, 2 wave or 3 strike.
void mark_selection(PinView& view, ui::Window& window, std::uint8_t kind) {
    const ocr::OcrTextLayer* layer = selectable_layer(view);
    const auto& selection = view.ocr().text().range();
    // The order matters: the source is read from current_result only after the layer is known to
    // exist. A caret without extent, such as 5 to 5, has nothing to mark and is refused.
    if (kind > 3 || !layer || !selection || selection->start >= selection->end ||
        current_result(view)->source != PinOcrSource::local_text) {
        view.show_status(kSelectFirst);
        return;
    }
    // The lock stops marking but not copying: the readiness check does not look at it, so it is
    // tested here.
    if (auto ready = check_pin_text_actions_ready(view); !ready || view.flags().locked()) {
        view.show_status(ready ? core::BilingualText{"已锁定交互；按 L 解锁", "Interaction locked; press L to unlock"} : ready.error().message());
        return;
    }
    // The selection is handed on as a single find match, so the mark gets its shape from the code
    // that outlines search matches, bounded by the frame's pixels. A refusal is therefore shown
    // with the find texts.
    const ocr::FindMatch match{selection->start, selection->end};
    const auto& frame = *view.current_frame();
    const ocr::FindBounds bounds{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
    const auto quads = ocr::find_match_quads(*layer, std::span(&match, 1), bounds, ocr::kMarkAllGraphemeBudget);
    if (!quads) {
        view.show_status(ocr::find_refusal_text(static_cast<std::uint8_t>(quads.error())));
        return;
    }
    if (const auto error = apply_pin_text_marks(view, window, ocr::text_mark_kind_from_byte(kind), *quads)) {
        view.show_status(*error);
    }
}

} // namespace

// True promises an installed result with a layer, which move_pin_keyboard_selection dereferences
// without a further test. A running pointer drag makes it false through pin_is_busy, so keys and
// pointer do not change the range at the same time.
bool pin_keyboard_may_select(const PinView& view, const ui::Window& window) {
    const PinOcrResult* installed = current_result(view);
    // Recognised text and a text pin's own text select alike; a QR code's text has no layer.
    return installed && installed->source != PinOcrSource::qr && installed->layer &&
           view.ocr().text().on() && window.is_active() && !pin_is_busy(view) &&
           !(view.chrome() && view.chrome()->menu_shown());
}

core::BilingualText pin_text_selection_hint() {
    return {"拖选文字，Ctrl+C 复制；Esc 退出选字（菜单、输入优先）",
            "Drag to select, Ctrl+C copies; Esc exits selection (menus/input first)"};
}

// The wider of the two busy tests: an unfinished text drag counts here but not in
// check_pin_text_actions_ready. Use this one for what must wait until the drag is over, such as a
// new press or a keyboard move.
bool pin_is_busy(const PinView& view) {
    return view.jobs().any() || view.mode().picking() || view.mode().gesture() || view.mode().is<PinDrawing>() ||
           view.ocr().text().drag_anchor().has_value();
}

core::Result<void> check_pin_text_actions_ready(const PinView& view) {
    // The text drag is the selection being copied: it does not hold a copy back.
    const bool busy =
        view.jobs().any() || view.mode().picking() || view.mode().gesture() || view.mode().is<PinDrawing>();
    // The error carries the text that the copy functions put on the status bubble.
    if (busy) return core::Error::busy(kFinishEdit);
    return core::ok();
}

void copy_pin_text(PinView& view, std::string text, bool exact) {
    // Exact copies refuse only an empty text; the others also treat white space as nothing. A
    // single space is copied from a selection but refused for the whole text.
    const bool empty = exact ? text.empty() : (text.empty() || ocr::is_white_space(text));
    if (empty) {
        view.show_status({"没有可复制的文字", "No text to copy"});
        return;
    }
    // Building the items can fail before any background task exists, so that failure is reported
    // here in the same words as a failed write.
    auto items = clipboard::text_items(text);
    if (!items) {
        const auto error = items.error().message();
        view.show_status({"文字复制失败：" + error.zh + "；识别结果已保留，可重试",
                          "Text copy failed: " + error.en + "; recognized text kept, retry available"});
        return;
    }
    write_pin_clipboard(view, std::move(*items), {"文字已复制", "Text copied"}, true);
}

// `done` may run before this returns, when the items cannot be built, or later from the
// completion; it does not run at all if the pin has gone by then. Callers must cope with all
// three.
void write_pin_text(PinView& view, std::string text, std::function<void(PinView&, const core::Result<void>&)> done) {
    auto items = clipboard::text_items(text);
    if (!items) {
        done(view, std::unexpected(items.error()));
        return;
    }
    write_pin_items(view, std::move(*items), std::move(done));
}

void copy_pin_table(PinView& view) {
    if (auto ready = check_pin_text_actions_ready(view); !ready) {
        view.show_status(ready.error().message());
        return;
    }
    // The readiness check lets a text drag pass for the sake of copying the selection. A table
    // copy does not use the selection, so a drag holding the pointer is refused here.
    if (view.ocr().text().drag_capture()) {
        view.show_status(kFinishEdit);
        return;
    }
    const PinTableCache* table = current_table(view);
    if (!table || !table->table_text) {
        view.show_status({"未找到可靠表格，已显示文字", "No reliable table; text shown"});
        return;
    }
    // With a grid the clipboard gets the table as HTML beside the plain text; if no HTML can be
    // made, the plain text goes alone. Without a grid the text takes the ordinary path and is
    // announced as text.
    if (table->grid) {
        const auto html = ocr::table_to_html_fragment(*table->grid);
        auto items = clipboard::text_items(*table->table_text, html ? std::optional<std::string_view>(*html) : std::nullopt);
        if (!items) {
            view.show_status(items.error().message());
            return;
        }
        write_pin_clipboard(view, std::move(*items), {"表格已复制", "Table copied"}, false);
        return;
    }
    copy_pin_text(view, *table->table_text, false);
}

bool can_offer_pin_table(const PinView& view) {
    if (pin_is_busy(view)) return false;
    if (current_table(view)) return true;
    const PinAnnotationLayer* layer = view.annotations().layer();
    const bool drawn = layer && pin_annotation_layer_has_content(*layer);
    // Without a built table a recognition has to run, which needs a frame. Drawn annotations that
    // are hidden rule the offer out; an empty annotation layer does not, whether shown or hidden.
    return view.current_frame() && (view.annotations().shown() || !drawn);
}

bool pin_can_join_lines(const PinView& view) {
    const PinOcrResult* installed = current_result(view);
    // The range must have an extent: 5 to 5 is only a caret.
    return installed && installed->source == PinOcrSource::local_text && view.ocr().text().on() &&
           view.ocr().text().range() && view.ocr().text().range()->start < view.ocr().text().range()->end;
}

std::optional<std::string> current_pin_recognized_text(const PinView& view) {
    const PinOcrResult* installed = current_result(view);
    if (!installed) return std::nullopt;
    // The layer's text comes first because it is the one selection offsets refer to; a result
    // without a layer, such as a QR code, gives its own text.
    return installed->layer ? installed->layer->text : installed->result->text;
}

void leave_pin_annotation_toolbar(PinView& view, ui::Window& window) {
    // What the chrome and the mode switch return is discarded, so the flags are cleared and the
    // window refreshed whatever they answer.
    if (view.annotations().toolbar_shown() && view.chrome()) (void)view.chrome()->set_toolbar_shown(false);
    view.annotations().set_toolbar_shown(false);
    if (view.annotations().mode_on()) (void)view.set_annotation_mode(false);
    window.refresh();
}

// Drops the selection along with the drag, so it also serves Esc and the clear action. Call it
// when the range must go; pin_text_release ends a drag that keeps its range. It asks for no
// refresh itself.
void end_pin_text_drag(PinView& view, ui::Window& window) {
    auto& ocr = view.ocr();
    ocr.text().set_range(std::nullopt);
    ocr.text().set_keyboard(std::nullopt);
    ocr.text().show_tools(false);
    if (ocr.text().end_drag()) window.release_pointer();
}

bool run_pin_text_action(PinView& view, PinAction action, ui::Window& window) {
    const auto code = action.code();
    // False means that the action is not a text action or not applicable, and the caller may try
    // elsewhere.
    if (!code) return false;
    switch (*code) {
    case PinCode::Copy:
        // Copy with no selection, or while picking, is handed back to the caller, whereas
        // CopySelectedText is taken in either case and answers with a status.
        if (view.mode().picking() || !view.ocr().has_text_selection()) return false;
        copy_selection(view);
        return true;
    case PinCode::ToggleTextSelection: toggle_text_selection(view, window); return true;
    case PinCode::RecognizeText: start_pin_recognition(view, window, false, false, false); return true;
    case PinCode::ScanQr: start_pin_recognition(view, window, true, false, false); return true;
    case PinCode::CopyText: copy_all_text(view, window); return true;
    case PinCode::CopySelectedText: copy_selection(view); return true;
    case PinCode::CopyParagraphText: copy_paragraphs(view); return true;
    case PinCode::CopyTable: copy_table_action(view, window); return true;
    case PinCode::SetMarkColor:
        view.ocr().panels().choose_mark_colour(action.colour());
        view.show_status({"已选颜色；点击标记按钮应用", "Color selected; click a mark button to apply"});
        return true;
    // The small value carries the mark kind; mark_selection refuses one above 3.
    case PinCode::ApplyMark: mark_selection(view, window, action.small()); return true;
    case PinCode::ClearTextSelection: end_pin_text_drag(view, window); return true;
    default: return false;
    }
}

bool pin_text_key(PinView& view, ui::Window& window, const ui::KeyDownEvent& key) {
    const auto& m = key.modifiers;
    // Tested before the selection switch, so that with selection off the user still gets an answer
    // from copy_paragraphs. Repeats of a held key are swallowed without copying again.
    if (m.control && m.alt && !m.shift && !m.platform && key.key == "c") {
        if (!key.is_repeat) run_pin_text_action(view, PinAction::of(PinCode::CopyParagraphText), window);
        return true;
    }
    // From here on the keys belong to text selection; while it is off they are left to the pin.
    if (!view.ocr().text().on()) return false;
    if (key.key == "escape" && !m.control && !m.alt && !m.shift && !m.platform) {
        // Esc leaves text selection before it closes the pin.
        view.ocr().text().set_on(false);
        end_pin_text_drag(view, window);
        window.refresh();
        return true;
    }
    if (m.control && !m.alt && !m.platform && key.key == "a" && !m.shift) {
        const ocr::OcrTextLayer* layer = selectable_layer(view);
        if (!layer) return false;
        view.ocr().text().set_range(ocr::TextLayerRange{0, layer->text.size()});
        // The focus lies at the end of the text, so a following Shift+Left shortens the selection
        // from there. For a text of size 12 both selections span 0 to 12.
        view.ocr().text().set_keyboard(ocr::TextLayerSelection{0, layer->text.size()});
        view.ocr().text().show_tools(view.ocr().has_text_selection());
        window.refresh();
        return true;
    }
    if (m.control && !m.alt && !m.platform && key.key == "c") {
        if (m.shift) {
            run_pin_text_action(view, PinAction::of(PinCode::CopyText), window);
        } else if (view.ocr().has_text_selection()) {
            run_pin_text_action(view, PinAction::of(PinCode::Copy), window);
        }
        // Taken even when nothing is selected, so that Ctrl+C does not fall through to another
        // copy while selection is on.
        return true;
    }
    if (m.shift && !m.control && !m.alt && !m.platform) {
        if (const auto step = step_of_key(key.key)) return extend_pin_keyboard_selection(view, window, *step);
    }
    const bool word_key = key.key == "left" || key.key == "right" || key.key == "home" || key.key == "end";
    // Ctrl+Shift arrives here as an extending move, since the test above wants Shift alone. Ctrl
    // with Up or Down is left unhandled.
    if (m.control && !m.alt && !m.platform && word_key) return move_pin_caret_by_word(view, window, key.key, m.shift);
    return false;
}

bool pin_text_press(PinView& view, ui::Window& window, ui::Point at) {
    const ocr::OcrTextLayer* layer = selectable_layer(view);
    // False lets the press act on the pin instead. Hidden annotations and the lock refuse a
    // selection just as annotation mode does.
    if (!layer || view.flags().locked() || view.annotations().mode_on() || !view.annotations().shown() || pin_is_busy(view)) return false;
    const ImagePoint point = pin_view_point_to_image(view, at, window);
    // Off the text the press moves the pin as before.
    if (!text_layer_hit_test(*layer, point.x, point.y)) return false;
    const auto position = text_position_at(*layer, point.x, point.y);
    if (!position) return false;
    // Revoked only once the press is sure to start a selection, so a press beside the text leaves
    // the find alone.
    revoke_pin_find_for_image_selection(view);
    auto& ocr = view.ocr();
    // The range starts without extent at the pressed position, and the old keyboard selection is
    // dropped so that its direction cannot carry over.
    ocr.text().set_range(ocr::TextLayerRange{*position, *position});
    ocr.text().set_keyboard(std::nullopt);
    ocr.text().show_tools(false);
    // The capture keeps moves coming when the pointer leaves the pin. Each place here that calls
    // end_drag gives it back.
    window.capture_pointer(std::string(PinView::kRootId));
    ocr.text().start_drag(*position);
    window.refresh();
    return true;
}

bool update_pin_text_drag(PinView& view, ui::Window& window, ui::Point at) {
    // The content may have changed during the drag, so this check comes before the layer is looked
    // up. If no layer is left, the drag ends and its selection goes, since its offsets no longer
    // refer to anything.
    check_pin_recognition_current(view);
    auto& ocr = view.ocr();
    if (!ocr.text().drag_anchor()) return false;
    const ocr::OcrTextLayer* layer = selectable_layer(view);
    if (!layer) {
        end_pin_text_drag(view, window);
        return true;
    }
    if (const auto focus = position_under(view, window, *layer, at)) {
        // Dragging backwards from 10 to 4 gives the range 4 to 10 with anchor 10 and focus 4. A
        // point without a text position keeps the last range.
        ocr.text().set_range(ocr::TextLayerRange{std::min(*ocr.text().drag_anchor(), *focus), std::max(*ocr.text().drag_anchor(), *focus)});
        ocr.text().set_keyboard(ocr::TextLayerSelection{*ocr.text().drag_anchor(), *focus});
    }
    window.refresh();
    return true;
}

bool pin_text_hover(PinView& view, ui::Window& window, ui::Point at) {
    const ocr::OcrTextLayer* layer = view.annotations().mode_on() || view.mode().picking() ? nullptr : selectable_layer(view);
    bool on_text = false;
    if (layer) {
        const ImagePoint point = pin_view_point_to_image(view, at, window);
        on_text = text_layer_hit_test(*layer, point.x, point.y);
    }
    // A false answer ends here without a refresh, so the window is not redrawn for each pointer
    // move.
    if (!view.ocr().text().set_pointer_on_text(on_text)) return false;
    window.refresh();
    return true;
}

bool pin_text_release(PinView& view, ui::Window& window, ui::Point at) {
    if (!view.ocr().text().drag_anchor()) return false;
    // The release point counts as a last move. This call may itself end the drag and clear the
    // range, so the range is tested again below.
    update_pin_text_drag(view, window, at);
    auto& ocr = view.ocr();
    if (ocr.text().end_drag()) window.release_pointer();
    // A click without movement leaves, say, 7 to 7, which is dropped so that it selects nothing.
    // This must precede the next line, which shows the tools according to what is still selected.
    if (ocr.text().range() && ocr.text().range()->start == ocr.text().range()->end) ocr.text().set_range(std::nullopt);
    ocr.text().show_tools(ocr.has_text_selection());
    window.refresh();
    return true;
}

} // namespace brivanta::pin_window
