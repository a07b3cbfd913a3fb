/*
 * Turns the stored quick actions into finished rows for the tray popup, keeping their order. Texts
 * are picked in the current language while the list is built, so a language change needs a new
 * list.
 */
#include "settings_window/tray_quick_actions.hpp"

#include <array>

#include "settings/ui_language.hpp"

namespace brivanta::settings_window {
namespace {

namespace icon = toolbar::icon;

// By step 1 … 8: copy image, pin, quick save, OCR → copy, table → copy, QR → copy, QR → open,
// translate → pin.
constexpr std::array<toolbar::ToolbarIcon, 8> kStepIcons{icon::kCopy, icon::kPin, icon::kSave, icon::kOcr,
                                                         icon::kTable, icon::kQr, icon::kQr, icon::kTranslate};

toolbar::ToolbarIcon last_step_icon(const settings::QuickActionRecipe& recipe) {
    // Walks backwards because the last usable step decides. Values outside 1 to 8 are skipped:
    // steps 1, 4, 0 give the icon of step 4, OCR.
    for (auto step = recipe.steps.rbegin(); step != recipe.steps.rend(); ++step) {
        // The lower bound also protects the index, since a step of 0 would otherwise wrap around.
        if (*step >= 1 && *step <= kStepIcons.size()) return kStepIcons[*step - 1];
    }
    return icon::kRegionRect;
}

}  // namespace

std::vector<TrayQuickAction> tray_quick_action_entries(const std::vector<settings::QuickAction>& list) {
    std::vector<TrayQuickAction> entries;
    for (const auto& action : list) {
        if (!action.enabled || !action.tray) continue;
        entries.push_back({settings::find_quick_action_template(action.id, action.name), last_step_icon(action.recipe),
                           action.hotkey ? settings::format_hotkey_text(*action.hotkey)
                                         : std::string(settings::pick_ui_text("无快捷键", "No hotkey"))});
    }
    return entries;
}

}  // namespace brivanta::settings_window
