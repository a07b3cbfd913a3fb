#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "annotation/editor/editor.hpp"
#include "core/error.hpp"
#include "toolbar/capture_action.hpp"
#include "core/bilingual_text.hpp"
#include "toolbar/color_picker_view.hpp"
#include "toolbar/editor_property_row.hpp"

// What the property row and its popups do to an annotation editor, for a window that hosts them
// away from the capture window's bars (a pin's property bar, the clip editor's properties panel):
// the open popup, the colour picker and the wheel's carried fraction, and every change made from
// the row as one history step of the editor.
namespace brivanta::toolbar {

// The host window's side of the row.
struct EditorPropertyHooks {
    std::function<annotation::AnnotationEditor*()> editor;  // none while nothing is edited
    std::function<void()> edited;                            // the document changed
    std::function<void()> changed;                           // the row or its popup must be drawn again
    std::function<core::Result<void>(annotation::Tool)> select_tool;
    std::function<void(bool redo)> undo;
    std::function<void(core::BilingualText)> show_status;
    core::BilingualText unoffered;  // shown for a word the row sends that this host does not offer
};

class EditorPropertyHost final : public std::enable_shared_from_this<EditorPropertyHost> {
public:
    static std::shared_ptr<EditorPropertyHost> create(EditorPropertyHooks hooks);

    OpenPopup popup;
    SharedCentreRegistry registry = std::make_shared<ElementCentreRegistry>();
    std::shared_ptr<ColorPicker> picker;

    // A word from the row or a popup; false for a command the row does not offer.
    bool run_word(CaptureAction word);
    void apply_style(const annotation::AnnotationStyle& style);
    void apply_color(ColorTarget target, std::uint32_t colour);
    void open_color_picker(ColorTarget target, std::uint32_t colour);
    // Whole notches step the value; a smooth wheel's fraction waits for the next turn.
    void wheel_adjust(WheelAdjustment adjustment, float notches);

    // The row's events; the host adds its watermark input when it has one.
    PropertyRowEvents row_events();
    PropertyRowState row_state(const annotation::AnnotationEditor& editor, bool light) const;
    PropertyPopupState popup_state(const annotation::AnnotationEditor& editor, bool light) const;
    PropertyPopupEvents popup_events();

private:
    explicit EditorPropertyHost(EditorPropertyHooks hooks) : hooks_(std::move(hooks)) {}
    // The row's commands on the selected objects; false for a command that is none of them.
    bool edit_selection(CaptureCommand command, CaptureAction word);

    EditorPropertyHooks hooks_;
    float wheel_carry_ = 0;
};

}  // namespace brivanta::toolbar
