#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivanta::toolbar {

// A selection the field put aside while an override is shown: byte offsets into its own text.
struct SavedSelection {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool reversed = false;
    friend bool operator==(const SavedSelection&, const SavedSelection&) = default;
};

// A text a field reports instead of its own while it holds the override; only the watermark text
// input gives its field one.
struct TextFieldOverride {
    std::string text;
    std::optional<SavedSelection> saved_selection;
    bool active = false;
    friend bool operator==(const TextFieldOverride&, const TextFieldOverride&) = default;
};

// A copy of `text`, no saved selection, not active.
TextFieldOverride new_text_field_override(std::string_view text);

}  // namespace brivanta::toolbar
