/*
 * Shows one image beside its scan settings and the barcodes found in it, and copies their text.
 * Clicks and keys change `state_`, and a refresh then makes `render` build the elements again from
 * it. A scan starts with a ticket from `state_`: a worker runs `run_scan`, a timer polls the
 * progress, and `finish_scan` gives the outcome back to `state_`, which answers whether to redraw,
 * do nothing or close. The generation number and the cancel token tie the worker's return to the
 * scan that started it.
 */
#include "main_window/barcode_scanner_window.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "barcode/barcode_scan.hpp"
#include "core/geometry.hpp"
#include "image/image_limits.hpp"
#include "main_window/state/barcode_tool_state.hpp"
#include "main_window/tool_window_kit.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "toolbar/ui_kit.hpp"
#include "ui/executor.hpp"
#include "ui/painter.hpp"
#include "ui/render_image.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {
namespace {

using settings::pick_ui_text;
using settings::pick_ui_text_pair;

// The tools' image checks: 32,000,000 pixels with sides of at most 65,535.
constexpr image::ImageLimits kSourceLimits{32'000'000, 65'535};
// Ten looks a second at the progress; the window is redrawn only when `poll_progress` says there
// is something to show.
constexpr int kProgressPollMs = 100;
constexpr float kSidebarWidth = 320;
// Controls that take no clicks while a scan runs or the window closes.
constexpr float kInert = 0.45f;

// What the scan task hands back: its outcome, and the preview when it was asked to make one.
struct ScanReturn {
    // Holds the preview's error instead of a report when making the preview failed.
    core::Result<barcode::BarcodeScanReport> outcome;
    // Empty when no preview was asked for and when making it failed; `outcome` tells the two
    // apart.
    std::optional<image::BgraImage> preview;
};

// On a worker. A preview that fails or is cancelled ends the task before any scanning.
ScanReturn run_scan(const barcode::BarcodeScanRequest& request, bool make_preview) {
    std::optional<image::BgraImage> preview;
    if (make_preview) {
        // The preview and the scan share the request's cancel token, so one cancel stops the task
        // in either step.
        auto made = barcode::barcode_scan_preview(*request.source, request.cancel);
        if (!made) return {core::Result<barcode::BarcodeScanReport>(std::unexpected(std::move(made).error())), std::nullopt};
        preview = std::move(*made);
    }
    // With `make_preview` false the preview goes back empty, and the view keeps the one it has.
    return {barcode::scan_barcodes(request), std::move(preview)};
}

// The halo first in the window's background colour, then the accent over it, so the mark shows
// on light and dark barcodes alike.
void stroke_twice(ui::Painter& painter, ui::Point from, ui::Point to, float halo, float line,
                  const theme::ThemePalette& palette) {
    // One path serves both strokes, so they share a centre line. A halo of 4 under a line of 2
    // leaves a rim of 1 on each side. The accent must come second, or the wider halo would cover
    // it.
    ui::Path path;
    path.move_to(from).line_to(to);
    painter.stroke_path(path, ui::rgb(palette.surface), halo);
    painter.stroke_path(path, ui::rgb(palette.accent), line);
}

// The location line of `hit` over the picture fitted into `box`, with a cross at each end. Ends
// that fall outside the source's pixel centres draw nothing.
void paint_location(ui::Painter& painter, const core::Rect<double>& fitted, std::uint32_t width, std::uint32_t height,
                    const barcode::BarcodeResult& hit, const theme::ThemePalette& palette) {
    // Both ends are mapped through the same rectangle the picture is painted into, so the mark
    // stays on the barcode at any window size.
    const auto a = core::pixel_center_in_rect(hit.x1, hit.y1, width, height, fitted);
    const auto b = core::pixel_center_in_rect(hit.x2, hit.y2, width, height, fitted);
    // One missing end drops the whole mark, since a line needs both.
    if (!a || !b) return;
    const auto at = [](const core::Point<double>& p) { return ui::Point{static_cast<float>(p.x), static_cast<float>(p.y)}; };
    stroke_twice(painter, at(*a), at(*b), 4, 2, palette);
    for (const auto& end : {at(*a), at(*b)}) {
        // Each arm reaches 5 to either side of the end, which makes a cross 10 wide and 10 high.
        stroke_twice(painter, {end.x - 5, end.y}, {end.x + 5, end.y}, 4, 1.5f, palette);
        stroke_twice(painter, {end.x, end.y - 5}, {end.x, end.y + 5}, 4, 1.5f, palette);
    }
}

ui::Element group_title(std::string text, const theme::ThemePalette& palette) {
    return ui::text(std::move(text)).font_size(12).font_weight(ui::FontWeight::semibold).text_color(ui::rgb(palette.text_muted));
}

// The view must be owned by a `shared_ptr` before it is rendered: the click handlers take
// `weak_from_this()`, which is empty for an object that has no such owner, and each click would
// then do nothing.
class BarcodeScannerView final : public BarcodeToolView, public std::enable_shared_from_this<BarcodeScannerView> {
public:
    BarcodeScannerView(ui::Window& window, std::shared_ptr<const image::BgraImage> source, clipboard::ClipboardKeeper keeper)
        : app_(window.app()), handle_(window.handle()), source_(std::move(source)), keeper_(std::move(keeper)) {
        // Keys reach `on_key` through the root element, which tracks this handle, so the view
        // takes the focus as soon as it is made.
        window.focus(focus_);
    }

    // Asks for more than `running()`: a pending close also counts as busy.
    bool tool_idle() const override { return !state_.busy(); }
    bool request_close() override { return state_.request_close(); }
    ui::FocusHandle tool_focus() const override { return focus_; }

    ui::Element render(ui::Window& window) override {
        const auto& palette = theme::theme_palette(window.app());
        // The whole window, or the part of it a window of several tools gives the view.
        return ui::div().flex_row().w(ui::Length::full()).h(ui::Length::full()).bg(ui::rgb(palette.surface))
            .text_color(ui::rgb(palette.text_primary)).font_size(14).track_focus(focus_)
            .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& cx) { on_key(event, cx); })
            .child(sidebar(palette))
            .child(ui::div().flex_col().grow(1).min_w(ui::Length::px(0)).h(ui::Length::full()).p(16).gap(10)
                       .child(caption(palette))
                       .child(preview_area(palette))
                       .child(status_row(palette)));
    }

private:
    void on_key(const ui::InputEvent& event, ui::EventContext& cx) {
        const auto* key = std::get_if<ui::KeyDownEvent>(&event);
        if (!key) return;
        const auto& held = key->modifiers;
        // Only a bare Escape counts; with a modifier held it passes on untouched.
        if (key->key == "escape" && !held.control && !held.alt && !held.shift && !held.platform) {
            // Stopped before the repeat check, so the repeats of a held Escape are swallowed too.
            cx.stop_propagation();
            // One press does one thing. If repeats counted, holding Escape could cancel the scan
            // and then, once the scan had returned, close the window as well.
            if (key->is_repeat) return;
            if (state_.running()) cancel(cx.window());
            else close_request();
            return;
        }
        // `state_` decides what there is to copy; with nothing to copy, the clipboard is left as
        // it is.
        if (key->key == "c" && held.control) copy_selected(cx.window());
    }

    // A click handler that runs `run` on the view while it is shown.
    template <class Run>
    auto on(Run run) {
        // The handler lives in the element tree and holds the view weakly, so it does not keep the
        // view alive. A click that arrives after the view is gone finds no owner and is dropped.
        return [weak = weak_from_this(), run](const ui::MouseUpEvent&, ui::EventContext& cx) {
            if (auto view = weak.lock()) run(*view, cx.window());
        };
    }

    ui::Element sidebar(const theme::ThemePalette& palette) {
        const bool busy = state_.busy();
        auto chips = ui::div().flex_row().flex_wrap().gap(6);
        // The loop index is at once the enum value, the position in `formats()` and the number in
        // the element's id, so the format values must run from 0 without gaps.
        for (std::size_t i = 0; i < barcode::kBarcodeFormatCount; ++i) {
            auto chip = toolbar::preset_chip("barcode-format-" + std::to_string(i),
                                             barcode::barcode_format_name(static_cast<barcode::BarcodeFormat>(i)),
                                             state_.formats()[i], true, palette);
            // While busy the chip gets no click handler at all; the opacity only shows it. The
            // chosen formats therefore cannot be changed from here during a scan.
            if (busy) chip = ui::Element(std::move(chip).opacity(kInert));
            else chip = ui::Element(std::move(chip).on_click(on([i](BarcodeScannerView& v, ui::Window& w) {
                v.state_.toggle_format(i);
                w.refresh();
            })));
            chips = std::move(chips).child(std::move(chip));
        }
        // The label names what the click will do: "None" when all formats are chosen, otherwise
        // "All". The chip itself is never drawn as chosen.
        auto all = toolbar::preset_chip("barcode-all", std::string(state_.all_formats() ? pick_ui_text("全不选", "None") : pick_ui_text("全选", "All")),
                                        false, true, palette);
        if (busy) all = ui::Element(std::move(all).opacity(kInert));
        else all = ui::Element(std::move(all).on_click(on([](BarcodeScannerView& v, ui::Window& w) {
            v.state_.toggle_all();
            w.refresh();
        })));
        chips = std::move(chips).child(std::move(all));

        auto inverted = ui::div().id_as("barcode-inverted").flex_row().items(ui::Align::center).gap(8).min_h(ui::Length::px(30))
                            .child(ui::text(std::string(pick_ui_text("也识别反色条码", "Also try inverted"))).font_size(13).grow(1))
                            .child(toolbar::toggle_switch(state_.inverted(), palette));
        // The same rule as for the chips: dimmed and without a handler while busy.
        if (busy) inverted = std::move(inverted).opacity(kInert);
        else inverted = std::move(inverted).cursor(ui::CursorKind::pointing_hand).on_click(on([](BarcodeScannerView& v, ui::Window& w) {
            v.state_.toggle_inverted();
            w.refresh();
        }));

        const auto count = std::to_string(state_.result_count());
        return ui::div().id_as("barcode-sidebar").flex_col().gap(10).p(16).w(ui::Length::px(kSidebarWidth)).shrink(0)
            .h(ui::Length::full()).overflow_y_scroll().border(ui::Edges{0, 1, 0, 0}).border_color(ui::rgb(palette.border))
            .child(group_title(std::string(pick_ui_text("码制", "Formats")), palette))
            .child(std::move(chips))
            .child(group_title(std::string(pick_ui_text("选项", "Options")), palette).margin(ui::Edges{8, 0, 0, 0}))
            .child(std::move(inverted))
            .child(group_title(std::string(pick_ui_text("结果 · ", "Results · ")) + count, palette).margin(ui::Edges{8, 0, 0, 0}))
            .child(results(palette));
    }

    ui::Element results(const theme::ThemePalette& palette) {
        auto list = ui::div().flex_col().gap(2);
        // With no results the list gives way to a line of text from `state_`. This return also
        // guards the report, which is dereferenced below without another check.
        if (state_.result_count() == 0) {
            return std::move(list).child(ui::text(std::string(pick_ui_text_pair(state_.derived_text()))).font_size(12)
                                             .text_color(ui::rgb(palette.text_muted)));
        }
        const bool busy = state_.busy();
        const auto& hits = state_.report()->results;
        // `page()` counts from 0. With 32 to a page and 70 hits, page 2 starts at 64, and the end
        // is the smaller of 70 and 96, so 6 rows are shown.
        const std::size_t first = state_.page() * kBarcodePageSize;
        const std::size_t end = std::min(hits.size(), first + kBarcodePageSize);
        for (std::size_t i = first; i < end; ++i) list = std::move(list).child(hit_row(i, hits[i], busy, palette));
        // A single page needs no pager: 32 hits show none, 33 show one with two pages.
        if (hits.size() <= kBarcodePageSize) return list;
        const std::size_t page = state_.page(), pages = state_.page_count();
        // Builds one arrow of the pager. `target` is the page it leads to; on the first page the
        // previous arrow is given 0, because `page - 1` would wrap round in an unsigned type.
        const auto pager_button = [&](const char* id, toolbar::ToolbarIcon icon, bool enabled, std::size_t target) {
            const bool live = enabled && !busy;
            auto button = toolbar::toolbar_icon_button(id, icon, live ? 0u : toolbar::button_flag::kDisabled, palette,
                                                       toolbar::embedded_icons());
            // A dead arrow is returned before a handler is attached, so it is disabled in effect
            // and not just in looks.
            if (!live) return button;
            // `target` is captured by value, as the handler runs long after this call and its
            // locals are gone.
            return std::move(button).on_click(on([target](BarcodeScannerView& v, ui::Window& w) {
                v.state_.go_to_page(target);
                w.refresh();
            }));
        };
        return std::move(list).child(
            ui::div().flex_row().items(ui::Align::center).justify(ui::Justify::center).gap(10).margin(ui::Edges{6, 0, 0, 0})
                .child(pager_button("barcode-prev", toolbar::icon::kChevronUp, page > 0, page > 0 ? page - 1 : 0))
                .child(ui::text(std::to_string(page + 1) + " / " + std::to_string(pages)).font_size(12))
                .child(pager_button("barcode-next", toolbar::icon::kChevron, page + 1 < pages, page + 1)));
    }

    // `index` is the position in the whole result list, not on the page, so the numbers run on:
    // with 32 to a page, the second page begins at 33. The selection and the element ids use the
    // same index.
    ui::Element hit_row(std::size_t index, const barcode::BarcodeResult& hit, bool busy, const theme::ThemePalette& palette) {
        const bool selected = state_.selected() == index;
        auto number = ui::div().size(22, 22).shrink(0).rounded(ui::Corners::all(11)).bg(ui::rgb(palette.control))
                                .items(ui::Align::center).justify(ui::Justify::center).font_size(11)
                                .child(ui::text(std::to_string(index + 1)));
        auto copy = toolbar::toolbar_icon_button("barcode-copy-" + std::to_string(index), toolbar::icon::kCopy,
                                                 busy ? toolbar::button_flag::kDisabled : 0u, palette, toolbar::embedded_icons());
        auto row = ui::div().id_as("barcode-hit-" + std::to_string(index)).flex_row().items(ui::Align::center).gap(8)
                       .padding(ui::Edges::xy(8, 5)).rounded(ui::Corners::all(6))
                       .child(std::move(number))
                       .child(ui::div().flex_col().grow(1).min_w(ui::Length::px(0))
                                  .child(ui::text(std::string(pick_ui_text_pair(barcode_display_text(hit.text)))).font_size(13).no_wrap())
                                  .child(ui::text(barcode::barcode_format_name(hit.format)).font_size(11).no_wrap()
                                             .text_color(ui::rgb(palette.text_muted))));
        if (selected) row = std::move(row).bg(ui::rgb(palette.selected));
        // During a scan the row is shown dimmed, with neither the row's handler nor the copy
        // button's.
        if (busy) return std::move(row).opacity(kInert).child(std::move(copy));
        // Selects first, since `copy_selected` copies whatever is selected. The copied row is thus
        // also the one marked on the preview.
        copy = std::move(copy).on_click(on([index](BarcodeScannerView& v, ui::Window& w) {
            v.state_.select(index);
            v.copy_selected(w);
        }));
        // A click on the row itself selects it and leaves the clipboard alone.
        return std::move(row).hover_bg(ui::rgb(palette.hover)).cursor(ui::CursorKind::pointing_hand)
            .on_click(on([index](BarcodeScannerView& v, ui::Window& w) {
                v.state_.select(index);
                w.refresh();
            }))
            .child(std::move(copy));
    }

    ui::Element caption(const theme::ThemePalette& palette) const {
        const auto w = std::to_string(source_->width), h = std::to_string(source_->height);
        // The text mentions the line only while a barcode is selected, because without a selection
        // no line is drawn.
        const core::BilingualText text = state_.selected()
                                             ? core::BilingualText{w + " × " + h + " 像素 · 线条标出所选条码的扫描位置",
                                                                   w + " × " + h + " px · the line marks the selected barcode"}
                                             : core::BilingualText{w + " × " + h + " 像素", w + " × " + h + " px"};
        return ui::div().flex_row().items(ui::Align::center).h(ui::Length::px(24)).font_size(12)
            .text_color(ui::rgb(palette.text_muted)).child(ui::text(std::string(pick_ui_text_pair(text))).no_wrap());
    }

    ui::Element preview_area(const theme::ThemePalette& palette) const {
        auto area = ui::div().flex_col().grow(1).min_h(ui::Length::px(0)).w(ui::Length::full()).rounded(ui::Corners::all(6))
                        .border(ui::Edges::all(1)).border_color(ui::rgb(palette.border)).overflow_hidden();
        // There is no preview until the first scan has returned one, so this branch covers the
        // first run, and also a first scan that failed or was cancelled while making it.
        if (!preview_) {
            const auto text = state_.running() ? pick_ui_text("正在准备预览…", "Preparing preview…")
                                               : pick_ui_text("预览未就绪，可重新识别", "Preview is not ready; scan again");
            return std::move(area).items(ui::Align::center).justify(ui::Justify::center)
                .child(toolbar::section_header_label(std::string(text), palette));
        }
        std::optional<barcode::BarcodeResult> hit;
        // The selection is checked against the current number of results before it is used as an
        // index. The hit is then copied out, so the paint function does not depend on the report
        // staying in place.
        if (const auto selected = state_.selected(); selected && *selected < state_.result_count())
            hit = state_.report()->results[*selected];
        // The paint function runs after this call has returned, so the picture, the sizes, the hit
        // and the palette are all captured by value.
        return std::move(area).child(
            ui::canvas([picture = *preview_, width = source_->width, height = source_->height, hit, palette](
                           const ui::Bounds& bounds, ui::Painter& painter) {
                // The fit is worked out again at each paint from the canvas's current size, with
                // fractions of a pixel cut off.
                const auto fit = core::fit_contain_centered(width, height, static_cast<std::uint32_t>(bounds.size.width),
                                                            static_cast<std::uint32_t>(bounds.size.height));
                // The fit's offsets count from the canvas's own corner, so its left and top are
                // added. At a scale of 0.5 a picture of 400 by 200 is painted 200 by 100. The
                // values stay in double until they are drawn, as the marks are computed from them
                // too.
                const core::Rect<double> fitted{bounds.left() + double{fit.offset_x}, bounds.top() + double{fit.offset_y},
                                                static_cast<double>(width) * fit.scale, static_cast<double>(height) * fit.scale};
                painter.paint_image(picture, {{static_cast<float>(fitted.x), static_cast<float>(fitted.y)},
                                              {static_cast<float>(fitted.width), static_cast<float>(fitted.height)}});
                // Painted after the picture, which would otherwise cover the mark.
                if (hit) paint_location(painter, fitted, width, height, *hit, palette);
            }).w(ui::Length::full()).h(ui::Length::full()));
    }

    ui::Element status_row(const theme::ThemePalette& palette) {
        const auto row = state_.status_row();
        // Every kind other than error and idle takes the normal text colour.
        const auto colour = row.kind == ToolStatusKind::error  ? palette.danger
                            : row.kind == ToolStatusKind::idle ? palette.text_muted
                                                               : palette.text_primary;
        auto actions = ui::div().flex_row().gap(8).items(ui::Align::center).min_h(ui::Length::px(34))
                           .child(ui::text(std::string(pick_ui_text_pair(row.text))).font_size(13).text_color(ui::rgb(colour)).grow(1));
        // Cancel is offered for a running scan only, and goes away once the window is closing,
        // when the close is already waiting for the scan to return.
        if (state_.running() && !state_.closing()) {
            actions = std::move(actions).child(
                tool_window_button(std::string(pick_ui_text("取消", "Cancel")), false, palette).id_as("barcode-cancel")
                    .on_click(on([](BarcodeScannerView& v, ui::Window& w) { v.cancel(w); })));
        }
        const bool busy = state_.busy();
        if (state_.result_count() > 0) {
            auto copy_all = tool_window_button(std::string(pick_ui_text("复制全部", "Copy all")), false, palette).id_as("barcode-copy-all");
            if (busy) copy_all = std::move(copy_all).opacity(kInert);
            else copy_all = std::move(copy_all).on_click(on([](BarcodeScannerView& v, ui::Window& w) { v.copy_all(w); }));
            actions = std::move(actions).child(std::move(copy_all));
        }
        // Depends on there being a report, not on its hits: a scan that found nothing still turns
        // the label into "Scan again".
        const auto scan_label = state_.report() ? pick_ui_text("重新识别", "Scan again") : pick_ui_text("识别", "Scan");
        auto scan = tool_window_button(std::string(scan_label), true, palette).id_as("barcode-scan");
        // `may_scan` has the last word on the button; when it says no, the button is dimmed and
        // gets no handler.
        if (state_.may_scan()) scan = std::move(scan).on_click(on([](BarcodeScannerView& v, ui::Window& w) { v.start_scan(w); }));
        else scan = std::move(scan).opacity(kInert);
        return std::move(actions).child(std::move(scan));
    }

    void start_scan(ui::Window& window) {
        auto ticket = state_.start_scan(source_);
        // Without a ticket no task and no timer starts; the refresh at the end still shows what
        // `state_` now has to say.
        if (ticket) {
            // Brings the focus back to the root after a click, so that Escape can cancel the scan.
            window.focus(focus_);
            // The generation and the token are copied out first, because the request is moved into
            // the worker's function below.
            const auto generation = ticket->generation;
            const core::CancelToken token = ticket->request.cancel;
            // Whether to make a preview is settled here, before the worker starts, so the worker
            // never reads `preview_`. It works only on the request it was given, and its result
            // comes back in a `shared_ptr`.
            scan_ = window.spawn_background<std::shared_ptr<ScanReturn>>(
                [request = std::move(ticket->request), make_preview = !preview_.has_value()] {
                    return std::make_shared<ScanReturn>(run_scan(request, make_preview));
                },
                [this, token, generation](std::shared_ptr<ScanReturn> returned, ui::Window& w) {
                    finish_scan(token, generation, std::move(*returned), w);
                });
            // The timer belongs to one generation and stops itself at the first tick that finds
            // `state_` no longer polling for it, so `finish_scan` need not stop it.
            poll_ = ui::timer_repeat(kProgressPollMs, [this, generation] {
                if (!state_.polling(generation)) {
                    poll_.cancel();
                    return;
                }
                if (state_.poll_progress(generation)) {
                    // The timer is given no window, so it looks the window up by its handle and
                    // skips the refresh when there is none.
                    if (auto* shown = app_.window(handle_)) shown->refresh();
                }
            });
        }
        window.refresh();
    }

    void finish_scan(const core::CancelToken& token, std::uint64_t generation, ScanReturn returned, ui::Window& window) {
        // Only the outcome is moved into `state_`; the preview stays in `returned` and is used
        // only if the answer is to redraw.
        switch (state_.finish_scan(token, generation, std::move(returned.outcome))) {
        // Returns at once, since a window that is being closed needs no refresh.
        case BarcodeNext::close: close(); return;
        case BarcodeNext::nothing: break;
        case BarcodeNext::redraw:
            // The preview is made once and kept for the window's life.
            if (returned.preview && !preview_) preview_ = ui::RenderImage::from_image(std::move(*returned.preview));
            break;
        }
        window.refresh();
    }

    void cancel(ui::Window& window) {
        // Only `state_` is told. The task in `scan_` is kept, so its return still goes through
        // `finish_scan`, which is also where a waiting close is carried out.
        state_.cancel();
        window.refresh();
    }

    // Shared end of both copy commands: `state_` supplies the text, or nothing. Only a failed
    // write is reported back to it, and the refresh comes either way, so the status row shows the
    // result.
    void put_on_clipboard(const std::optional<std::string>& text, ui::Window& window) {
        if (text) {
            if (auto written = clipboard::copy_text_to_clipboard(*text, keeper_); !written) state_.copy_failed(written.error().message());
        }
        window.refresh();
    }

    void copy_selected(ui::Window& window) { put_on_clipboard(state_.copy_selected(), window); }
    void copy_all(ui::Window& window) { put_on_clipboard(state_.copy_all(), window); }

    // Escape when no scan runs: a running scan is cancelled first and the window goes when it returns.
    void close_request() {
        // True means the window can go now. Otherwise the close waits in `state_`, and the refresh
        // shows the controls as busy.
        if (state_.request_close()) close();
        else if (auto* window = app_.window(handle_)) window->refresh();
    }

    // Both ways of closing from within the view end here: Escape, and a scan that returns into a
    // closing view.
    void close() { (void)app_.close_window(handle_); }

    // A plain reference, so the app must outlive the view.
    ui::App& app_;
    // Kept in place of a pointer to the window, which is looked up afresh when code without a
    // window at hand needs it.
    ui::WindowHandle handle_;
    // Never changed after the check in `open_barcode_tool`; each scan is started on this same
    // image.
    std::shared_ptr<const image::BgraImage> source_;
    clipboard::ClipboardKeeper keeper_;
    BarcodeToolState state_;
    // Set by the first scan that returns one; later scans see it and skip making another.
    std::optional<ui::RenderImage> preview_;
    ui::FocusHandle focus_;
    ui::Task scan_;
    ui::Task poll_;
};

}  // namespace

core::Result<std::shared_ptr<BarcodeToolView>> open_barcode_tool(ui::Window& window,
                                                                 std::shared_ptr<const image::BgraImage> source,
                                                                 clipboard::ClipboardKeeper keeper) {
    // Must come before the size check, which dereferences the pointer.
    if (!source) return core::Error::bad_input({"图片尺寸或像素无效", "The image size or pixels are invalid"});
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(*source, kSourceLimits));
    // Made with `make_shared` so that `weak_from_this()` works in the click handlers. The image
    // and the keeper are moved only here, after both checks have passed.
    return std::shared_ptr<BarcodeToolView>(std::make_shared<BarcodeScannerView>(window, std::move(source), std::move(keeper)));
}

}  // namespace brivanta::main_window
