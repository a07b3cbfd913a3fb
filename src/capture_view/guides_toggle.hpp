#pragma once

#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The crosshair guides' Alt tap: Alt pressed and released alone flips the guides.
namespace brivanta::capture_view {

enum class KeyChange : std::uint8_t { none, down, up };

// One change of the keyboard: the modifiers held after it and the key that changed, if any.
struct ModifierChange {
    ui::Modifiers modifiers;
    std::optional<std::string> key;  // "alt" for the Alt key
    KeyChange change = KeyChange::none;
    bool repeat = false;
};

// Runs the Alt-tap detector for one change; true when the guides flipped. Only a calm view counts
// taps (no job, open text, popup or toolbar drag); a tap held past another key or a modifier other
// than Alt is no tap, and a release with the function modifier held ends it without a flip.
bool guides_modifier_changed(CaptureView& view, const ModifierChange& change);

}  // namespace brivanta::capture_view
