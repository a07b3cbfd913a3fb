#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "save_panel/element_points.hpp"
#include "save_panel/panel_palette.hpp"
#include "save_panel/text_field_port.hpp"
#include "ui/element.hpp"

// The JPEG quality slider (1-100) of the save panel and the settings window's Save tab. A user
// change emits the new value once; setting it from the model emits nothing.
namespace brivanta::save_panel {

class QualitySlider {
public:
    struct Track {
        bool known = false;
        float left = 0, top = 0, width = 0, height = 0;
    };

    explicit QualitySlider(int value);

    std::uint8_t value() const { return value_; }
    bool enabled() const { return enabled_; }
    bool dragging() const { return dragging_; }
    const ui::FocusHandle& focus_handle() const { return focus_; }
    const Track& track() const { return *track_; }

    // Clamped into 1-100 (0 and below become 1); no event.
    void set_value(int value);
    // Ignored while disabled or when the clamped value is the current one; else stored and emitted.
    void set_value_by_user(int value);
    void set_enabled(bool enabled);
    // The fields whose composition blocks a press.
    void set_guard_list(std::vector<std::shared_ptr<TextFieldPort>> fields);
    void on_change(std::function<void(std::uint8_t)> listener) { listener_ = std::move(listener); }
    // Asked to redraw after every change.
    void on_redraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }

    // Pointer input in window coordinates; `press` answers whether it took the press.
    bool press(float x);
    void move_to(float x);
    void release() { dragging_ = false; }
    // The slider's own keys while it has focus; true when the key was used.
    bool key(std::string_view key);
    // As painted into `bounds` (window coordinates): what the track stores.
    void paint_geometry(float left, float top, float width, float height);

    // The slider element: 32 px high, the track drawn across its width.
    ui::Element render(const std::string& id, const PanelPalette& palette, const SharedElementPoints& points);

private:
    void user_value_from(float x);
    void redraw();

    std::uint8_t value_;
    bool enabled_ = true;
    bool dragging_ = false;
    ui::FocusHandle focus_;
    std::shared_ptr<Track> track_ = std::make_shared<Track>();
    std::vector<std::shared_ptr<TextFieldPort>> guard_;
    std::function<void(std::uint8_t)> listener_;
    std::function<void()> redraw_;
};

}  // namespace brivanta::save_panel
