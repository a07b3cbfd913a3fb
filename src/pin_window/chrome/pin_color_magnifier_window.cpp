/*
 * Keeps one tool window beside the pointer and holds back its first appearance until a frame of
 * the newest sample has been painted. Each show checks the sample, computes the target and raises
 * the generation, then opens a window, restarts the wait of a hidden one, or moves and refreshes a
 * shown one. The view draws from the shared state and reports the generation it painted, which the
 * placement request compares with the one it wants. View and callbacks hold the state weakly, so a
 * late call after the owner is gone does nothing.
 */
#include "pin_window/chrome/pin_color_magnifier_window.hpp"

#include <unistd.h>

#include <string>

#include "grab/remote_display.hpp"
#include "pin_window/chrome/chrome_presentation.hpp"
#include "pin_window/pin_bounds.hpp"
#include "platform/window_attributes.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

platform::PhysicalRect physical(const core::DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

// The line and its newline go out in one call; a failed write is ignored because nothing depends
// on the message.
void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

// Has to live in a shared_ptr, because the placement callbacks are built from weak_from_this. The
// app and host are held by reference and must outlive it.
struct PinColorMagnifierWindow::State : std::enable_shared_from_this<State> {
    State(ui::App& a, PinHost& h) : app(a), host(h) {}

    ui::App& app;
    PinHost& host;
    ui::WindowHandle window;
    // Replaced as a whole by each show and never changed in place; the view draws an empty root
    // while it is null.
    std::shared_ptr<const MagnifierContent> content;
    core::DesktopRect target;
    // Raised with each new content; the grid records the one it painted, so the first show waits
    // for a frame of the newest content.
    std::uint64_t generation = 0;
    // Held by its own shared pointer so that a paint callback can write it without keeping the
    // state alive. It starts at 0, which no request waits for, since the generation is raised
    // before the first placement.
    std::shared_ptr<std::uint64_t> painted_generation = std::make_shared<std::uint64_t>(0);
    // Set once a placement succeeds. It decides whether the next show moves the window or starts
    // the wait again.
    bool shown = false;
    ui::Task placement;

    // Looked up afresh at each use, so a pin that was closed, is closing or is hidden counts as
    // absent.
    ui::Window* pin() const {
        ui::Window* w = app.window(host.pin_window());
        return w && !w->is_closing() && w->is_visible() ? w : nullptr;
    }

    // The wait is cancelled before the window goes, so it cannot act on a closing window. Clearing
    // the handle makes the next show open a new one; calling this with no window is harmless.
    void close_window() {
        placement.cancel();
        shown = false;
        if (app.window(window)) (void)app.close_window(window);
        window = {};
    }

    // Until the first frame is on screen the window waits, fully transparent, at its target; a
    // new target while it waits starts the wait again there.
    void start_placement(bool topmost) {
        ChromePresentation request;
        request.window = window;
        request.target = target;
        request.topmost = topmost;
        // Copied by value: when a later show raises the generation, this request no longer counts
        // as current.
        const std::uint64_t wanted = generation;
        request.current = [weak = weak_from_this(), wanted] {
            auto self = weak.lock();
            return self && self->generation == wanted && self->pin() != nullptr;
        };
        // Equality is needed here, as a frame painted from an older sample must not reveal the
        // window.
        request.content_painted = [weak = weak_from_this(), wanted] {
            auto self = weak.lock();
            return self && *self->painted_generation == wanted;
        };
        request.timeout_error = core::BilingualText::untranslated("取色放大镜未获得正确尺寸的新首帧");
        request.done = [weak = weak_from_this()](core::Result<void> outcome) {
            auto self = weak.lock();
            if (!self) return;
            // The task ends with this answer (cancelling from inside its own tick is safe).
            self->placement.cancel();
            // The pin may have been hidden or closed during the wait, so a successful outcome
            // alone is not enough to count as shown.
            if (outcome && self->pin()) {
                self->shown = true;
                return;
            }
            // Reached for two reasons: the placement failed, or it succeeded after the pin had
            // gone. Both are logged and close the window, and a later show can try again.
            const std::string reason =
                outcome ? std::string("取色放大镜显示前宿主已失效") : outcome.error().message().zh;
            write_stderr_line("取色放大镜：" + reason);
            self->close_window();
        };
        placement = present_chrome_window(app, std::move(request));
    }
};

namespace {

class MagnifierView final : public ui::View {
public:
    explicit MagnifierView(std::weak_ptr<PinColorMagnifierWindow::State> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window&) override {
        auto state = state_.lock();
        auto root = ui::div().w(ui::Length::full()).h(ui::Length::full());
        if (!state || !state->content) return root;
        const MagnifierContent& content = *state->content;
        const auto& palette = theme::theme_palette(state->app);
        // The formula yields a whole number, so the cast drops nothing and canvas and element have
        // the same width.
        const float width = magnifier_logical_width(content);
        const auto grid = std::make_shared<const image::BgraImage>(
            paint_magnifier_grid(content, static_cast<std::uint32_t>(width)));
        // The content check has already placed the pointer cell inside the patch, so this index
        // needs no test.
        const std::uint8_t* cell =
            &content.patch.pixels[(static_cast<std::size_t>(content.pointer_row) * content.patch.width + content.pointer_column) * 4];
        // Reorders B, G, R, A bytes into 0xRRGGBBAA: bytes 10, 20, 30, FF (hex) become 0x302010FF.
        const ui::Rgba picked =
            ui::rgba(static_cast<std::uint32_t>(cell[2]) << 24 | static_cast<std::uint32_t>(cell[1]) << 16 |
                     static_cast<std::uint32_t>(cell[0]) << 8 | cell[3]);
        // A translucent colour is laid over the light grey that the grid's checker also uses.
        auto swatch = ui::div()
                          .size(14, 14)
                          .border(ui::Edges::all(1))
                          .border_color(ui::rgb(palette.border))
                          .bg(ui::rgb(0xE0E0E0))
                          .child(ui::div().w(ui::Length::full()).h(ui::Length::full()).bg(picked));
        auto hint = [&](std::string_view zh, std::string_view en) {
            return ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text(std::string(settings::pick_ui_text(zh, en))));
        };
        // Taken at render time, not at paint time: if new content arrived in between, the old
        // picture would otherwise be recorded as the new one.
        const std::uint64_t generation = state->generation;
        return ui::Element(
            std::move(root)
                .flex_col()
                .p(8)
                .border(ui::Edges::all(1))
                .border_color(ui::rgb(palette.border))
                .bg(ui::rgb(palette.surface))
                .text_color(ui::rgb(palette.text_primary))
                .font_family("Consolas")
                .font_size(12)
                .child(ui::img(ui::RenderImage::create({grid}), 1)
                           .w(ui::Length::px(width))
                           .h(ui::Length::px(kMagnifierGridHeight))
                           .on_paint([painted = state->painted_generation, generation](const ui::Bounds&, ui::Window&) {
                               *painted = generation;
                           }))
                .child(ui::div()
                           .flex_col()
                           .items(ui::Align::center)
                           .w(ui::Length::px(width))
                           .gap(6)
                           .child(ui::text(content.coordinate_text))
                           .child(ui::div().flex_row().items(ui::Align::center).gap(7).child(std::move(swatch)).child(
                               ui::text(content.color_text)))
                           .child(hint("Shift 格式 · P 坐标", "Shift format · P coordinates"))
                           .child(hint("C 复制 · Alt/Esc 退出", "C copy · Alt/Esc exit"))));
    }

private:
    std::weak_ptr<PinColorMagnifierWindow::State> state_;
};

}  // namespace

PinColorMagnifierWindow::PinColorMagnifierWindow(ui::App& app, PinHost& host)
    : state_(std::make_shared<State>(app, host)) {}

PinColorMagnifierWindow::~PinColorMagnifierWindow() { state_->close_window(); }

bool PinColorMagnifierWindow::open() const { return state_->app.window(state_->window) != nullptr; }

void PinColorMagnifierWindow::close() { state_->close_window(); }

// Both refusals return before the state is touched, so a sample already on screen stays as it was.
core::Result<void> PinColorMagnifierWindow::show(MagnifierContent content) {
    State& s = *state_;
    BRIVANTA_TRY_VOID(check_magnifier_content(content));
    ui::Window* pin = s.pin();
    if (!pin) return core::Error::unavailable(core::BilingualText::untranslated("取色放大镜宿主已关闭或隐藏"));
    const platform::PhysicalRect work = work_area_at(content.pointer.x, content.pointer.y);
    // Sizes are raised to 1 before the cast, since a negative one would turn into a huge unsigned
    // value.
    const core::DesktopRect work_rect{work.x, work.y, static_cast<std::uint32_t>(std::max(work.width, 1)),
                                      static_cast<std::uint32_t>(std::max(work.height, 1))};
    // Has to run before the content is moved into the state on the next statement.
    s.target = place_color_magnifier(content, work_rect, pin->scale_factor());
    s.content = std::make_shared<const MagnifierContent>(std::move(content));
    // Raised before any placement starts, because the request copies this number, and a request
    // still waiting for the older sample becomes stale.
    ++s.generation;
    // If the pin's state cannot be read, the magnifier is kept on top so that it does not end up
    // behind the pin.
    const bool topmost = platform::window_is_topmost(pin->native_window()).value_or(true);
    ui::Window* window = s.app.window(s.window);
    if (!window) {
        ui::WindowOptions options;
        options.bounds = physical(s.target);
        options.kind = ui::WindowKind::tool;
        options.title = std::string(settings::pick_ui_text("Lumetra · 取色放大镜", "Lumetra · Color magnifier"));
        options.taskbar = false;
        options.frameless = true;
        options.topmost = topmost;
        // It never takes the keys or the pointer: those stay with the pin.
        options.focusable = false;
        options.focus = false;
        options.click_through = true;
        // Opened hidden; the placement started below is what brings it on screen.
        options.show = false;
        std::weak_ptr<State> weak = state_;
        BRIVANTA_TRY(s.window, s.app.open_window(options, [weak](ui::Window&) { return std::make_shared<MagnifierView>(weak); }));
        window = s.app.window(s.window);
        (void)platform::set_window_owner(window->native_window(), pin->native_window());
        // The mark keeps it out of our own grabs only; other programs still see it.
        (void)grab::set_window_capture_exclusion(window->native_window(), 0);
        s.start_placement(topmost);
        return core::ok();
    }
    // Still waiting for its first frame: the wait starts over with the new target and generation.
    if (!s.shown) {
        s.start_placement(topmost);
        return core::ok();
    }
    // Position and topmost state are set only when they differ. A failed topmost query counts as
    // equal and leaves the window alone.
    if (window->physical_bounds() != physical(s.target)) window->set_physical_bounds(physical(s.target));
    if (platform::window_is_topmost(window->native_window()).value_or(topmost) != topmost) {
        (void)platform::set_window_topmost(window->native_window(), topmost);
    }
    // Needed even when the bounds did not change, because the colours and texts did.
    window->refresh();
    return core::ok();
}

}  // namespace brivanta::pin_window
