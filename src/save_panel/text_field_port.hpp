#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/element.hpp"

// The single-line text field the save panel, the settings tab and the finish controls edit in.
// The shared `TextField` of the UI kit serves them; these views reach it only through this port,
// so they stay free of the kit's folder and are tested with a plain stand-in.
namespace brivanta::save_panel {

enum class FieldEvent : std::uint8_t { changed, submitted };

class TextFieldPort {
public:
    virtual ~TextFieldPort() = default;
    virtual std::string text() const = 0;
    virtual void set_text(std::string_view text) = 0;
    // An input method holds uncommitted (pre-edit) text in the field.
    virtual bool composing() const = 0;
    virtual void set_enabled(bool enabled) = 0;
    // Replaces the selection at the caret; an insertion when nothing is selected.
    virtual void insert_text(std::string_view text) = 0;
    virtual void move_caret_to_end() = 0;
    virtual ui::FocusHandle focus_handle() const = 0;
    // The fields Tab and Shift+Tab cycle through, this one among them.
    virtual void set_tab_peers(std::vector<ui::FocusHandle> peers) = 0;
    virtual ui::Element render(ui::Window& window) = 0;
};

struct TextFieldSpec {
    std::string initial_text;
    std::string placeholder;
};

// Makes a field whose edits ("changed") and Enter ("submitted") go to `on_event`.
using TextFieldFactory =
    std::function<std::shared_ptr<TextFieldPort>(TextFieldSpec spec, std::function<void(FieldEvent)> on_event)>;

// Whether any of `fields` is composing.
bool any_composing(const std::vector<std::shared_ptr<TextFieldPort>>& fields);

}  // namespace brivanta::save_panel
