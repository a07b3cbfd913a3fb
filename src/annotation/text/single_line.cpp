/*
 * Flattens text to a single line of limited length, manages the committed text and pending restore
 * point of a text adapter, and names the output actions of the capture and pin views. Both
 * functions that write the committed text discard the restore point, so it can be taken only until
 * the next write.
 */
#include "annotation/text/single_line.hpp"

#include <array>
#include <utility>

#include <unicode/utf8.h>

namespace brivanta::annotation {

namespace {

bool is_control(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

} // namespace

std::string normalize_single_line_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t characters = 0;
    bool after_carriage_return = false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int64_t>(text.size());
    std::int64_t at = 0;
    while (at < size && characters < kSingleLineCharacters) {
        const std::int64_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, size, c);
        // Skipping ahead leaves the carriage return flag as it was, so a bad byte between "\r" and
        // "\n" does not produce a second space.
        if (c < 0) continue; // an invalid sequence
        const bool carriage_return = c == '\r';
        // "a\r\nb" becomes "a b": the carriage return gives the space, and the line feed after it
        // is dropped as a control character. "\n\n" gives two spaces.
        const bool to_space = c == '\t' || carriage_return || c == 0x85 || c == 0x2028 ||
                              c == 0x2029 || (c == '\n' && !after_carriage_return);
        if (to_space) {
            out.push_back(' ');
            ++characters;
        } else if (!is_control(c)) {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            // Only characters written to the output count towards the limit; dropped ones do not.
            ++characters;
        }
        after_carriage_return = carriage_return;
    }
    return out;
}

std::optional<TextRestore> take_adapter_restore_point(ControlledTextAdapter& adapter) {
    if (!adapter.restore) return std::nullopt;
    TextRestore restore{adapter.committed, *adapter.restore};
    // Clearing the point makes it usable once; a second call returns nothing.
    adapter.restore.reset();
    return restore;
}

bool commit_adapter_text_if_changed(ControlledTextAdapter& adapter, std::string_view text) {
    // The restore point goes even when the text turns out to be unchanged.
    adapter.restore.reset();
    if (adapter.committed == text) return false;
    adapter.committed.assign(text);
    return true;
}

void set_adapter_text(ControlledTextAdapter& adapter, std::string_view text) {
    adapter.restore.reset();
    adapter.committed.assign(text);
}

std::optional<std::string_view> capture_view_output_action_name(std::uint8_t action) {
    static constexpr std::array<std::pair<std::uint8_t, std::string_view>, 8> kNames = {{
        {11, "Reselect"}, {16, "Copy"}, {17, "Save"}, {18, "Cancel"},
        {26, "LongCapture"}, {27, "Record"}, {28, "Pin"}, {37, "QuickSave"},
    }};
    for (const auto& [code, name] : kNames) {
        if (code == action) return name;
    }
    return std::nullopt;
}

// These codes are separate from the capture view's: 18 is "Hide" here but "Cancel" there. An
// unlisted code gives nothing.
std::optional<std::string_view> pin_view_output_action_name(std::uint8_t operation) {
    static constexpr std::array<std::pair<std::uint8_t, std::string_view>, 11> kNames = {{
        {1, "Copy"}, {2, "Save"}, {3, "QuickSave"}, {4, "Edit"}, {5, "Crop"}, {6, "Duplicate"},
        {18, "Hide"}, {19, "Close"}, {20, "Chrome"}, {33, "CopyText"}, {35, "CopyParagraphText"},
    }};
    for (const auto& [code, name] : kNames) {
        if (code == operation) return name;
    }
    return std::nullopt;
}

} // namespace brivanta::annotation
