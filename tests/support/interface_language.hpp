#pragma once

#include "settings/ui_language.hpp"

// The interface language a test speaks for its life; the system's again after it, so that a case
// run in the same process as another does not inherit its words.
namespace brivanta::testing {

class InterfaceLanguage {
public:
    explicit InterfaceLanguage(settings::UiLanguage language) { settings::resolve_ui_language(language); }
    ~InterfaceLanguage() { settings::resolve_ui_language(settings::UiLanguage::system); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

}  // namespace brivanta::testing
