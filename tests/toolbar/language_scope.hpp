#pragma once

#include "settings/ui_language.hpp"

namespace brivanta::toolbar {

// Speaks English for one test and puts the process language back after it.
class EnglishScope {
public:
    EnglishScope() : previous_(settings::detail::process_language.exchange(static_cast<std::uint8_t>(settings::UiLanguage::english))) {}
    ~EnglishScope() { settings::detail::process_language.store(previous_); }
    EnglishScope(const EnglishScope&) = delete;
    EnglishScope& operator=(const EnglishScope&) = delete;

private:
    std::uint8_t previous_;
};

}  // namespace brivanta::toolbar
