#include "studio/error_box.hpp"

#include <string>

#include <QCoreApplication>

#include "core/product.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::studio {

namespace {

// The box's plug-in beside the program (programs/lumetra-error-box): Qt Widgets, which it links,
// would otherwise be loaded and bound by every start for a box few runs show.
constexpr const char* kErrorBoxPlugin = "lumetra-error-box.so";

using ShowErrorBox = void (*)(const char* title, const char* text);

}  // namespace

void show_error_box(const core::Environment& environment, const core::BilingualText& message) {
    if (!environment.display || environment.display->empty()) return;
    if (environment.console_child == "1") return;
    if (!settings::ui_language_resolved()) settings::resolve_ui_language_at_start(environment);
    const std::string& text_in_language = settings::pick_ui_text_pair(message);
    // Qt aborts the process when it cannot reach the display (the error may be just that): the
    // standard-error line is then all the report there is. So it is without the plug-in.
    const bool own_application = QCoreApplication::instance() == nullptr;
    if (own_application && !platform::window_system().monitors()) return;
    auto plugin = platform::DynamicLibrary::open_beside_program(kErrorBoxPlugin);
    if (!plugin) return;
    ShowErrorBox show = nullptr;
    if (!plugin->bind("lumetra_show_error_box", show)) return;
    // Qt keeps what Widgets registered until the process ends.
    plugin->release_forever();
    const std::string text = std::string(core::kProductName) + "：" + text_in_language;
    show(core::kProductName, text.c_str());
}

}  // namespace brivanta::studio
