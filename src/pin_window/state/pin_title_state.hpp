#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "pin_window/pin_title_strip.hpp"

// The pin's title and where it shows: its strip window beside the pin, on the side the
// `pin_title_position` setting names (0 below, 1 above), which is read once and again when the
// settings change. The input that edits it is a mode of the pin (PinTitleEditing).
namespace brivanta::pin_window {

class PinTitleState {
public:
    explicit PinTitleState(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void set_title(std::string title) { title_ = std::move(title); }

    // None until the setting is read.
    std::optional<std::uint8_t> position() const { return position_; }
    // True when the side changed.
    bool set_position(std::uint8_t position) {
        if (position_ == position) return false;
        position_ = position;
        return true;
    }
    // The settings changed on disk: the side is read again.
    void forget_position() { position_.reset(); }

    PinTitleStrip& strip() { return strip_; }

private:
    std::string title_;
    std::optional<std::uint8_t> position_;
    PinTitleStrip strip_;
};

}  // namespace brivanta::pin_window
