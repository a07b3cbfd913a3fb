// capture_copy_to_clipboard [RUNS] [undrawn|drawn] [paste-at-enter|paste-after] [WIDTHxHEIGHT]
//
// Enter in the capture window with a 1920 × 1080 area (or the size given, up to 3840x2160 for a 4K
// screen; over a busy desktop with 100 annotations):
// the time from the copy action to the moment another client has read the PNG back (`xclip -o`),
// RUNS times (default 15) with each of two background owners, in turn: `lumetra-clipboard-owner`,
// which the programs start, and `lumetra-studio` started again in its owner mode, as the capture
// window's copy did before it existed. Before each copy the window's painter draws the view once, as the window has
// when Enter reaches it (its scene built, its canvas composed); with "undrawn" the copy starts
// from a view no window drew. With "paste-at-enter" the reader is started at Enter, beside the copy
// action, as a paste in a program already running would ask: the time is then the earliest a
// paste gets the PNG, without the reader's own start after the action. Prints the median, p95 and the slowest run, and the copy action's
// own share, per owner. Needs an X display (run it under scripts/with-display).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "capture_view/capture_dispatcher.hpp"
#include "capture_window/capture_paint.hpp"
#include "capture_window_fixture.hpp"
#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "platform/clipboard_owner.hpp"

using namespace brivanta;
using Clock = std::chrono::steady_clock;

namespace {

// The window's part of a copy: the clipboard, served as the capture window serves it (without a
// resident program), by the given owner.
class CopyHost final : public capture_view::CaptureHost {
public:
    platform::ClipboardOwnerProgram owner;

    void redraw() override {}
    void close_window() override {}
    core::Result<void> copy_image(const image::BgraImage& image, const core::DesktopRect& placement) override {
        return clipboard::copy_capture_to_clipboard(image, {nullptr, owner},
                                                    clipboard::ExactPlacement{placement.x, placement.y, 1.0f});
    }
    core::Result<void> copy_text(const std::string&) override { return core::ok(); }
    core::Result<void> copy_text_and_html(const std::string&, const std::string&) override { return core::ok(); }
    core::Result<void> add_to_history(const image::BgraImage&) override { return core::ok(); }
    void remember_last_region(const core::DesktopRect&) override {}
    void start_save(image::BgraImage, bool, core::CancelToken) override {}
    bool show_quick_toast(const std::string&, const core::DesktopRect&) override { return false; }
    void start_refresh(const capture_view::RefreshJob&) override {}
    void show_again() override {}
    void start_pin() override {}
    core::Result<void> open_pin(const capture_view::PinHandoffRequest&) override { return core::ok(); }
    void start_live_window_pin() override {}
    core::Result<void> open_live_pin(const capture_view::LivePinStart&) override { return core::ok(); }
    void start_text_capture() override {}
    void release_pointer_capture() override {}
    void end_toolbar_drag() override {}
    void reset_toolbar_placement() override {}
    bool step_control_layer(float) override { return false; }
    bool apply_theme(settings::Theme) override { return true; }
    core::Result<core::Point<std::int32_t>> cursor_position() override { return core::Point<std::int32_t>{}; }
    core::Result<void> move_cursor(core::Point<std::int32_t>) override { return core::ok(); }
    bool sync_pointer_from_cursor() override { return false; }
    bool window_focused() override { return true; }
    core::Result<platform::PointerButtons> pointer_buttons() override { return platform::PointerButtons{}; }
    bool holds_pointer_capture() override { return false; }
    bool window_covers(const core::DesktopRect&) override { return true; }
    std::optional<capture_view::PresentedFrame> presented_frame() override { return std::nullopt; }
    std::vector<core::PointF> gather_pen_samples(vector::PenSampleCursor&, core::PointF position, std::uint32_t) override {
        return {position};
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const bool drawn = !(argc > 2 && std::string(argv[2]) == "undrawn");
    const bool paste_at_enter = argc > 3 && std::string(argv[3]) == "paste-at-enter";
    std::uint32_t width = bench::kWidth, height = bench::kHeight;
    if (argc > 4 && std::sscanf(argv[4], "%ux%u", &width, &height) != 2) {
        std::fprintf(stderr, "the size is WIDTHxHEIGHT, as 3840x2160\n");
        return 2;
    }
    if (!core::Environment::from_process().display) {
        std::fprintf(stderr, "needs an X display: run under scripts/with-display\n");
        return 2;
    }
    const std::vector<std::string> owner_mode = {std::string(platform::kClipboardOwnerArgument)};
    const platform::ClipboardOwnerProgram owners[] = {{LUMETRA_CLIPBOARD_OWNER, owner_mode}, {LUMETRA_STUDIO, owner_mode}};
    const char* const owner_names[] = {"lumetra-clipboard-owner", "lumetra-studio started again"};
    QGuiApplication qt(argc, argv);
    QImage frame(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    CopyHost host;
    std::vector<double> ms[2], action_ms[2];
    for (int turn = 0; turn < 2 * runs; ++turn) {
        const int which = turn % 2;
        host.owner = owners[which];
        auto view = bench::busy_view(true, width, height);
        capture_view::set_selection(view, image::PixelRect{0, 0, width, height});
        if (drawn) {
            QPainter qp(&frame);
            ui::PaintCache cache;
            ui::Painter painter(qp, cache);
            capture_window::plain_capture_painter()(
                view, {{0, 0}, {static_cast<float>(width), static_cast<float>(height)}}, painter, 1.0f);
        }
        // A stale clipboard must not count as this run's copy.
        (void)std::system("printf x | xclip -selection clipboard -i >/dev/null 2>&1");
        const auto read_back = [] {
            while (std::system("xclip -selection clipboard -t image/png -o 2>/dev/null | head -c 4 | grep -q PNG") != 0) {
            }
            return Clock::now();
        };
        const auto start = Clock::now();
        auto reader = paste_at_enter ? std::async(std::launch::async, read_back) : std::future<Clock::time_point>{};
        capture_view::dispatch_capture_action(view, {capture_view::CaptureActionKind::Copy}, host);
        action_ms[which].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const auto readable = paste_at_enter ? reader.get() : read_back();
        ms[which].push_back(std::chrono::duration<double, std::milli>(readable - start).count());
    }
    std::printf("Enter -> PNG readable on the clipboard, %ux%u area with 100 annotations, %s, %s, %d runs per owner\n",
                width, height, drawn ? "after the window's frame" : "undrawn view",
                paste_at_enter ? "paste started at Enter" : "paste started after the action", runs);
    const auto p95 = [](const std::vector<double>& sorted) { return sorted[(sorted.size() * 95 - 1) / 100]; };
    for (int which = 0; which < 2; ++which) {
        std::sort(ms[which].begin(), ms[which].end());
        std::sort(action_ms[which].begin(), action_ms[which].end());
        const auto& total = ms[which];
        const auto& action = action_ms[which];
        std::printf("%-28s median %.1f ms, p95 %.1f ms, slowest %.1f ms (the copy action itself: median %.1f ms, p95 %.1f ms)\n",
                    owner_names[which], total[total.size() / 2], p95(total), total.back(), action[action.size() / 2],
                    p95(action));
    }
    return 0;
}
