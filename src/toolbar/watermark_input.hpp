#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "annotation/editor/editor.hpp"
#include "toolbar/text_field.hpp"
#include "ui/window.hpp"

// The watermark input of a property row (the capture window's, a pin's property bar): one controlled text field that
// exists while the shown tool is Watermark with at most one object selected. It opens holding the
// watermark's text with the keyboard focus, hands every committed edit to the editor as the
// watermark's text (a composition only shows as pending text), and ends with Enter, Escape or
// the focus leaving it.
namespace brivanta::toolbar {

class WatermarkInput {
public:
    WatermarkInput(annotation::AnnotationEditor& editor, std::function<void()> changed);

    // Every frame, before the row is built: opens, follows or closes the field.
    void sync(ui::Window& window);
    // The field in the row's box; none while no field is open.
    std::optional<ui::Element> render(ui::Window& window, bool light);
    // The clear button: the watermark's text becomes empty as one step, the field keeps the focus.
    void clear(ui::Window& window);

    bool open() const { return field_ != nullptr; }
    bool focused() const { return focused_; }

private:
    void report(const ControlledTextEvent& event);
    void close();
    // The text of the layer the input edits; empty for a new one.
    std::string base_text() const;
    bool identity_current() const;

    annotation::AnnotationEditor& editor_;
    std::function<void()> changed_;
    std::shared_ptr<TextField> field_;
    // The input the field types into and the document it last saw.
    annotation::WatermarkInputIdentity identity_;
    std::uint64_t revision_ = 0;
    bool focused_ = false;
    // Set while the field is to end its input and give the keyboard back to the canvas.
    bool release_focus_ = false;
};

}  // namespace brivanta::toolbar
