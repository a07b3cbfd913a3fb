#include "settings/ui_language.hpp"

namespace brivanta::ui_language::detail {
namespace {

// Loading the settings picks texts of its own (store errors, recovery notices). Those picks happen
// inside this resolution on the same thread and must not start a second load: they see the cell
// still at 0 and come out in Chinese.
thread_local bool resolving = false;

UiLanguage stored_language_choice() {
    // FIXME: the stored `language` of settings.json is not read yet; the locale decides meanwhile.
    return UiLanguage::system;
}

}  // namespace

bool resolve_lazily() {
    if (resolving) return false;
    resolving = true;
    const UiLanguage choice = stored_language_choice();
    resolve_ui_language(choice);
    resolving = false;
    return true;
}

}  // namespace brivanta::ui_language::detail
