#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/environment.hpp"

namespace brivanta::settings {

// The interface language. The numbers are the stored choice of the settings record.
enum class UiLanguage : std::uint8_t { system = 0, chinese = 1, english = 2 };

// Reads a language name as settings, the legacy settings file and the environment write it:
// "zh", "zh-cn", "chinese" → Chinese; "en", "en-us", "english" → English; anything else → system.
UiLanguage parse_language_name(std::string_view text);

// What the resolution looks at besides the stored choice.
struct LanguageEnvironment {
    std::optional<std::string> override_value;  // BRIVANTA_LANGUAGE
    std::optional<std::string> lc_all;          // LC_ALL
    std::optional<std::string> lc_messages;     // LC_MESSAGES
    std::optional<std::string> lang;            // LANG
};

LanguageEnvironment language_environment(const core::Environment& environment);

// The language a process speaks for a stored choice: the override first, then the choice; a
// choice of "system" follows the locale (Chinese for any "zh" locale, else English).
UiLanguage resolve_language(UiLanguage choice, const LanguageEnvironment& environment);

// Resolves the language of this process for `choice` and stores it in the process cell. True when
// the cell's value changed; the first resolution always does. Without an environment the choice
// decides alone (a "system" choice then reads as a locale that is not Chinese: English).
bool resolve_ui_language(UiLanguage choice, const LanguageEnvironment& environment = {});

// What a program entry calls once, before it starts any thread: the stored choice of settings.json
// in the environment's data directory (loading it may decrypt stored keys), then the environment.
// A data directory that cannot be found leaves the defaults' choice. Texts the settings load picks
// for its own notices come out in Chinese, as the language is not resolved yet.
bool resolve_ui_language_at_start(const core::Environment& environment);

namespace detail {
// 0 until the first resolution, then 1 (Chinese) or 2 (English).
inline std::atomic<std::uint8_t> process_language{0};
}  // namespace detail

// True when the process language is English. A process whose entry never resolved the language
// (a tool, a test, the console's capture road) speaks Chinese, the design's default: a pick
// never loads anything or reads the data directory.
inline bool ui_language_is_english() {
    return detail::process_language.load(std::memory_order_relaxed) ==
           static_cast<std::uint8_t>(UiLanguage::english);
}

// True once the process language was resolved.
inline bool ui_language_resolved() { return detail::process_language.load(std::memory_order_relaxed) != 0; }

// The half of a text pair the interface language picks: one atomic byte load and a select, no
// lock, no allocation. The result borrows an argument.
inline std::string_view pick_ui_text(std::string_view zh, std::string_view en) {
    return ui_language_is_english() ? en : zh;
}

inline const std::string& pick_ui_text_pair(const core::BilingualText& text) {
    return ui_language_is_english() ? text.en : text.zh;
}

// One entry of the translation target table.
struct TranslationLanguage {
    std::string_view code;
    std::string_view native_name;
    std::string_view chinese_name;
    std::string_view english_name;
};

// The table entry for a language code, after the usual aliases ("zh-hans" → "zh-CN",
// "zh-hk" → "zh-TW", "en-gb" → "en"); none when the code is not in the table.
std::optional<TranslationLanguage> find_translation_language(std::string_view code);

}  // namespace brivanta::settings
