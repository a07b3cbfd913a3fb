#pragma once

#include <optional>

#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

class MainWindowView;

// The results area of the unfinished-recordings panel, which scrolls.
inline constexpr const char* kRecoveryResultsId = "history-recovery-results";

// The panel in place of the History page's content: its header with the activity and buttons,
// then the scan report with its sessions, file rows, verification summaries and diagnostics.
ui::Element render_recovery_panel(MainWindowView& view, ui::Window& window);
// The History page header's entry to the panel, shown only with the experimental media switch on.
std::optional<ui::Element> render_recovery_entry(MainWindowView& view, const theme::ThemePalette& palette);

}  // namespace brivanta::main_window
