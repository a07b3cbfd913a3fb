#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings::detail {
namespace {

// Loading the settings picks texts of its own (store errors, recovery notices). Those picks happen
// inside this resolution on the same thread and must not start a second load: they see the cell
// still at 0 and come out in Chinese.
thread_local bool resolving = false;

}  // namespace

bool resolve_lazily() {
    if (resolving) return false;
    resolving = true;
    // A failed read gives the defaults, whose choice follows the system.
    resolve_ui_language(settings::load_settings().language);
    resolving = false;
    return true;
}

}  // namespace brivanta::settings::detail
