#include "resident/tray_icon.hpp"

#include <cstdio>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

#include "resident/message_routing.hpp"
#include "resident/tray_toast.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

constexpr int kIconSides[] = {16, 20, 24, 32, 40, 48, 64};

// The product mark drawn at every size the tray may ask for: a capture frame with a lens dot.
QIcon product_icon() {
    QIcon icon;
    for (const int side : kIconSides) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x1f, 0x6f, 0xeb));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.2, side * 0.2);
        painter.setPen(QPen(Qt::white, std::max(1.0, side / 10.0)));
        painter.setBrush(Qt::NoBrush);
        const double m = side * 0.22;
        painter.drawRect(QRectF(m, m, side - 2 * m, side - 2 * m));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(side / 2.0, side / 2.0), side * 0.1, side * 0.1);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void add_entries(QMenu& menu, const std::vector<MenuEntry>& entries) {
    for (const auto& entry : entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::separator: menu.addSeparator(); break;
            case MenuEntry::Kind::submenu: add_entries(*menu.addMenu(QString::fromStdString(entry.label)), entry.children); break;
            case MenuEntry::Kind::item: {
                auto* action = menu.addAction(QString::fromStdString(entry.label));
                action->setData(entry.id);
                if (entry.bold) {
                    auto font = action->font();
                    font.setBold(true);
                    action->setFont(font);
                    menu.setDefaultAction(action);
                }
                break;
            }
        }
    }
}

}  // namespace

TrayClick classify_tray_activation(int reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger: return TrayClick::capture;
        case QSystemTrayIcon::Context: return TrayClick::menu;
        default: return TrayClick::ignore;
    }
}

core::Result<void> add_tray_icon(ResidentState& state) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return core::Error::unavailable({"无法添加托盘图标", "Cannot add the tray icon"});
    }
    state.tray = std::make_unique<QSystemTrayIcon>(product_icon());
    QObject::connect(state.tray.get(), &QSystemTrayIcon::activated, [&state](QSystemTrayIcon::ActivationReason reason) {
        const auto click = classify_tray_activation(reason);
        if (click != TrayClick::ignore) post_message(state, {kTrayEvent, static_cast<std::uint64_t>(click), 0});
    });
    update_tray_tooltip(state);
    state.tray->show();
    return {};
}

void remove_tray_icon(ResidentState& state) {
    if (state.tray) state.tray->hide();
    state.tray.reset();
}

void update_tray_tooltip(ResidentState& state) {
    if (state.tray) state.tray->setToolTip(QString::fromStdString(tray_tooltip(state.settings)));
}

void show_balloon(ResidentState& state, const std::string& text, bool error) {
    if (!state.tray) return;
    state.tray->showMessage("Lumetra", QString::fromStdString(text),
                            error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information);
}

std::optional<std::uint32_t> show_tray_menu(ResidentState& state) {
    QMenu menu;
    add_entries(menu, build_tray_menu(state.settings, settings::load_quick_actions(state.data_dir)));
    const auto* chosen = menu.exec(QCursor::pos());
    if (!chosen) return std::nullopt;
    return chosen->data().toUInt();
}

void show_quick_toasts(ResidentState& state) {
    while (!state.toasts.empty()) {
        const auto toast = state.toasts.front();
        state.toasts.pop_front();
        show_quick_toast(toast, state.settings.theme);
    }
}

}  // namespace brivanta::resident
