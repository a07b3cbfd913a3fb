#pragma once

#include <cstdint>

#include "settings/ui_language.hpp"

namespace brivanta::testing {

// Speaks one language for one test and puts the process language back after it, so a test that
// reads texts neither depends on nor leaks into the cases run before or after it in one binary.
class LanguageScope {
public:
    explicit LanguageScope(settings::UiLanguage language)
        : previous_(settings::detail::process_language.exchange(static_cast<std::uint8_t>(language))) {}
    ~LanguageScope() { settings::detail::process_language.store(previous_); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::uint8_t previous_;
};

}  // namespace brivanta::testing
