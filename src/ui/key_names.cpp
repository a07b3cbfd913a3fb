/*
 * Turns Qt key codes into lower-case key names such as those used in bindings, and tells modifier
 * keys apart from the rest. key_name tries the runs of consecutive codes first, then two constant
 * tables, and gives an empty string when nothing matches. Neither function keeps state, so they
 * can be called in any order and from any thread.
 */
#include "ui/key_names.hpp"

#include <Qt>

#include <array>
#include <utility>

namespace brivanta::ui {

namespace {

// Shifted symbols share the name of their US key, so Shift with the minus key, which Qt reports as
// Key_Underscore, still gives "minus". Qt sends Key_Backtab for Shift+Tab, hence the second "tab"
// row. The size is part of the type: a new row means raising 46.
constexpr std::array<std::pair<int, const char*>, 46> kNamedKeys{{
    {Qt::Key_Escape, "escape"},
    {Qt::Key_Return, "enter"},
    {Qt::Key_Enter, "enter"},
    {Qt::Key_Tab, "tab"},
    {Qt::Key_Backtab, "tab"},
    {Qt::Key_Backspace, "backspace"},
    {Qt::Key_Delete, "delete"},
    {Qt::Key_Insert, "insert"},
    {Qt::Key_Space, "space"},
    {Qt::Key_Home, "home"},
    {Qt::Key_End, "end"},
    {Qt::Key_PageUp, "pageup"},
    {Qt::Key_PageDown, "pagedown"},
    {Qt::Key_Left, "left"},
    {Qt::Key_Right, "right"},
    {Qt::Key_Up, "up"},
    {Qt::Key_Down, "down"},
    {Qt::Key_QuoteLeft, "backtick"},
    {Qt::Key_AsciiTilde, "backtick"},
    {Qt::Key_Minus, "minus"},
    {Qt::Key_Underscore, "minus"},
    {Qt::Key_Equal, "equal"},
    {Qt::Key_Plus, "equal"},
    {Qt::Key_Comma, "comma"},
    {Qt::Key_Less, "comma"},
    {Qt::Key_Period, "period"},
    {Qt::Key_Greater, "period"},
    {Qt::Key_Slash, "slash"},
    {Qt::Key_Question, "slash"},
    {Qt::Key_Semicolon, "semicolon"},
    {Qt::Key_Colon, "semicolon"},
    {Qt::Key_Apostrophe, "quote"},
    {Qt::Key_QuoteDbl, "quote"},
    {Qt::Key_Backslash, "backslash"},
    {Qt::Key_Bar, "backslash"},
    {Qt::Key_BracketLeft, "bracketleft"},
    {Qt::Key_BraceLeft, "bracketleft"},
    {Qt::Key_BracketRight, "bracketright"},
    {Qt::Key_BraceRight, "bracketright"},
    {Qt::Key_Print, "printscreen"},
    {Qt::Key_Pause, "pause"},
    {Qt::Key_Menu, "menu"},
    {Qt::Key_CapsLock, "capslock"},
    {Qt::Key_NumLock, "numlock"},
    {Qt::Key_ScrollLock, "scrolllock"},
    {Qt::Key_Clear, "clear"},
}};

// Shifted digits on a US layout, so that shift-1 still names the key "1".
constexpr std::array<std::pair<int, char>, 10> kShiftedDigits{{
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
}};

} // namespace

std::string key_name(int qt_key) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
        return std::string(1, static_cast<char>('a' + (qt_key - Qt::Key_A)));
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return std::string(1, static_cast<char>('0' + (qt_key - Qt::Key_0)));
    // The function key codes are consecutive, so the distance from F1 plus one is the number:
    // Key_F12 lies 11 past Key_F1 and gives "f12".
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return "f" + std::to_string(qt_key - Qt::Key_F1 + 1);
    for (const auto& [key, name] : kNamedKeys)
        if (key == qt_key) return name;
    for (const auto& [key, digit] : kShiftedDigits)
        if (key == qt_key) return std::string(1, digit);
    return {};
}

// These keys have no row in the tables, so key_name gives "" for them. The lock keys have names
// and don't count as modifiers here.
bool is_modifier_key(int qt_key) {
    return qt_key == Qt::Key_Control || qt_key == Qt::Key_Shift || qt_key == Qt::Key_Alt ||
           qt_key == Qt::Key_Meta || qt_key == Qt::Key_Super_L || qt_key == Qt::Key_Super_R ||
           qt_key == Qt::Key_AltGr;
}

} // namespace brivanta::ui
