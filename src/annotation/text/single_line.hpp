#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivanta::annotation {

// One-line text as controlled fields (the watermark text among them) keep it.

// At most 4096 characters kept.
inline constexpr std::size_t kSingleLineCharacters = 4096;

// Tab, carriage return, next line, line and paragraph separators become one space each; a line
// feed becomes one too unless it follows a carriage return (whose space stands for both); other
// control characters are dropped. Invalid UTF-8 bytes are dropped as well.
std::string normalize_single_line_text(std::string_view text);

// The committed text of a controlled field and the selection to restore while a composition may
// still be abandoned.
struct TextRestorePoint {
    std::size_t start = 0;
    std::size_t end = 0;
    bool reversed = false;
};

struct ControlledTextAdapter {
    std::string committed;
    std::optional<TextRestorePoint> restore;
};

struct TextRestore {
    std::string text;
    TextRestorePoint selection;
};

// The committed text with the restore point, which is cleared; none without one.
std::optional<TextRestore> take_adapter_restore_point(ControlledTextAdapter& adapter);
// Clears the restore point; replaces the committed text when it differs (true).
bool commit_adapter_text_if_changed(ControlledTextAdapter& adapter, std::string_view text);
void set_adapter_text(ControlledTextAdapter& adapter, std::string_view text);

// The output actions a capture view or a pin view offers the watermark self-tests' guards
// before running them: the domain ("CaptureView" or "PinView") and the action's name, none for
// actions without one.
std::optional<std::string_view> capture_view_output_action_name(std::uint8_t action);
std::optional<std::string_view> pin_view_output_action_name(std::uint8_t operation);

} // namespace brivanta::annotation
