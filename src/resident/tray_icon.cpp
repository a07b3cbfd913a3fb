/*
 * Puts the resident's icon in the system tray and turns clicks on it into messages for the
 * resident's queue. The functions share ResidentState, where an empty tray pointer means that
 * there is no icon. Without a tray at start, start_tray_icon sets up a watch whose notifier posts
 * kTrayRecreate, and tray_appeared then tries again. The menu is built afresh for each showing:
 * entries become Qt actions that carry their ids, and show_tray_menu hands back the chosen one.
 */
#include "resident/tray_icon.hpp"

#include <cstdio>
#include <string_view>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include "resident/message_routing.hpp"
#include "resident/tray_menu_icons.hpp"
#include "resident/tray_theme.hpp"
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

// How the menu's icons are drawn this time: the colour for the tray's theme, the side in device
// pixels for the screen's dots per inch, and that screen's device pixel ratio.
struct MenuIconStyle {
    std::string_view color;
    int side = 16;
    qreal pixel_ratio = 1;
};

MenuIconStyle menu_icon_style(settings::Theme theme) {
    MenuIconStyle style{tray_menu_icon_color(tray_theme_is_dark(theme))};
    auto* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return style;
    style.pixel_ratio = screen->devicePixelRatio();
    // Logical dots per inch times the ratio gives device dots: 96 at a ratio of 2 is 192, and so a
    // side of 32 device pixels. Without a screen the defaults of 16 and 1 stand.
    style.side = tray_menu_icon_side(static_cast<int>(screen->logicalDotsPerInch() * style.pixel_ratio));
    return style;
}

// A missing or broken icon leaves the item without one; the menu is shown all the same.
void set_entry_icon(QAction& action, const MenuEntry& entry, const MenuIconStyle& style) {
    if (entry.icon.empty()) return;
    auto image = render_tray_menu_icon(entry.icon, style.color, style.side);
    if (image.isNull()) return;
    // Set before the pixmap is made, which takes the ratio over: 32 pixels at a ratio of 2 then
    // cover 16 logical units instead of 32.
    image.setDevicePixelRatio(style.pixel_ratio);
    action.setIcon(QIcon(QPixmap::fromImage(std::move(image))));
}

// Qt reads "&" in a menu text as the mark of the next letter's keyboard shortcut ("Help &
// shortcuts" would show "Help _shortcuts"); the menu's labels are plain text.
QString menu_text(const std::string& label) { return QString::fromStdString(label).replace('&', QStringLiteral("&&")); }

// Submenus are filled by recursion and owned by their parent menu. If a menu had two bold items,
// both would show bold and the later one would be its default action.
void add_entries(QMenu& menu, const std::vector<MenuEntry>& entries, const MenuIconStyle& style) {
    for (const auto& entry : entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::separator: menu.addSeparator(); break;
            case MenuEntry::Kind::submenu: {
                auto* submenu = menu.addMenu(menu_text(entry.label));
                set_entry_icon(*submenu->menuAction(), entry, style);
                add_entries(*submenu, entry.children, style);
                break;
            }
            case MenuEntry::Kind::item: {
                auto* action = menu.addAction(menu_text(entry.label));
                action->setData(entry.id);
                set_entry_icon(*action, entry, style);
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

void start_tray_icon(ResidentState& state) {
    if (add_tray_icon(state)) return;
    const std::string missing(settings::pick_ui_text(
        "未找到系统托盘：Lumetra 在没有托盘图标的情况下继续运行，快捷键照常可用；托盘出现后会加上图标。",
        "No system tray was found: Lumetra keeps running without its tray icon and its shortcuts work; "
        "the icon is added once a tray appears."));
    std::fprintf(stderr, "Lumetra：%s\n", missing.c_str());
    auto watch = platform::TrayManagerWatch::open();
    if (!watch) {
        std::fprintf(stderr, "无法跟踪系统托盘的出现：%s\n", watch.error().message().zh.c_str());
        return;
    }
    // The watch moves into the state first, because the notifier must listen to the descriptor of
    // the watch that the callback later reads.
    state.tray_watch = std::move(*watch);
    auto* notifier = new QSocketNotifier(state.tray_watch->file_descriptor(), QSocketNotifier::Read, state.anchor.get());
    QObject::connect(notifier, &QSocketNotifier::activated, [&state, notifier] {
        const auto changed = state.tray_watch->take_changes();
        // A socket at its end stays readable, so a notifier left enabled would fire without pause.
        if (!changed) {
            // The watch's connection broke: nothing more will come through it.
            notifier->setEnabled(false);
            return;
        }
        // A failed query counts as no tray. Adding the icon is left to the posted message; if
        // several are posted before the first is handled, tray_appeared looks for an icon again
        // and the later ones do nothing.
        if (*changed && !state.tray && state.tray_watch->tray_present().value_or(false)) {
            post_message(state, {kTrayRecreate, 0, 0});
        }
    });
}

void tray_appeared(ResidentState& state) {
    if (state.tray) return;
    // On failure add_tray_icon returns before it sets the tray, so show_balloon writes this report
    // to standard error.
    if (auto added = add_tray_icon(state); !added) {
        show_balloon(state, settings::pick_ui_text_pair(added.error().message()), true);
    }
}

core::Result<void> add_tray_icon(ResidentState& state) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return core::Error::unavailable({"无法添加托盘图标", "Cannot add the tray icon"});
    }
    state.tray = std::make_unique<QSystemTrayIcon>(product_icon());
    QObject::connect(state.tray.get(), &QSystemTrayIcon::activated, [&state](QSystemTrayIcon::ActivationReason reason) {
        const auto click = classify_tray_activation(reason);
        // The click travels as its number, 1 for capture and 2 for the menu, so the work it asks
        // for is not done inside Qt's signal.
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
    if (!state.tray) {
        // Errors (a hotkey taken by another program, a capture that failed) must reach someone;
        // the information balloons speak of the tray icon and of the moment, so they wait for it.
        if (error) std::fprintf(stderr, "Lumetra：%s\n", text.c_str());
        return;
    }
    state.tray->showMessage("Lumetra", QString::fromStdString(text),
                            error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information);
}

void fill_tray_menu(QMenu& menu, const std::vector<MenuEntry>& entries, settings::Theme theme) {
    add_entries(menu, entries, menu_icon_style(theme));
}

std::optional<std::uint32_t> show_tray_menu(ResidentState& state) {
    QMenu menu;
    // Quick actions are loaded from the data directory at each showing, not taken from
    // state.quick_actions.
    fill_tray_menu(menu, build_tray_menu(state.settings, settings::load_quick_actions(state.data_dir)), state.settings.theme);
    const auto* chosen = menu.exec(QCursor::pos());
    if (!chosen) return std::nullopt;
    return chosen->data().toUInt();
}

void show_quick_toasts(ResidentState& state) {
    while (!state.toasts.empty()) {
        // Copied and taken off the queue before it is shown: a reference would dangle after
        // pop_front, and a nested call during the showing would find only the toasts still
        // waiting.
        const auto toast = state.toasts.front();
        state.toasts.pop_front();
        show_quick_toast(toast, state.settings.theme);
    }
}

}  // namespace brivanta::resident
