/*
 * Turns key names and modifier flags into commands, caret moves or a new focus slot by exact
 * string match, keeping no state between calls. The first two functions answer None for a key they
 * do not take; the grid function answers false with the slot unchanged. The caller keeps the slot
 * and passes it back with the next key.
 */
#include "annotation/key_commands.hpp"

#include <array>

namespace brivanta::annotation {

OcrLayerKeyCommand ocr_layer_key_command(std::string_view key, const KeyModifiers& m) {
    // Tested before the line below, which refuses a keystroke with any modifier and would swallow
    // Ctrl+A.
    if (m.control && !m.alt && !m.shift && !m.platform && !m.function && key == "a") return OcrLayerKeyCommand::SelectAll;
    if (m.control || m.alt || m.shift || m.platform || m.function) return OcrLayerKeyCommand::None;
    if (key == "up") return OcrLayerKeyCommand::Up;
    if (key == "down") return OcrLayerKeyCommand::Down;
    if (key == "home") return OcrLayerKeyCommand::Home;
    if (key == "end") return OcrLayerKeyCommand::End;
    if (key == "space") return OcrLayerKeyCommand::Space;
    if (key == "escape") return OcrLayerKeyCommand::Escape;
    return OcrLayerKeyCommand::None;
}

ReadonlyCaretMove readonly_caret_key_move(std::string_view key, const KeyModifiers& m) {
    using enum ReadonlyCaretMove;
    if (m.alt || m.platform || m.function) return None;
    struct Row {
        std::string_view key;
        std::array<ReadonlyCaretMove, 4> moves;  // none, Shift, Ctrl, Ctrl+Shift
    };
    static constexpr Row kRows[] = {
        {"left", {None, ExtendLeft, WordLeft, ExtendWordLeft}},
        {"right", {None, ExtendRight, WordRight, ExtendWordRight}},
        {"home", {LineStart, ExtendLineStart, DocumentStart, ExtendDocumentStart}},
        {"end", {LineEnd, ExtendLineEnd, DocumentEnd, ExtendDocumentEnd}},
        {"up", {None, ExtendUp, None, None}},
        {"down", {None, ExtendDown, None, None}},
    };
    // Ctrl adds 2 and Shift adds 1, so Ctrl+Shift with "left" reads column 3, ExtendWordLeft.
    const std::size_t column = (m.control ? 2U : 0U) + (m.shift ? 1U : 0U);
    for (const Row& row : kRows) {
        if (row.key == key) return row.moves[column];
    }
    return None;
}

std::pair<bool, std::uint8_t> grid_focus_key_move(bool has_focus, std::uint8_t slot, std::string_view key) {
    const bool up = key == "up", down = key == "down", left = key == "left", right = key == "right";
    if (!up && !down && !left && !right) return {false, slot};
    if (!has_focus) return {true, static_cast<std::uint8_t>(up || left ? 15 : 0)};
    if (slot == 0) return {true, static_cast<std::uint8_t>(down || right ? 1 : 0)};
    if (slot == 15) return {true, static_cast<std::uint8_t>(up ? 13 : 15)};
    int next = slot;
    // Odd slots are the left column and even ones the right: right from 3 gives 4, right from 4
    // stays.
    if (right && slot % 2 == 1 && slot < 14) next = slot + 1;
    if (left && slot % 2 == 0) next = slot - 1;
    // A row is 2 slots: down from 12 gives 14, down from 13 or 14 gives 15, and up from 1 or 2
    // gives 0.
    if (down) next = slot + 2 > 14 ? 15 : slot + 2;
    if (up) next = slot < 2 ? 0 : slot - 2;
    return {true, static_cast<std::uint8_t>(next)};
}

}  // namespace brivanta::annotation
