/*
 * Turns key names and modifier bits into checked hotkeys, and hotkeys back into display text.
 * parse_hotkey_key resolves a name as a letter, digit, function key or table entry, may add Shift,
 * and passes the result through validate_hotkey, so it returns only hotkeys that meet those rules.
 * Refusals travel as BindingError codes that index one bilingual message table. Nothing here
 * changes shared state or registers a hotkey with the system.
 */
#include "settings/hotkey.hpp"

#include <fmt/format.h>

#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"
#include "core/ascii.hpp"

namespace brivanta::settings {
namespace {

struct KeyName {
    std::string_view name;
    std::uint32_t key;
};

// Names must be lowercase, because parse_hotkey_key lowercases its input before comparing. Keep
// each name unique, since the scan takes the last match. Note that "back" is the browser key 166,
// while Backspace is 8.
constexpr KeyName kKeyNames[] = {
    {"backspace", 8}, {"back-space", 8}, {"tab", 9}, {"enter", 13}, {"return", 13}, {"pause", 19},
    {"break", 19}, {"capslock", 20}, {"caps-lock", 20}, {"escape", 27}, {"esc", 27}, {"space", 32},
    {"spacebar", 32}, {"pageup", 33}, {"page-up", 33}, {"pgup", 33}, {"prior", 33}, {"pagedown", 34},
    {"page-down", 34}, {"pgdn", 34}, {"next", 34}, {"end", 35}, {"home", 36}, {"left", 37},
    {"arrowleft", 37}, {"arrow-left", 37}, {"up", 38}, {"arrowup", 38}, {"arrow-up", 38}, {"right", 39},
    {"arrowright", 39}, {"arrow-right", 39}, {"down", 40}, {"arrowdown", 40}, {"arrow-down", 40},
    {"printscreen", 44}, {"print-screen", 44}, {"prtsc", 44}, {"prtscr", 44}, {"snapshot", 44},
    {"insert", 45}, {"ins", 45}, {"delete", 46}, {"del", 46}, {"menu", 93}, {"apps", 93},
    {"contextmenu", 93}, {"numlock", 144}, {"num-lock", 144}, {"scrolllock", 145}, {"scroll-lock", 145},
    {"back", 166}, {"browserback", 166}, {"forward", 167}, {"browserforward", 167}, {"semicolon", 186},
    {"oem1", 186}, {";", 186}, {"equal", 187}, {"equals", 187}, {"oemplus", 187}, {"=", 187},
    {"comma", 188}, {"oemcomma", 188}, {",", 188}, {"minus", 189}, {"hyphen", 189}, {"oemminus", 189},
    {"-", 189}, {"period", 190}, {"dot", 190}, {"oemperiod", 190}, {".", 190}, {"slash", 191},
    {"oem2", 191}, {"/", 191}, {"backtick", 192}, {"grave", 192}, {"oem3", 192}, {"`", 192},
    {"bracketleft", 219}, {"leftbracket", 219}, {"oem4", 219}, {"[", 219}, {"backslash", 220},
    {"oem5", 220}, {"\\", 220}, {"bracketright", 221}, {"rightbracket", 221}, {"oem6", 221}, {"]", 221},
    {"quote", 222}, {"apostrophe", 222}, {"oem7", 222}, {"'", 222}, {"oem8", 223}, {"oem102", 226},
    {"intlbackslash", 226},
};

// Symbols typed with Shift: the key plus the Shift bit.
constexpr KeyName kShiftedSymbols[] = {
    {":", 186}, {"plus", 187}, {"+", 187}, {"<", 188}, {"_", 189}, {">", 190}, {"?", 191}, {"~", 192},
    {"{", 219}, {"|", 220}, {"}", 221}, {"\"", 222}, {"!", 49}, {"@", 50}, {"#", 51}, {"$", 52},
    {"%", 53}, {"^", 54}, {"&", 55}, {"*", 56}, {"(", 57}, {")", 48},
};

// Checked before the key tables, so a modifier pressed alone gets the request for a main key
// instead of the "not supported" refusal.
constexpr std::string_view kModifierNames[] = {
    "ctrl", "control", "lctrl", "rctrl", "leftcontrol", "rightcontrol", "alt", "lalt", "ralt", "option",
    "shift", "lshift", "rshift", "win", "windows", "lwin", "rwin", "super", "meta", "cmd", "command",
};

// Covers the generic Shift, Ctrl and Alt codes (16-18), both Win keys (91, 92) and the left and
// right variants (160-165).
bool is_modifier_key(std::uint32_t key) {
    return key == 16 || key == 17 || key == 18 || key == 91 || key == 92 || (key >= 160 && key <= 165);
}

// Code 226 lies outside both ranges, so is_supported_key and validate_hotkey name it separately.
bool is_punctuation_key(std::uint32_t key) {
    return (key >= 186 && key <= 192) || (key >= 219 && key <= 223);
}

// An accept list: a code not named here is refused, which includes the numeric keypad (96-111).
bool is_supported_key(std::uint32_t key) {
    switch (key) {
        case 8: case 9: case 13: case 19: case 20: case 27: case 44: case 45: case 46: case 93:
        case 144: case 145: case 166: case 167: case 226:
            return true;
        default:
            // 32-40 runs from Space through the paging keys, End and Home to the arrows; 112-135
            // is F1 to F24.
            return (key >= 32 && key <= 40) || (key >= 48 && key <= 57) || (key >= 65 && key <= 90) ||
                   (key >= 112 && key <= 135) || is_punctuation_key(key);
    }
}

}  // namespace

const core::BilingualText& hotkey_error_pair(BindingError error) {
    // Rows follow the BindingError values 0 to 8, because the code is the index. A new code needs
    // its row at the matching position.
    static const core::BilingualText kTexts[] = {
        {"热键包含不支持的修饰键", "The hotkey contains an unsupported modifier"},
        {"请再按一个主键，不能只使用修饰键", "Press a main key too; modifiers alone are not allowed"},
        {"不支持这个按键，请使用字母、数字、功能键或常见导航键",
         "This key is not supported; use a letter, digit, function key or common navigation key"},
        {"字母、数字和标点热键需要搭配 Ctrl、Alt、Shift 或 Win",
         "Letter, digit and punctuation hotkeys need Ctrl, Alt, Shift or Win"},
        {"鼠标左键或右键不能单独使用，请与其它键组合",
         "Left or right click can't be used alone; combine it with another key"},
        {"鼠标左键不能作为按住的前缀，否则点击和拖动会受影响",
         "The left mouse button can't be a held prefix; it would interfere with clicks and drags"},
        {"滚轮需要搭配按住的键或鼠标按键，否则会拦截所有滚动",
         "The wheel needs a held key or mouse button; otherwise every scroll would be captured"},
        {"最多同时按住 8 个前缀键", "At most 8 keys can be held as a prefix"},
        {"组合包含不支持的按键，请重新录制", "The combination contains an unsupported key; record it again"},
    };
    return kTexts[static_cast<std::size_t>(error)];
}

// Keeps both languages in the error, whereas describe_hotkey_error picks one at the time of the
// call.
core::Error binding_error(BindingError reason) { return core::Error::bad_input(hotkey_error_pair(reason)); }

std::string_view describe_hotkey_error(BindingError error) {
    return settings::pick_ui_text_pair(hotkey_error_pair(error));
}

std::optional<Hotkey> default_command_hotkey(settings::AppCommand command) {
    if (command == settings::AppCommand::capture_region) return Hotkey{kCtrl, 49};
    if (command == settings::AppCommand::pin_clipboard) return Hotkey{kCtrl, 50};
    return std::nullopt;
}

// Returns none for an acceptable hotkey, otherwise the first rule it breaks.
std::optional<BindingError> validate_hotkey(const Hotkey& hotkey) {
    // The four modifier bits add up to 15, so a larger value carries an unknown bit.
    if (hotkey.modifiers > 15) return BindingError::unsupported_modifier;
    // Must precede the support check, which would report a lone Shift (16) as an unsupported key.
    if (is_modifier_key(hotkey.key)) return BindingError::main_key_missing;
    if (!is_supported_key(hotkey.key)) return BindingError::unsupported_key;
    const std::uint32_t key = hotkey.key;
    // These keys type text, so binding one bare would take it away from normal typing. F5 (116)
    // and Home (36) pass without a modifier; A (65) does not.
    const bool needs_modifier = key == 32 || (key >= 48 && key <= 57) || (key >= 65 && key <= 90) ||
                                is_punctuation_key(key) || key == 226;
    if (hotkey.modifiers == 0 && needs_modifier) return BindingError::modifier_required;
    return std::nullopt;
}

core::Result<Hotkey> parse_hotkey_key(std::string_view raw_name, std::uint32_t modifiers) {
    // A single space is mapped first, since trimming would leave an empty name.
    const std::string name = raw_name == " " ? std::string("space") : core::ascii_lower(settings::trim_unicode(raw_name));
    std::optional<std::uint32_t> key;
    if (name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'z'))) {
        // Letter codes are those of the uppercase ASCII letters, so "k" becomes 75.
        key = name[0] >= 'a' ? static_cast<std::uint32_t>(name[0] - 'a' + 'A') : static_cast<std::uint32_t>(name[0]);
    } else if (name.size() >= 2 && name[0] == 'f') {
        // "f5" gives 111 + 5 = 116, and "f25" is refused at once. "forward" has no number after
        // the f, so it goes on to the tables.
        if (auto number = settings::parse_u32_decimal(std::string_view(name).substr(1))) {
            if (*number < 1 || *number > 24) return binding_error(BindingError::unsupported_key);
            key = 111 + *number;
        }
    }
    if (!key) {
        for (const auto modifier : kModifierNames) {
            if (name == modifier) return binding_error(BindingError::main_key_missing);
        }
        for (const auto& entry : kKeyNames) {
            if (name == entry.name) key = entry.key;
        }
        // These symbols imply Shift: "+" held with Ctrl (1) becomes key 187 with modifiers 5.
        for (const auto& entry : kShiftedSymbols) {
            if (!key && name == entry.name) {
                key = entry.key;
                modifiers |= kShift;
            }
        }
    }
    if (!key) return binding_error(BindingError::unsupported_key);
    const Hotkey hotkey{modifiers, *key};
    // Validation comes last so that an added Shift counts: "!" without modifiers becomes Shift+1
    // and passes, while "1" alone is refused.
    if (auto error = validate_hotkey(hotkey)) return binding_error(*error);
    return hotkey;
}

// The order is fixed, with the main key last: modifiers 5 and key 49 give Ctrl, Shift, 1. Bits
// beyond the four are left out of the text.
std::vector<std::string> hotkey_text_parts(const Hotkey& hotkey) {
    std::vector<std::string> parts;
    if (hotkey.modifiers & kCtrl) parts.emplace_back("Ctrl");
    if (hotkey.modifiers & kAlt) parts.emplace_back("Alt");
    if (hotkey.modifiers & kShift) parts.emplace_back("Shift");
    if (hotkey.modifiers & kWin) parts.emplace_back("Win");
    parts.push_back(key_display_name(hotkey.key));
    return parts;
}

std::string format_hotkey_text(const Hotkey& hotkey) {
    return fmt::format("{}", fmt::join(hotkey_text_parts(hotkey), "+"));
}

std::string key_display_name(std::uint32_t key) {
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return std::string(1, static_cast<char>(key));
    if (key >= 112 && key <= 135) return fmt::format("F{}", key - 111);
    // Each name below, once lowercased, is also in kKeyNames with the same code, so displayed
    // names can be parsed back. Keep the two in step.
    switch (key) {
        case 8: return "Backspace";
        case 9: return "Tab";
        case 13: return "Enter";
        case 19: return "Pause";
        case 20: return "CapsLock";
        case 27: return "Esc";
        case 32: return "Space";
        case 33: return "PageUp";
        case 34: return "PageDown";
        case 35: return "End";
        case 36: return "Home";
        case 37: return "Left";
        case 38: return "Up";
        case 39: return "Right";
        case 40: return "Down";
        case 44: return "PrintScreen";
        case 45: return "Insert";
        case 46: return "Delete";
        case 93: return "Menu";
        case 144: return "NumLock";
        case 145: return "ScrollLock";
        case 166: return "BrowserBack";
        case 167: return "BrowserForward";
        case 186: return ";";
        case 187: return "=";
        case 188: return ",";
        case 189: return "-";
        case 190: return ".";
        case 191: return "/";
        case 192: return "`";
        case 219: return "[";
        case 220: return "\\";
        case 221: return "]";
        case 222: return "'";
        case 223: return "OEM8";
        case 226: return "OEM102";
        // A code without a name still gets visible text: 16 becomes "VK 0x10".
        default: return fmt::format("VK 0x{:02X}", key);
    }
}

}  // namespace brivanta::settings
