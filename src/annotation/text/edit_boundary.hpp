#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace brivanta::annotation {

// Where a caret may stand in an editable text and where caret keys take it. Offsets are UTF-8
// byte offsets; boundaries are extended grapheme cluster boundaries (Unicode Annex #29), so a
// caret never splits a combining sequence, an emoji ZWJ sequence or a CR LF pair.

// The boundary at or before the offset; the text length at or past the end.
std::size_t previous_text_boundary(std::string_view text, std::size_t offset);
// The boundary at or after the offset; the text length when none.
std::size_t ceil_text_boundary(std::string_view text, std::size_t offset);
// The first boundary after the offset; the text length when none.
std::size_t next_text_boundary(std::string_view text, std::size_t offset);

// The word (Unicode word segmentation) that holds the character at the offset, the last one at
// the end of the text; none on spaces and punctuation or in an empty text.
std::optional<std::pair<std::size_t, std::size_t>> text_word_range(std::string_view text, std::size_t offset);

// (line start, line end) of the logical, line-feed separated line around the offset.
std::pair<std::size_t, std::size_t> text_line_range(std::string_view text, std::size_t offset);

struct AnchorCaret {
    std::size_t anchor = 0;
    std::size_t caret = 0;
    friend bool operator==(const AnchorCaret&, const AnchorCaret&) = default;
};

// Placing the caret with the pointer; `extend` is the Shift key.
AnchorCaret text_selection_for_position(std::string_view text, std::size_t start, std::size_t end, bool reversed,
                                        std::size_t position, bool extend);

// A caret key ("left", "right", "home", "end", "up", "down") applied to the selection.
AnchorCaret move_text_caret(std::string_view text, std::size_t start, std::size_t end, bool reversed,
                            std::string_view key, bool shift, bool control);

// A selection by byte offsets (start ≤ end); `reversed` when the caret stands at the start.
struct TextSelection {
    std::size_t start = 0;
    std::size_t end = 0;
    bool reversed = false;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The caret side of an open text edit: the selection and the byte range of the text the input
// method is still composing.
struct TextEditCaret {
    TextSelection selection;
    std::optional<std::pair<std::size_t, std::size_t>> composition;
};

// Selects [start, end) widened to whole clusters and drops the composition. Refused (false,
// nothing changed) when end < start or an offset does not start a UTF-8 character.
bool select_text_range(TextEditCaret& edit, std::string_view text, std::size_t start, std::size_t end);

// The longest prefix of whole clusters holding at most `max_characters` Unicode scalar values.
std::string_view truncate_to_graphemes(std::string_view text, std::size_t max_characters);

}  // namespace brivanta::annotation
