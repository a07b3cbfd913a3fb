/*
 * Shows one short notice at a time as a frameless label in a screen corner. show_quick_toast drops
 * the previous label, picks a screen, takes the place from quick_toast_rect and starts a timer
 * that closes the new label. The label on show is shared between calls through shown_toast. Since
 * it works with widgets, it has to run on Qt's GUI thread.
 */
#include "resident/tray_toast.hpp"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "resident/tray_theme.hpp"

namespace brivanta::resident {

namespace {

constexpr int kToastMs = 1500;

// A QPointer turns null when its label is destroyed, so after a toast has timed out the next call
// finds nothing to delete.
QPointer<QLabel>& shown_toast() {
    static QPointer<QLabel> toast;
    return toast;
}

}  // namespace

platform::PhysicalRect quick_toast_rect(const platform::PhysicalRect& work_area, int dpi) {
    dpi = std::clamp(dpi, 96, 384);
    const auto scaled = [&](int value) { return dpi * value / 96; };
    const int margin = scaled(20);
    // On a 1920 × 1040 area at 96 DPI, 1880 is cut to 400 and 1000 to 76, which puts the toast at
    // (1500, 944).
    const int width = std::min(std::max(work_area.width - 2 * margin, scaled(80)), scaled(400));
    const int height = std::min(std::max(work_area.height - 2 * margin, scaled(40)), scaled(76));
    return {work_area.x + work_area.width - width - margin, work_area.y + work_area.height - margin - height, width, height};
}

void show_quick_toast(const mailbox::QuickToastRequest& request, settings::Theme theme) {
    if (auto& old = shown_toast()) old->deleteLater();
    const auto& source = request.source;
    auto* screen = QGuiApplication::screenAt(QPoint(source.x + source.width / 2, source.y + source.height / 2));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const auto area = screen->availableGeometry();
    const int dpi = static_cast<int>(screen->logicalDotsPerInch() * screen->devicePixelRatio());
    const auto rect = quick_toast_rect({area.x(), area.y(), area.width(), area.height()}, dpi);
    auto* toast = new QLabel(QString::fromStdString(request.text));
    toast->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    toast->setAttribute(Qt::WA_ShowWithoutActivating);
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setWordWrap(true);
    const bool night = tray_theme_is_dark(theme);
    toast->setStyleSheet(night ? "QLabel{background:#282828;color:#eeeeee;border:1px solid #555555;padding:0 13px;}"
                               : "QLabel{background:#f4f4f4;color:#222222;border:1px solid #c0c0c0;padding:0 13px;}");
    toast->setGeometry(rect.x, rect.y, rect.width, rect.height);
    toast->show();
    shown_toast() = toast;
    // The label is also the timer's context: if a newer toast deletes it first, the timer goes
    // with it and the captured pointer is not used. Closing deletes the label because of
    // WA_DeleteOnClose.
    QTimer::singleShot(kToastMs, toast, [toast] { toast->close(); });
}

}  // namespace brivanta::resident
