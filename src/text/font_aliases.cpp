/*
 * Maps Windows font names to the Noto faces that stand in for them. One fixed table serves the
 * lookup, the yes/no test and the full listing, so the three cannot disagree. It is constant data,
 * so the views and pointers handed out stay valid for the whole run.
 */
#include "text/font_aliases.hpp"
#include "core/ascii.hpp"

#include <array>
#include <cstddef>

namespace brivanta::text {

namespace {

constexpr std::string_view kSansSc = "Noto Sans CJK SC";
constexpr std::string_view kSansTc = "Noto Sans CJK TC";
constexpr std::string_view kSansJp = "Noto Sans CJK JP";
constexpr std::string_view kSansKr = "Noto Sans CJK KR";
constexpr std::string_view kSerifSc = "Noto Serif CJK SC";
constexpr std::string_view kSerifTc = "Noto Serif CJK TC";
constexpr std::string_view kSerifJp = "Noto Serif CJK JP";
constexpr std::string_view kMonoSc = "Noto Sans Mono CJK SC";
constexpr std::string_view kEmoji = "Noto Color Emoji";

// Windows faces the design names or that users commonly pick, each with the installed Noto face
// closest in script and style. The Latin UI faces map to the CJK sans too, so that mixed
// Chinese/Latin text keeps one face and one line height, as it does on Windows.
constexpr std::array<FontAlias, 36> kAliases{{
    {"Microsoft YaHei UI", kSansSc},
    {"Microsoft YaHei", kSansSc},
    {"微软雅黑", kSansSc},
    {"Microsoft YaHei UI Light", kSansSc},
    {"Microsoft YaHei Light", kSansSc},
    {"SimHei", kSansSc},
    {"黑体", kSansSc},
    {"DengXian", kSansSc},
    {"等线", kSansSc},
    {"Segoe UI", kSansSc},
    {"Segoe UI Variable", kSansSc},
    {"Tahoma", kSansSc},
    {"SimSun", kSerifSc},
    {"宋体", kSerifSc},
    {"NSimSun", kSerifSc},
    {"新宋体", kSerifSc},
    {"FangSong", kSerifSc},
    {"仿宋", kSerifSc},
    {"KaiTi", kSerifSc},
    {"楷体", kSerifSc},
    {"Microsoft JhengHei UI", kSansTc},
    {"Microsoft JhengHei", kSansTc},
    {"微軟正黑體", kSansTc},
    {"MingLiU", kSerifTc},
    {"PMingLiU", kSerifTc},
    {"Yu Gothic UI", kSansJp},
    {"Yu Gothic", kSansJp},
    {"Meiryo UI", kSansJp},
    {"Meiryo", kSansJp},
    {"MS Gothic", kSansJp},
    {"MS Mincho", kSerifJp},
    {"Malgun Gothic", kSansKr},
    {"Consolas", kMonoSc},
    {"Cascadia Mono", kMonoSc},
    {"Cascadia Code", kMonoSc},
    {"Segoe UI Emoji", kEmoji},
}};

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Narrows the view without copying. The empty test comes first because `front()` and `back()` need
// a character; a name of blanks alone ends up empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}


// Compares whole names, so "Microsoft YaHei" never catches "Microsoft YaHei UI" and row order is
// free. Chinese names must match byte for byte, as only ASCII case is ignored. Keep the array's
// size equal to its rows: a spare slot would have an empty name and match a blank one.
const FontAlias* find_alias(std::string_view stored_family) {
    const std::string_view name = trim(stored_family);
    for (const auto& alias : kAliases)
        if (core::equals_ignoring_ascii_case(alias.windows_name, name)) return &alias;
    return nullptr;
}

} // namespace

std::string resolve_font_family(std::string_view stored_family) {
    if (const auto* alias = find_alias(stored_family)) return std::string(alias->installed_face);
    return std::string(stored_family);
}

bool is_aliased_font_family(std::string_view stored_family) {
    return find_alias(stored_family) != nullptr;
}

std::span<const FontAlias> font_aliases() { return kAliases; }

} // namespace brivanta::text
