/*
 * Shows one background job as a window with its sources, its buttons and a status line. Clicks,
 * keys and close requests all go through the job slot, which decides whether a run starts, is
 * cancelled or lets the window close. A run gets a cancel token and works on a background task;
 * its completion handler then sets the status, or closes the window if that was asked for
 * meanwhile. Drawing reads the slot and the status afresh, so the handlers refresh the window
 * after changing them.
 */
#include "tools/tool_job_window.hpp"

#include <memory>
#include <optional>

#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "tools/tool_window_chrome.hpp"
#include "ui/tool_job_slot.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::tools {

namespace {

// At most this many source names are listed; the rest are counted.
constexpr std::size_t kListedSources = 12;

// What a run changes and render reads. Members are destroyed in reverse order, so the task goes
// before the slot.
struct JobState {
    // The one job and the close protocol; a view destroyed under its job cancels it.
    ui::ToolJobSlot slot;
    // Text already picked in the interface language when it was set, whereas the button labels are
    // picked at each render.
    std::string status;
    bool error = false;
    ui::Task task;
};

class ToolJobView final : public ToolView {
public:
    // The application is held by reference and must outlive the view.
    ToolJobView(ui::App& app, ToolJob job) : app_(app), job_(std::move(job)) {}

    ui::Element render(ui::Window&) override {
        const theme::ThemePalette& palette = theme::theme_palette(app_);
        std::vector<ui::Element> names;
        const ToolWindowPalette rows = fill_tool_window_palette(app_);
        for (std::size_t i = 0; i < job_.sources.size() && i < kListedSources; ++i) {
            const auto& source = job_.sources[i];
            // The element id comes from the index, so two sources with the same path still get
            // distinct rows; the number shown starts at 1.
            names.push_back(build_tool_numbered_row("tool-job-source-" + std::to_string(i), i + 1,
                                                    toolbar::toolbar_icon(toolbar::icon::kFile, rows.secondary_text,
                                                                          toolbar::embedded_icons(), 18),
                                                    source.filename().string(), source.parent_path().string(), rows));
        }
        // With 15 sources, 12 rows are listed and this line reads "and 3 more".
        if (job_.sources.size() > kListedSources) {
            const std::size_t more = job_.sources.size() - kListedSources;
            names.push_back(ui::text(std::string(settings::pick_ui_text_pair(
                                         {"另有 " + std::to_string(more) + " 张", "and " + std::to_string(more) + " more"})))
                                .text_color(ui::rgb(palette.text_muted)));
        }
        const std::string start_label{settings::pick_ui_text(state_.slot.running() ? "处理中…" : "开始", state_.slot.running() ? "Working…" : "Start")};
        ui::Element start = ui::div()
                                .id_as(ui::ElementId("tool-job-start"))
                                .child(ui::text(start_label).text_color(ui::rgb(palette.on_accent)))
                                .bg(ui::rgb(palette.accent))
                                .padding(ui::Edges::xy(16, 6))
                                .rounded(ui::Corners::all(6))
                                .cursor(ui::CursorKind::pointing_hand)
                                .opacity(state_.slot.running() ? 0.45F : 1.0F);
        // While a job runs the button is dimmed and gets no click handler; the Enter key below
        // needs its own check for the same rule.
        if (!state_.slot.running()) {
            start = std::move(start).on_click([this](const ui::MouseUpEvent&, ui::EventContext& cx) { this->start(cx.window()); });
        }
        ui::Element buttons = ui::div().flex_row().gap(8).child(std::move(start));
        if (state_.slot.running()) {
            const std::string cancel_label{settings::pick_ui_text("取消", "Cancel")};
            buttons = std::move(buttons).child(
                ui::div()
                    .id_as(ui::ElementId("tool-job-cancel"))
                    .child(ui::text(cancel_label).text_color(ui::rgb(palette.text_primary)))
                    .bg(ui::rgb(palette.control))
                    .padding(ui::Edges::xy(16, 6))
                    .rounded(ui::Corners::all(6))
                    .cursor(ui::CursorKind::pointing_hand)
                    .on_click([this](const ui::MouseUpEvent&, ui::EventContext& cx) { cancel(cx.window()); }));
        }
        const ui::Rgba status_colour = ui::rgb(state_.error ? palette.danger : palette.text_muted);
        return ui::div()
            .flex_col()
            .gap(10)
            .p(20)
            .w(ui::Length::full())
            .h(ui::Length::full())
            .bg(ui::rgb(palette.surface))
            .track_focus(focus_)
            .on(ui::EventType::key_down,
                [this](const ui::InputEvent& event, ui::EventContext& cx) {
                    // std::get throws on another alternative, so this relies on the handler being
                    // registered for key_down only.
                    const auto& key = std::get<ui::KeyDownEvent>(event);
                    if (key.key == "enter" && !state_.slot.running()) this->start(cx.window());
                    if (key.key == "escape" && state_.slot.running()) cancel(cx.window());
                })
            .child(ui::text(job_.title).font_size(18).text_color(ui::rgb(palette.text_primary)))
            .child(ui::div().flex_col().gap(4).children_from(std::move(names)))
            .child(std::move(buttons))
            .child(ui::text(state_.status).text_color(status_colour));
    }

    // The host reads this before reusing a window: while the slot is busy, a new request under the
    // same key opens a second window instead of replacing this view.
    bool tool_idle() const override { return !state_.slot.busy(); }
    // A job in progress is cancelled and keeps its window until it returns: what it has written
    // stays, and the window then closes.
    bool tool_close_requested(ui::Window& window) override {
        // When the slot does not allow the close at once, the completion handler in start closes
        // the window later. The error flag is cleared so that the notice is drawn in the muted
        // colour.
        if (state_.slot.request_close()) return true;
        state_.error = false;
        state_.status = std::string(settings::pick_ui_text_pair(ui::kCancellingAndClosing));
        window.refresh();
        return false;
    }
    ui::FocusHandle tool_focus() const override { return focus_; }

private:
    // The job has no options: every run is of generation 1.
    void start(ui::Window& window) {
        // Without a token the slot has refused the run, and the status stays as it was.
        auto token = state_.slot.start(1, 0);
        if (!token) return;
        state_.error = false;
        state_.status.clear();
        window.refresh();
        state_.task = window.spawn_background<core::Result<core::BilingualText>>(
            [run = job_.run, token = *token] { return run(token); },
            [this, token = *token](core::Result<core::BilingualText> done, ui::Window& w) {
                // A completion whose token the slot no longer accepts is dropped before it can
                // touch the status.
                if (!state_.slot.finish_if_matches(token)) return;
                // A pending close wins over the result: the window goes away and neither the
                // summary nor the error is shown.
                if (state_.slot.closing()) {
                    w.close();
                    return;
                }
                state_.error = !done;
                // Summary and error message are both bilingual, so one pick serves either; this
                // also replaces any cancelling notice.
                state_.status = std::string(settings::pick_ui_text_pair(done ? *done : done.error().message()));
                w.refresh();
            });
    }

    // Files already written stay; the job reports the rest as cancelled.
    void cancel(ui::Window& window) {
        // This only asks the job to stop. The slot is released when the job returns and its
        // completion handler runs, so the window keeps showing the notice until then.
        if (!state_.slot.cancel()) return;
        state_.status = std::string(settings::pick_ui_text("正在取消，已成功的文件保留…", "Cancelling; saved files will be kept…"));
        window.refresh();
    }

    ui::App& app_;
    ToolJob job_;
    JobState state_;
    ui::FocusHandle focus_;
};

}  // namespace

// No close guard is installed here; open_tool_window does that for the windows it opens itself.
std::shared_ptr<ToolView> new_tool_job_view(ui::App& app, ToolJob job) { return std::make_shared<ToolJobView>(app, std::move(job)); }

core::Result<ui::WindowHandle> open_tool_job_window(ui::App& app, const ToolWindowSpec& spec, ToolJob job) {
    // The job is moved out on the call, so this builder works once only, which is what
    // ToolViewBuilder promises.
    return open_tool_window<ToolJobView>(app, spec, [&app, job = std::move(job)](ui::Window&) mutable {
        return std::make_shared<ToolJobView>(app, std::move(job));
    });
}

}  // namespace brivanta::tools
