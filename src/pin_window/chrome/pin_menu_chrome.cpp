/*
 * Puts the pin menu on screen in a window of its own and ties the menu's state machine to that
 * window, to the pin and to timers. Opening computes a layout, reopens the state machine, creates
 * the window on first use and then waits for a frame of the right size before showing it. The
 * state machine calls back through the `PinMenuHost` overrides, which start its deferred work
 * here. Region, hide and presentation callbacks carry the generation they were started with and
 * check it again when they run, because the menu may have been closed or reopened meanwhile.
 */
#include "pin_window/chrome/pin_menu_chrome.hpp"

#include <unistd.h>

#include <string>

#include "pin_window/chrome/chrome_presentation.hpp"
#include "pin_window/chrome/pin_color_magnifier_window.hpp"
#include "pin_window/chrome/pin_menu.hpp"
#include "pin_window/chrome/pin_toolbar_window.hpp"
#include "pin_window/chrome/pin_menu_view.hpp"
#include "pin_window/chrome/pin_menu_window.hpp"
#include "pin_window/pin_bounds.hpp"
#include "platform/window_attributes.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/app.hpp"

namespace brivanta::pin_window {

namespace {

class PinMenuChrome;

// Holds references only: `menu_` belongs to the `PinMenuChrome` that opened the window, so the
// view must not render after that object is gone.
class MenuView final : public ui::View {
public:
    MenuView(ui::App& app, PinMenu& menu) : app_(app), menu_(menu) {}
    // The theme is read on each render, so a theme change shows at the next redraw without
    // reopening the menu.
    ui::Element render(ui::Window&) override { return render_pin_menu(menu_, theme::theme_is_light(app_)); }

private:
    ui::App& app_;
    PinMenu& menu_;
};

// The newline is joined on first so that text and line end go out in a single write. A failed or
// short write is ignored.
void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// Stands between two callers: the pin drives it as `PinChrome`, and the `PinMenu` it owns calls
// back into it as `PinMenuHost`.
class PinMenuChrome final : public PinChrome, public PinMenuHost {
public:
    // `PinMenu`'s constructor only stores the reference, so `*this` can be passed before the other
    // members exist.
    PinMenuChrome(ui::App& app, PinHost& host)
        : app_(app), host_(host), menu_(*this), toolbar_(app, host, [this] { (void)close_menu(); }), magnifier_(app, host) {}

    // The handle is looked up first because the window may never have been opened or may already
    // be closed. It is closed here because its view refers to `menu_`.
    ~PinMenuChrome() override {
        if (app_.window(window_)) (void)app_.close_window(window_);
    }

    // ---- PinChrome
    core::Result<void> show_menu(ui::Point at) override {
        ui::Window* pin = app_.window(host_.pin_window());
        if (!pin) return core::Error::unavailable({"贴图窗口已关闭", "The pin window is closed"});
        // `at` is logical and relative to the pin window; scaled and added to the physical origin
        // it becomes a desktop point. With the window at x 100 and scale 1.5, `at.x` 40 gives 100
        // + 60 = 160.
        const auto bounds = pin->physical_bounds();
        const float scale = pin->scale_factor();
        const auto x = bounds.x + static_cast<std::int32_t>(std::lround(at.x * scale));
        const auto y = bounds.y + static_cast<std::int32_t>(std::lround(at.y * scale));
        const auto work = work_area_at(x, y);
        const auto layout = compute_pin_menu_layout(x, y, {work.x, work.y, work.width, work.height}, scale);
        const PinMenuSnapshot snapshot = host_.menu_snapshot();
        // Reopening comes before any window work, so the first render already finds the new
        // snapshot and layout, and the callbacks below get the new generation.
        const auto generation = menu_.reopen(snapshot, layout);
        const core::DesktopRect target{layout.window_left, layout.window_top, layout.window_width, layout.window_height};
        // The window is created once and found by its handle on later opens; the options below
        // therefore apply to the first open, and `present` passes the position and topmost setting
        // anew each time.
        ui::Window* window = app_.window(window_);
        if (!window) {
            ui::WindowOptions options;
            options.bounds = {target.x, target.y, static_cast<std::int32_t>(target.width), static_cast<std::int32_t>(target.height)};
            options.title = std::string(settings::pick_ui_text("Lumetra · 贴图菜单", "Lumetra · Pin menu"));
            options.taskbar = false;
            options.frameless = true;
            options.transparent = true;
            options.topmost = snapshot.always_on_top;
            // The pin keeps the keys and hands them over (forward_key).
            options.focusable = false;
            options.focus = false;
            // Created hidden; `present` brings it on screen.
            options.show = false;
            BRIVANTA_TRY(window_, app_.open_window(options, [this](ui::Window&) { return std::make_shared<MenuView>(app_, menu_); }));
            window = app_.window(window_);
            (void)platform::set_window_owner(window->native_window(), pin->native_window());
        }
        shape_window(generation, menu_.page_generation());
        present(generation, target, snapshot.always_on_top);
        return core::ok();
    }

    bool close_menu() override {
        if (!menu_.shown()) return false;
        menu_.close();
        return true;
    }

    // Keys are refused while no menu is open, which leaves them to the pin. The four modifiers are
    // folded into one flag: Ctrl+Up arrives as "up" with `any_modifier` true.
    bool forward_key(const ui::KeyDownEvent& key) override {
        if (!menu_.shown()) return false;
        const bool modified = key.modifiers.control || key.modifiers.alt || key.modifiers.shift || key.modifiers.platform;
        return menu_.handle_key({key.key, modified});
    }

    bool forward_wheel(const ui::ScrollWheelEvent&) override { return false; }

    core::Result<void> set_toolbar_shown(bool shown) override {
        if (!shown) {
            toolbar_.hide();
            return core::ok();
        }
        return toolbar_.show();
    }

    // Only the toolbar follows the pin; an open menu stays where `show_menu` placed it.
    void pin_changed() override { toolbar_.follow(); }
    std::optional<platform::NativeWindow> toolbar_window() const override { return toolbar_.shown_native_window(); }
    bool menu_shown() const override { return menu_.shown(); }

    void dismiss_popup() override { toolbar_.close_property_popup(); }

    core::Result<void> show_colour_magnifier(const MagnifierContent& content) override { return magnifier_.show(content); }
    void hide_colour_magnifier() override { magnifier_.close(); }
    bool colour_magnifier_shown() const override { return magnifier_.open(); }

    // ---- PinMenuHost
    PinMenuContext query_context() override { return pin_menu_context(host_.menu_snapshot()); }

    // Spawned instead of called directly, so the action does not run inside the menu's own key or
    // click handling.
    void run_action_later(PinAction action) override {
        action_task_ = ui::spawn([this, action] { host_.run_action(action); });
    }

    void notify_pin_view() override {
        if (ui::Window* pin = app_.window(host_.pin_window())) pin->refresh();
    }

    void redraw_menu() override {
        if (ui::Window* window = app_.window(window_)) window->refresh();
    }

    void start_hover_timer(std::uint64_t timer_generation, PinMenuPage page) override {
        hover_task_ = ui::timer_once(static_cast<int>(kPinMenuHoverDelay.count()), [this, timer_generation, page] {
            menu_.fire_hover_timer(timer_generation, page);
        });
    }

    void refresh_region(std::uint64_t open_generation, std::uint64_t page_generation, PinMenuPage) override {
        shape_window(open_generation, page_generation);
    }

    // The check is repeated when the task runs. If generation 3 closes and the menu reopens as 4
    // before that, `hidden_with(3)` is false and the reopened window stays visible.
    void hide_window_later(std::uint64_t open_generation) override {
        hide_task_ = ui::spawn([this, open_generation] {
            if (!menu_.hidden_with(open_generation)) return;
            if (ui::Window* window = app_.window(window_)) window->hide();
        });
    }

private:
    // The menu comes on screen once a frame of its size is drawn, above others as its pin is;
    // a later open replaces the wait, and an open that never gets its frame stays hidden.
    void present(std::uint64_t generation, const core::DesktopRect& target, bool topmost) {
        ChromePresentation request;
        request.window = window_;
        request.target = target;
        request.topmost = topmost;
        // The wait is worth continuing only while this same open is still shown and the pin window
        // exists.
        request.current = [this, generation] { return menu_.current_open(generation) && app_.window(host_.pin_window()); };
        request.timeout_error = core::BilingualText::untranslated("贴图菜单未获得正确尺寸的新首帧");
        // Both generations are reported, so the line tells an open that was overtaken by a later
        // one from an open that is still current.
        request.timed_out = [this, generation](const PresentedFrameFacts& facts) {
            PinMenuTimeoutReport report;
            if (const ui::Window* window = app_.window(window_)) report.window = window->native_window();
            report.generation = generation;
            report.current_generation = menu_.open_generation();
            report.requested_visible = menu_.shown();
            report.frame = facts;
            write_stderr_line(describe_pin_menu_timeout(report));
        };
        // `show_menu` returns ok without waiting for this outcome, so a failed presentation shows
        // up only on stderr.
        request.done = [this](core::Result<void> outcome) {
            present_task_.cancel();
            if (!outcome) write_stderr_line("贴图菜单：" + outcome.error().message().zh);
        };
        present_task_ = present_chrome_window(app_, std::move(request));
    }

    // The window shows only its panels, with rounded corners, once a frame of the page is drawn.
    void shape_window(std::uint64_t open_generation, std::uint64_t page_generation) {
        ui::Window* window = app_.window(window_);
        if (!window) return;
        window->on_next_frame([this, open_generation, page_generation](ui::Window& w) {
            // Another page or another open may have come before the frame was drawn; its own
            // request sets the region then.
            if (!menu_.region_request_current(open_generation, page_generation)) return;
            const auto& layout = menu_.layout();
            const auto diameter = pin_menu_corner_diameter(layout);
            std::vector<platform::PhysicalRect> region;
            // The region is the union of the pieces of each panel, so the part of the window
            // beside or around the panels is cut away.
            for (const auto& panel : pin_menu_region_list(layout, menu_.open_submenu_rect())) {
                for (const auto& r : rounded_region_rects(panel, diameter)) region.push_back({r.x, r.y, r.width, r.height});
            }
            (void)platform::set_window_region(w.native_window(), region);
        });
        // Asks for a redraw so that the callback gets its frame even when nothing else changes.
        window->refresh();
    }

    ui::App& app_;
    PinHost& host_;
    PinMenu menu_;
    // Empty until the first `show_menu`. Each use goes through `app_.window`, whose null result
    // covers both a missing and a closed window.
    ui::WindowHandle window_;
    // The tasks are declared after `menu_` and so destroyed before it; their callbacks capture
    // `this` and use the menu.
    ui::Task action_task_;
    ui::Task hover_task_;
    ui::Task hide_task_;
    ui::Task present_task_;
    PinToolbarWindow toolbar_;
    PinColorMagnifierWindow magnifier_;
};

}  // namespace

// The lambda captures nothing: each call builds a separate chrome from the host it is given, and
// that host must outlive it because the chrome keeps a reference.
PinChromeFactory pin_menu_chrome_factory() {
    return {[](PinHost& host) -> std::unique_ptr<PinChrome> {
        return std::make_unique<PinMenuChrome>(host.app(), host);
    }};
}

}  // namespace brivanta::pin_window
