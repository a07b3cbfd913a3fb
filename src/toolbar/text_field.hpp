#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/shaped_line.hpp"
#include "toolbar/text_field_input.hpp"
#include "toolbar/text_field_model.hpp"
#include "toolbar/text_field_override.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"

// The one text-entry widget of every window: a styled box over the field's model that takes keys,
// pointer selection and the input method while focused, and reports Changed and Submit to its
// owner. The owner keeps the field alive and draws `render` every frame.
namespace brivanta::toolbar {

// The standard box (36 pixels, 14-pixel text) or the compact one of dense popups (24 pixels,
// 12-pixel text).
enum class TextFieldBox : std::uint8_t { Standard, Compact };

struct TextFieldOwner {
    TextFieldClipboard clipboard;
    std::function<void(TextFieldEvent)> on_event;
};

// The clipboard of the window the fields live in: a field uses it for each of copy, paste and
// PRIMARY its owner leaves unset, so a window wires the clipboard once for all its fields. The UI
// thread's; returns the one it replaces.
TextFieldClipboard set_shared_text_field_clipboard(TextFieldClipboard clipboard);

inline constexpr ui::Rgba kTextSelectionColour = ui::rgba(0x5796FF66);
inline constexpr int kCaretBlinkMs = 530;

class TextField : public std::enable_shared_from_this<TextField> {
public:
    static std::shared_ptr<TextField> create(TextFieldModel model, TextFieldOwner owner);

    TextFieldModel& model() { return *model_; }
    const TextFieldModel& model() const { return *model_; }
    const ui::FocusHandle& focus_handle() const { return focus_; }
    // The text the field reports instead of its own while set (`text_field_text`); the field
    // still draws and edits its own text.
    const std::optional<TextFieldOverride>& text_override() const { return override_; }
    void set_text_override(std::optional<TextFieldOverride> text_override) { override_ = std::move(text_override); }
    // A controlled field's reports go here.
    void set_controlled_listener(std::function<void(const ControlledTextEvent&)> listener) {
        controlled_listener_ = std::move(listener);
    }
    // Form fields: the fields Tab cycles through, this one among them.
    void set_tab_group(std::vector<std::weak_ptr<TextField>> group) { tab_group_ = std::move(group); }
    std::shared_ptr<ui::TextInputHandler> input_handler() const { return input_; }

    // The field's box; `id` names it for pointer capture and the self-test registry.
    ui::Element render(ui::Window& window, std::string id, const theme::ThemePalette& palette,
                       TextFieldBox box = TextFieldBox::Standard);

    // Byte offset of the shown text under a window point, from the last paint (0 before it).
    std::size_t index_for_point(ui::Point point) const;
    // The input method's rectangle for a byte range, from the last paint.
    std::optional<ui::Bounds> bounds_for_bytes(std::size_t start, std::size_t end) const;
    float scroll() const { return scroll_; }

private:
    struct Painted {
        text::ShapedLine line;
        std::string shown;
        ui::Bounds bounds;
    };
    // One painted line of a multi-line field: its index and byte range before its line break.
    struct PaintedLine {
        text::ShapedLine line;
        std::size_t index = 0, start = 0, end = 0;
    };
    struct PaintedLines {
        std::vector<PaintedLine> lines;
        std::size_t count = 0;
        ui::Bounds bounds;
    };
    // What the caret blink restarts on.
    struct BlinkKey {
        std::size_t start = 0, end = 0, length = 0;
        bool composing = false;
        std::pair<std::size_t, std::size_t> marked;
        friend bool operator==(const BlinkKey&, const BlinkKey&) = default;
    };

    TextField(TextFieldModel model, TextFieldOwner owner);
    void attach(ui::Window& window);
    ui::Window* window() const;
    bool focused_in(const ui::Window& window) const { return focus_.is_focused(window); }
    bool active() const;
    bool group_composing() const;
    void key_down(const ui::KeyDownEvent& key, ui::EventContext& context);
    void focus_peer(bool backwards, ui::Window& window);
    void mouse_down(const ui::MouseDownEvent& down, ui::EventContext& context, const std::string& id);
    void abandon_composition();
    void focus_lost();
    void offer_primary() const;
    // The owner's clipboard, completed from the shared one.
    TextFieldClipboard clipboard() const;
    // Hands the model's events to the owner and draws again.
    void changed();
    void update_blink(ui::Window& window, bool focused);
    void paint(const ui::Bounds& bounds, ui::Painter& painter, const theme::ThemePalette& palette, bool focused,
               float text_size);
    void paint_lines(const ui::Bounds& bounds, ui::Painter& painter, const theme::ThemePalette& palette, bool focused);
    void wheel(const ui::ScrollWheelEvent& wheel);
    const PaintedLine* painted_line(std::size_t index) const;

    std::shared_ptr<TextFieldModel> model_;
    std::optional<TextFieldOverride> override_;
    std::shared_ptr<TextFieldInput> input_;
    TextFieldOwner owner_;
    std::function<void(const ControlledTextEvent&)> controlled_listener_;
    ui::FocusHandle focus_;
    std::vector<std::weak_ptr<TextField>> tab_group_;
    ui::App* app_ = nullptr;
    ui::WindowHandle window_;
    ui::Subscription focus_subscription_, activation_subscription_;
    std::optional<Painted> painted_;
    float scroll_ = 0;
    // Multi-line fields: the lines last painted, the vertical scroll and whether the next paint
    // brings the caret into view (after every caret or text change, not after the wheel).
    std::optional<PaintedLines> painted_lines_;
    float v_scroll_ = 0;
    bool scroll_to_caret_ = true;
    std::pair<std::size_t, std::size_t> caret_seen_{0, 0};
    std::optional<BlinkKey> blink_;
    bool caret_visible_ = true;
    ui::Task blink_task_;
};

}  // namespace brivanta::toolbar
