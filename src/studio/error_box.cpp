#include "studio/error_box.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "core/product.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::studio {

void show_error_box(const core::Environment& environment, const core::BilingualText& message) {
    if (!environment.display || environment.display->empty()) return;
    if (environment.console_child == "1") return;
    if (!settings::ui_language_resolved()) settings::resolve_ui_language_at_start(environment);
    const std::string& text_in_language = settings::pick_ui_text_pair(message);
    int argc = 1;
    char name[] = "lumetra-studio";
    char* argv[] = {name, nullptr};
    // The process ends right after the box: an application of its own for this one dialog.
    const bool own_application = QApplication::instance() == nullptr;
    // Qt aborts the process when it cannot reach the display (the error may be just that): the
    // standard-error line is then all the report there is.
    if (own_application && !platform::window_system().monitors()) return;
    std::unique_ptr<QApplication> application;
    if (own_application) application = std::make_unique<QApplication>(argc, argv);
    const QString text = QString::fromUtf8(core::kProductName) + QStringLiteral("：") +
                         QString::fromStdString(text_in_language);
    QMessageBox::critical(nullptr, QString::fromUtf8(core::kProductName), text);
}

}  // namespace brivanta::studio
