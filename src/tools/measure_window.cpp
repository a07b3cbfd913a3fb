/*
 * Shows a scaled preview of one image and turns pointer positions over it into readings of the
 * full source. A worker scales the preview; until it reports back, the sidebar buttons and the
 * colour field are disabled and probing gives nothing. Each paint records where the picture lies,
 * the mouse handlers map through that rectangle into the measuring state, and the next render
 * rebuilds the sidebar, status line and marks from that state. Closing during a job only cancels
 * it, and the window closes once the job's completion runs.
 */
#include "tools/measure_window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPainter>
#include <fmt/format.h>

#include "clipboard/clipboard_write.hpp"
#include "image/image_limits.hpp"
#include "platform/clipboard_owner.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "tools/measure_state.hpp"
#include "tools/preview_picture.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_host.hpp"
#include "tools/tool_source.hpp"
#include "ui/element.hpp"
#include "ui/painter.hpp"
#include "ui/text.hpp"
#include "ui/window.hpp"

namespace brivanta::tools {
namespace {

namespace fs = std::filesystem;
using settings::pick_ui_text_pair;

// The preview is at most this size: sampling always reads the full source.
constexpr std::uint32_t kPreviewWidth = 960;
constexpr std::uint32_t kPreviewHeight = 600;
// The rulers' bands: left, top, and the margin kept on the other two sides.
constexpr double kRulerLeft = 48, kRulerTop = 20, kRulerMargin = 8;

// Alpha is dropped, so a swatch shows a translucent colour at full strength. Red 0x4A, green 0x90
// and blue 0xD9 pack into 0x4A90D9.
ui::Rgba opaque(const Colour& c) { return ui::rgb((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b); }

class MeasureWindowView final : public ToolView {
public:
    // Members are initialised in declaration order, not in the order written here. The field takes
    // its first text from state_, so state_ has to stay declared before colour_field_.
    MeasureWindowView(ui::App& app, image::BgraImage source, clipboard::ClipboardKeeper keeper)
        : app_(app), source_(std::move(source)), keeper_(std::move(keeper)),
          // Enter converts; any other change only redraws (the hint follows the text). The view
          // owns the field, so the field never reports to a view that is gone.
          colour_field_(toolbar::TextField::create(toolbar::TextFieldModel::plain(state_.applied_text(), "#RRGGBB / rgb(0, 0, 0)"),
                                                   {{}, [this](toolbar::TextFieldEvent event) {
                                                        if (event == toolbar::TextFieldEvent::Submit) convert();
                                                        if (ui::Window* window = app_.window(window_)) window->refresh();
                                                    }})) {}

    // A view that is being replaced or closed stops its preview job.
    ~MeasureWindowView() override {
        // A job is still pending only when preview_job_ holds a value; finish_preview() empties it
        // once the result is in.
        if (preview_job_) preview_job_->cancel_and_drop();
    }

    // A window waiting to close does not count as idle either, even though its job has already
    // been told to stop.
    bool tool_idle() const override { return !preview_job_ && !closing_; }
    bool tool_close_requested(ui::Window& window) override { return cancel_and_close(window); }
    ui::FocusHandle tool_focus() const override { return focus_; }

    // The preview is scaled on a worker; pointer mapping and colour reads use the full source.
    void start_preview(ui::Window& window) {
        // One guard serves the first start and every retry: nothing happens when a preview exists,
        // when a job is still pending (even a cancelled one) or when the window is closing.
        if (preview_ || preview_job_ || closing_) return;
        preview_job_ = core::CancelSource();
        // The number travels by value into the completion, where finish_preview() compares it with
        // the newest one and drops a report that belongs to another job.
        const std::uint64_t job = ++preview_jobs_;
        // The field is locked for the length of the job, matching the buttons, which button()
        // disables while working() is true. finish_preview() unlocks it.
        colour_field_->model().set_enabled(false);
        status_ = {"正在准备预览…", "Preparing preview…"};
        status_is_error_ = false;
        // The worker's lambda captures the image and a cancel token but not the view, so view
        // members are touched only in the completion, which is handed the window.
        preview_task_ = window.spawn_background<core::Result<image::BgraImage>>(
            [source = source_, cancel = core::CancelToken(*preview_job_)] {
                return scale_preview_picture(source, kPreviewWidth, kPreviewHeight, cancel);
            },
            [this, job](core::Result<image::BgraImage> scaled, ui::Window& w) { finish_preview(job, std::move(scaled), w); });
        window.refresh();
    }

    ui::Element render(ui::Window& window) override {
        // Remembered because convert(), use() and the field's event callback receive no window and
        // look it up through this handle. They check the lookup for null.
        window_ = window.handle();
        const auto& palette = theme::theme_palette(app_);
        auto main = ui::div().flex_col().grow(1).min_w(ui::Length::px(0)).gap(6).p(10)
                        .child(caption_row(palette))
                        .child(canvas(palette).grow(1));
        // The element tree is rebuilt from the current members on every render, so a state change
        // shows only after a refresh. Keys are handled on this outermost element, whose focus
        // handle is also the one that convert(), use() and a press on the picture give focus to.
        return ui::div()
            .w(ui::Length::full())
            .h(ui::Length::full())
            .flex_col()
            .bg(ui::rgb(palette.surface))
            .text_color(ui::rgb(palette.text_primary))
            .track_focus(focus_)
            .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& cx) { key(event, cx); })
            .child(ui::div().flex_row().grow(1).min_h(ui::Length::px(0)).child(sidebar(window, palette)).child(std::move(main)))
            .child(ui::div().id_as("measure-status").flex_row().items(ui::Align::center).gap(8).padding(ui::Edges::xy(12, 4)).font_size(12)
                       .child(ui::div().grow(1).min_w(ui::Length::px(0))
                                  .text_color(ui::rgb(status_is_error_ ? palette.danger : palette.text_muted)).child(ui::text(status_line())))
                       .child(status_action(palette)));
    }

private:
    using Run = std::function<void(MeasureWindowView&)>;

    // Stays true after a cancel request until the completion runs, which keeps controls disabled
    // and a second job from starting in between.
    bool working() const { return preview_job_.has_value(); }

    void finish_preview(std::uint64_t job, core::Result<image::BgraImage> scaled, ui::Window& window) {
        // An empty preview_job_ means the result was already dealt with; a different number means
        // it belongs to an older job.
        if (!preview_job_ || job != preview_jobs_) return;
        // Read before the reset below destroys the source. The flag matters even on success: a
        // cancel may arrive after the worker has finished scaling, and the picture is then
        // discarded.
        const bool cancelled = preview_job_->is_cancelled();
        preview_job_.reset();
        if (!closing_) colour_field_->model().set_enabled(true);
        // The second half of cancel_and_close(): the job has now reported, so the postponed close
        // goes ahead. The job was reset above, so a close request arriving from here on is
        // answered with true.
        if (closing_) {
            window.close();
            return;
        }
        // A preview is kept only when scaling succeeded and nobody cancelled. The next branch
        // tests the flag before the error, because a result that succeeded but was cancelled has
        // no error to read.
        if (scaled && !cancelled) {
            preview_ = ui::RenderImage::from_image(std::move(*scaled));
            status_ = {};
            status_is_error_ = false;
        } else if (cancelled || scaled.error().kind() == core::ErrorKind::cancelled) {
            // Cancelling is an expected outcome, so it is shown in the muted colour instead of the
            // error colour. With no preview and no job left, status_action() now offers the retry.
            status_ = {"预览已取消，可重新准备", "Preview cancelled; retry when ready"};
            status_is_error_ = false;
        } else {
            // The fields stay usable after a failure: colour conversion needs no preview, and the
            // retry action appears beside this message.
            status_ = scaled.error().message();
            status_is_error_ = true;
        }
        window.refresh();
    }

    void cancel_preview(ui::Window& window) {
        // The job is only asked to stop here; preview_job_ stays set until finish_preview() runs,
        // so the cancelling text stands until that replaces it.
        if (!preview_job_) return;
        preview_job_->cancel_and_drop();
        status_ = {"正在取消预览…", "Cancelling preview…"};
        status_is_error_ = false;
        window.refresh();
    }

    // True when the window may close at once; a running job is stopped first and the window
    // closes when it reports back.
    bool cancel_and_close(ui::Window& window) {
        // With no job pending, nothing has to be waited for. Otherwise the caller must leave the
        // window open, and a repeated request takes the same path and gets false again.
        if (!preview_job_) return true;
        preview_job_->cancel_and_drop();
        // Set before returning so that finish_preview() closes the window instead of showing the
        // result. Nothing sets it back to false.
        closing_ = true;
        colour_field_->model().set_enabled(false);
        status_ = {"正在取消并关闭…", "Cancelling and closing…"};
        status_is_error_ = false;
        window.refresh();
        return false;
    }

    // Cancel while the preview is made, Retry when there is none.
    ui::Element status_action(const theme::ThemePalette& palette) {
        // At most one of the two can hold, since one needs a pending job and the other needs none.
        // Neither holds while closing or once the preview is ready, and an empty element then
        // takes the place.
        const bool cancel = working() && !closing_;
        const bool retry = !preview_ && !working() && !closing_;
        if (!cancel && !retry) return ui::div();
        // Built by hand instead of through button(), which removes the click handler while a job
        // is pending, exactly when Cancel has to work.
        return ui::div().id_as(cancel ? "measure-cancel" : "measure-preview").padding(ui::Edges::xy(8, 3)).rounded(ui::Corners::all(6))
            .border(ui::Edges::all(1)).border_color(ui::rgb(palette.border)).hover_bg(ui::rgb(palette.hover))
            .cursor(ui::CursorKind::pointing_hand)
            .child(ui::text(pick_ui_text_pair(cancel ? core::BilingualText{"取消", "Cancel"} : core::BilingualText{"重新准备预览", "Retry preview"})))
            .on_click([this, cancel](const ui::MouseUpEvent&, ui::EventContext& cx) {
                if (cancel) cancel_preview(cx.window());
                else start_preview(cx.window());
            });
    }

    ui::Element button(std::string id, std::string label, bool enabled, const theme::ThemePalette& palette, Run run,
                       bool chosen = false) {
        auto b = ui::div().id_as(std::move(id)).padding(ui::Edges::xy(8, 4)).rounded(ui::Corners::all(6)).font_size(12)
                     .border(ui::Edges::all(1)).border_color(ui::rgb(chosen ? palette.accent : palette.border))
                     .child(ui::text(std::move(label)));
        // A disabled button is the same element dimmed, returned before a click handler is
        // attached. The pending job and the closing state are tested here, so callers pass only
        // their own condition.
        if (!enabled || working() || closing_) return std::move(b).opacity(0.45f);
        return std::move(b).hover_bg(ui::rgb(palette.hover)).cursor(ui::CursorKind::pointing_hand)
            .on_click([this, run = std::move(run)](const ui::MouseUpEvent&, ui::EventContext& cx) {
                // The view is passed in as an argument, so most callers can use lambdas without
                // captures. The refresh after it means an action does not have to request its own
                // redraw.
                run(*this);
                cx.window().refresh();
            });
    }

    ui::Element group(std::string title, const theme::ThemePalette& palette) {
        return ui::div().flex_col().gap(6).child(ui::div().font_size(13).font_weight(ui::FontWeight::semibold)
                                                     .text_color(ui::rgb(palette.text_primary)).child(ui::text(std::move(title))));
    }

    ui::Element hint(std::string text, const theme::ThemePalette& palette) {
        return ui::div().font_size(12).text_color(ui::rgb(palette.text_muted)).child(ui::text(std::move(text)));
    }

    // The main text follows the chosen notation, so switching it rewrites the hovered, kept and
    // converted rows together. The caption is shown as given.
    ui::Element swatch_row(std::string id, const Colour& colour, std::string caption, const theme::ThemePalette& palette) {
        return ui::div().id_as(std::move(id)).flex_row().gap(8).items(ui::Align::center)
            .child(ui::div().size(24, 24).rounded(ui::Corners::all(4)).bg(opaque(colour)).border(ui::Edges::all(1))
                       .border_color(ui::rgb(palette.border)))
            .child(ui::div().flex_col().grow(1)
                       .child(ui::div().font_size(13).child(ui::text(format_color_notation(colour, state_.notation()))))
                       .child(ui::div().font_size(11).text_color(ui::rgb(palette.text_muted)).child(ui::text(std::move(caption)))));
    }

    ui::Element sidebar(ui::Window& window, const theme::ThemePalette& palette) {
        auto side = ui::div().id_as("measure-sidebar").w(ui::Length::px(260)).shrink(0).flex_col().gap(14).p(12)
                        .overflow_y_scroll().bg(ui::rgb(palette.control));
        // Mode.
        const bool measuring = state_.measuring();
        // The buttons reflect measuring(), which covers both measuring steps, so Measure stays
        // highlighted from the A press to the B press. Pressing it again in the middle keeps the
        // step.
        auto mode = group(pick_ui_text_pair({"模式", "Mode"}), palette)
                        .child(ui::div().id_as("measure-mode").flex_row().gap(6)
                                   .child(button("measure-mode-pick", pick_ui_text_pair({"取色", "Pick color"}), true, palette,
                                                 [](MeasureWindowView& v) { v.state_.set_measuring(false); }, !measuring))
                                   .child(button("measure-mode-measure", pick_ui_text_pair({"测距", "Measure"}), true, palette,
                                                 [](MeasureWindowView& v) { v.state_.set_measuring(true); }, measuring)));
        // The hint uses the exact step instead: after A is set it asks for B, and after B it asks
        // for a new A.
        const core::BilingualText mode_hint = state_.mode() == MeasureMode::pick_color
                                                  ? core::BilingualText{"点击图像保留颜色，最多 8 个。", "Click the image to keep a color (up to 8)."}
                                              : state_.mode() == MeasureMode::measure_start
                                                  ? core::BilingualText{"点击起点 A。", "Click the start point A."}
                                                  : core::BilingualText{"点击终点 B。", "Click the end point B."};
        side = std::move(side).child(std::move(mode).child(hint(pick_ui_text_pair(mode_hint), palette)));
        // Pixel under the pointer and the notation.
        auto pixel = group(pick_ui_text_pair({"当前像素", "Pixel"}), palette);
        // The row shows the sample stored by the last move or press, so it disappears when the
        // pointer leaves the picture within the canvas or the rulers are switched.
        if (const auto& hover = state_.hover()) {
            pixel = std::move(pixel).child(swatch_row("measure-probe", colour_of(*hover), format_pixel_sample(*hover), palette))
                        .child(ui::div().flex_row().gap(6)
                                   .child(button("measure-use-probe", pick_ui_text_pair({"使用", "Use"}), true, palette,
                                                 [](MeasureWindowView& v) { v.use(v.state_.use_hover()); }))
                                   .child(button("measure-copy-probe", pick_ui_text_pair({"复制", "Copy"}), true, palette,
                                                 [](MeasureWindowView& v) { v.copy(v.state_.hover_text()); })));
        } else {
            pixel = std::move(pixel).child(hint(pick_ui_text_pair({"把鼠标移到图像上查看像素。", "Hover the image to inspect a pixel."}), palette));
        }
        auto formats = ui::div().id_as("measure-format").flex_row().gap(4);
        const std::pair<ColorNotation, const char*> notations[] = {
            {ColorNotation::Hex, "HEX"}, {ColorNotation::Rgb, "RGB"}, {ColorNotation::Hsl, "HSL"}, {ColorNotation::Hsv, "HSV"}};
        // Each button copies its notation into the lambda, because the click comes long after this
        // loop has ended.
        for (const auto& [notation, name] : notations) {
            formats = std::move(formats).child(button(std::string("measure-format-") + name, name, true, palette,
                                                      [n = notation](MeasureWindowView& v) { v.state_.set_notation(n); },
                                                      state_.notation() == notation));
        }
        side = std::move(side).child(std::move(pixel).child(std::move(formats)));
        // Distance.
        if (measuring || state_.point_a()) side = std::move(side).child(distance_group(palette));
        // Kept colours, newest first.
        auto samples = group(fmt::format("{}{} / {}", pick_ui_text_pair({"采样色 · ", "Samples · "}), state_.kept().size(), kKeptColorLimit), palette);
        if (state_.kept().empty()) {
            samples = std::move(samples).child(hint(pick_ui_text_pair({"取色模式下点击图像添加。", "Click the image in color mode to add."}), palette));
        } else {
            // Counts an unsigned index down without passing below zero: three colours give 2, 1,
            // 0. The index is the storage position, so use_kept(i) and kept_text(i) reach the
            // colour shown in that row; both return nothing if it no longer exists.
            for (std::size_t i = state_.kept().size(); i-- > 0;) {
                const auto& kept = state_.kept()[i];
                samples = std::move(samples).child(
                    ui::div().flex_row().gap(6).items(ui::Align::center)
                        .child(swatch_row(fmt::format("measure-color-{}", i), kept.colour, fmt::format("({}, {})", kept.at.x, kept.at.y), palette).grow(1))
                        .child(button(fmt::format("measure-use-color-{}", i), pick_ui_text_pair({"使用", "Use"}), true, palette,
                                      [i](MeasureWindowView& v) { v.use(v.state_.use_kept(i)); }))
                        .child(button(fmt::format("measure-copy-color-{}", i), pick_ui_text_pair({"复制", "Copy"}), true, palette,
                                      [i](MeasureWindowView& v) { v.copy(v.state_.kept_text(i)); })));
            }
            // These two appear only when something is kept. Copy all goes in storage order, oldest
            // first, the reverse of the rows above.
            samples = std::move(samples).child(
                ui::div().flex_row().gap(6)
                    .child(button("measure-copy-palette", pick_ui_text_pair({"复制全部", "Copy all"}), true, palette,
                                  [](MeasureWindowView& v) { v.copy(v.state_.all_kept_text()); }))
                    .child(button("measure-clear-colors", pick_ui_text_pair({"清空", "Clear"}), true, palette,
                                  [](MeasureWindowView& v) { v.state_.clear_colors(); })));
        }
        return std::move(side).child(std::move(samples)).child(converter_group(window, palette));
    }

    ui::Element converter_group(ui::Window& window, const theme::ThemePalette& palette) {
        // The typed text is compared with the text last converted. A difference only changes the
        // hint: the swatch below keeps showing the last converted colour until Enter or Convert.
        const bool settled = colour_field_->model().text() == state_.applied_text();
        const core::BilingualText note =
            settled ? core::BilingualText{"支持 HEX、rgb()、hsl()、hsv()，带透明度用 rgba/hsla/hsva。",
                                          "Accepts HEX, rgb(), hsl(), hsv(); use rgba/hsla/hsva for alpha."}
                    : core::BilingualText{"按回车或点“转换”更新结果。", "Press Enter or Convert to update."};
        // The swatch pairs the current colour in the chosen notation with the text it came from,
        // so hsl() input can be read next to its HEX form.
        return group(pick_ui_text_pair({"颜色转换", "Convert color"}), palette)
            .child(ui::div().flex_row().gap(6).items(ui::Align::center)
                       .child(ui::div().grow(1).child(colour_field_->render(window, "measure-color-field", palette,
                                                                            toolbar::TextFieldBox::Compact)))
                       .child(button("measure-convert-color", pick_ui_text_pair({"转换", "Convert"}), true, palette,
                                     [](MeasureWindowView& v) { v.convert(); })))
            .child(ui::div().flex_row().gap(6).items(ui::Align::center)
                       .child(swatch_row("measure-converted", state_.current(), state_.applied_text(), palette).grow(1))
                       .child(button("measure-copy-converted", pick_ui_text_pair({"复制", "Copy"}), true, palette,
                                     [](MeasureWindowView& v) { v.copy(v.state_.current_text()); })))
            .child(hint(pick_ui_text_pair(note), palette));
    }

    // The field's committed text names the current colour, or the status says why it does not.
    void convert() {
        // Text still being composed in an input method is not final, so neither Enter nor the
        // button converts it.
        if (colour_field_->model().composing()) return;
        // On failure the function returns before moving focus, so the text stays in place to be
        // corrected and the current colour is unchanged.
        if (auto converted = state_.convert(colour_field_->model().text()); !converted) {
            status_ = converted.error().message();
            status_is_error_ = true;
            return;
        }
        status_ = {"颜色已转换", "Color converted"};
        status_is_error_ = false;
        // Takes focus out of the field and back to the view's key handler.
        if (ui::Window* window = app_.window(window_)) window->focus(focus_);
    }

    // A colour chosen for the converter: its text goes into the field and the status clears.
    void use(const std::optional<std::string>& hex) {
        if (!hex) return;
        // The state has already stored this same text as its applied text, so field and state
        // agree and the converter hint returns to the list of accepted forms.
        colour_field_->model().set_text(*hex);
        status_ = {};
        status_is_error_ = false;
        if (ui::Window* window = app_.window(window_)) window->focus(focus_);
    }

    // Shown while measuring, and also in picking mode as long as A is set, because changing the
    // mode does not erase the points.
    ui::Element distance_group(const theme::ThemePalette& palette) {
        const auto point = [](const std::optional<PixelPoint>& p) {
            return p ? fmt::format("({}, {})", p->x, p->y) : std::string(pick_ui_text_pair({"未选择", "Not set"}));
        };
        const auto row = [&](core::BilingualText label, std::string value) {
            return ui::div().flex_row().font_size(12)
                .child(ui::div().w(ui::Length::px(64)).shrink(0).text_color(ui::rgb(palette.text_muted)).child(ui::text(pick_ui_text_pair(label))))
                .child(ui::text(std::move(value)));
        };
        auto distance = group(pick_ui_text_pair({"测距", "Distance"}), palette)
                            .child(row({"起点 A", "Start A"}, point(state_.point_a())))
                            .child(row({"终点 B", "End B"}, point(state_.point_b())));
        // Guards the dereferences below and also enables Copy. Clear needs only one point, so a
        // lone A can be removed.
        const bool both = state_.point_a() && state_.point_b();
        if (both) {
            // Computed again on each render from the stored pixels. From (0, 0) to (3, 4) the rows
            // read 5.00 px, 3 · 4 px and 53.1°; when A and B are the same pixel there is no
            // direction and a dash stands in. The copied text carries more decimals than these
            // rows.
            const auto m = measure_distance(state_.point_a()->x, state_.point_a()->y, state_.point_b()->x, state_.point_b()->y);
            distance = std::move(distance)
                           .child(row({"距离", "Length"}, fmt::format("{:.2f} px", m.distance)))
                           .child(row({"Δx · Δy", "Δx · Δy"}, fmt::format("{:.0f} · {:.0f} px", m.dx, m.dy)))
                           .child(row({"角度", "Angle"}, m.has_angle ? fmt::format("{:.1f}°", m.angle) : std::string("\u2014")));
        }
        return std::move(distance).child(
            ui::div().flex_row().gap(6)
                .child(button("measure-copy-distance", pick_ui_text_pair({"复制", "Copy"}), both, palette,
                              [](MeasureWindowView& v) { v.copy(v.state_.measurement_text()); }))
                .child(button("measure-clear-points", pick_ui_text_pair({"清除", "Clear"}), state_.point_a() || state_.point_b(), palette,
                              [](MeasureWindowView& v) { v.state_.clear_points(); })));
    }

    ui::Element caption_row(const theme::ThemePalette& palette) {
        return ui::div().flex_row().items(ui::Align::center).gap(10).font_size(12)
            .child(ui::div().grow(1).text_color(ui::rgb(palette.text_muted)).child(ui::text(fmt::format(
                "{} × {}{}", source_.width, source_.height, pick_ui_text_pair({" 像素 · 坐标从左上 (0, 0) 起", " px · origin at top-left (0, 0)"})))))
            .child(button("measure-rulers", pick_ui_text_pair({"标尺", "Rulers"}), true, palette,
                          [](MeasureWindowView& v) {
                              v.state_.toggle_rulers();
                              // The stored rectangle belongs to the old layout. With it gone,
                              // probe() returns nothing until the next paint stores the new one,
                              // so a pointer event in between cannot read the wrong pixel.
                              v.image_rect_.reset();
                          },
                          state_.rulers()));
    }

    ui::Element canvas(const theme::ThemePalette& palette) {
        // The paint callback holds its own copy of the palette, since it runs after this function
        // has returned and the reference may no longer be valid.
        return ui::canvas([this, palette](const ui::Bounds& bounds, ui::Painter& painter) { paint(bounds, painter, palette); })
            .id_as("measure-image")
            .min_h(ui::Length::px(0))
            .on(ui::EventType::mouse_move, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                const auto& move = std::get<ui::MouseMoveEvent>(event);
                // Moves that stay on one source pixel report no change and cost no redraw. Leaving
                // the picture within the canvas gives an empty sample, which clears the hover
                // once.
                if (state_.set_hover(probe(move.position))) cx.window().refresh();
            })
            .on(ui::EventType::mouse_down, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                const auto& down = std::get<ui::MouseDownEvent>(event);
                if (down.button != ui::MouseButton::left) return;
                const auto sample = probe(down.position);
                // A press on the rulers or the empty margin maps to no pixel: it changes nothing,
                // and the event is left for other handlers.
                if (!sample) return;
                cx.stop_propagation();
                cx.window().focus(focus_);
                // The press also stores its sample as the hover, so the pixel row is right even if
                // no move came before it.
                state_.press(*sample);
                cx.window().refresh();
            });
    }

    // The fitted picture inside the canvas (less the rulers' bands when they show).
    std::optional<ScreenRect> fit(const ui::Bounds& bounds) const {
        double x = bounds.left(), y = bounds.top(), w = bounds.size.width, h = bounds.size.height;
        if (state_.rulers()) {
            // The origin moves past the left and top bands, and the size also loses the margin on
            // the far sides: a 656 by 628 canvas leaves 600 by 600 for the picture.
            x += kRulerLeft;
            y += kRulerTop;
            w -= kRulerLeft + kRulerMargin;
            h -= kRulerTop + kRulerMargin;
        }
        // Written as a negated test so that a NaN size is refused along with zero and negative
        // ones, which a canvas smaller than the bands produces.
        if (!(w > 0 && h > 0) || source_.width == 0 || source_.height == 0) return std::nullopt;
        // The smaller ratio makes both sides fit. A 1000 by 500 source in 600 by 600 gets min(0.6,
        // 1.2) = 0.6, so it becomes 600 by 300 with 150 px free above and below. There is no upper
        // limit, so small sources are enlarged.
        const double scale = std::min(w / source_.width, h / source_.height);
        const double fw = source_.width * scale, fh = source_.height * scale;
        const ScreenRect rect{x + (w - fw) / 2, y + (h - fh) / 2, fw, fh};
        if (!std::isfinite(rect.width) || rect.width <= 0 || rect.height <= 0) return std::nullopt;
        return rect;
    }

    std::optional<PixelSample> probe(ui::Point position) const {
        // Without a painted picture there is nothing to map. The other two tests stop readings
        // while a job is pending or the window is closing.
        if (!image_rect_ || working() || closing_) return std::nullopt;
        // Mapped with the source's own dimensions, not the preview's, so a 4000 px wide image
        // still reports columns up to 3999 although its preview is much smaller.
        const auto pixel = screen_to_image_pixel(*image_rect_, source_.width, source_.height, {position.x, position.y});
        return pixel ? sample_bgra_pixel(source_, pixel->x, pixel->y) : std::nullopt;
    }

    void paint(const ui::Bounds& bounds, ui::Painter& painter, const theme::ThemePalette& palette) {
        // Stored on every paint, also as empty, so pointer mapping follows a resize and stops when
        // no picture is drawn.
        image_rect_ = preview_ ? fit(bounds) : std::nullopt;
        if (!image_rect_) {
            ui::TextStyle style;
            style.size = 13;
            style.color = ui::rgb(palette.text_muted);
            const std::string waiting = pick_ui_text_pair(working() ? core::BilingualText{"正在准备预览…", "Preparing preview…"}
                                                                    : core::BilingualText{"预览未就绪", "Preview is not ready"});
            // Measured first because the text is centred by hand: half of the leftover width goes
            // to its left.
            const double width = ui::measure_text(waiting, style, std::nullopt).width;
            ui::paint_text(painter.qpainter(), waiting, style,
                           ui::Bounds{{static_cast<float>(bounds.left() + (bounds.size.width - width) / 2), bounds.top() + bounds.size.height / 2 - 10},
                                      {static_cast<float>(width + 1), 20}});
            return;
        }
        const auto& r = *image_rect_;
        const ui::Bounds picture{{static_cast<float>(r.x), static_cast<float>(r.y)}, {static_cast<float>(r.width), static_cast<float>(r.height)}};
        painter.paint_image(*preview_, picture);
        if (state_.rulers()) paint_rulers(r, painter, palette);
        // Points are kept as source pixels and converted on each paint, so marks stay on their
        // pixel when the window is resized or the rulers are switched.
        const auto at = [&](const std::optional<PixelPoint>& p) -> std::optional<ui::Point> {
            if (!p) return std::nullopt;
            const auto s = image_pixel_to_screen(r, source_.width, source_.height, *p);
            if (!s) return std::nullopt;
            return ui::Point{static_cast<float>(s->x), static_cast<float>(s->y)};
        };
        const auto a = at(state_.point_a()), b = at(state_.point_b());
        if (a && b) {
            ui::Path line;
            line.move_to(*a).line_to(*b);
            // The wider stroke in the surface colour goes first and leaves a 1 px edge on each
            // side of the 2 px accent line, keeping it visible over picture areas of a similar
            // colour.
            painter.stroke_path(line, ui::rgb(palette.surface), 4);
            painter.stroke_path(line, ui::rgb(palette.accent), 2);
        }
        // Draws a mark with arms of 5 px around the pixel's centre, over the same kind of wider
        // backing stroke. A missing point draws nothing, so callers need not test for one.
        const auto cross = [&](std::optional<ui::Point> p, ui::Rgba colour) {
            if (!p) return;
            ui::Path lines;
            lines.move_to({p->x - 5, p->y}).line_to({p->x + 5, p->y}).move_to({p->x, p->y - 5}).line_to({p->x, p->y + 5});
            painter.stroke_path(lines, ui::rgb(palette.surface), 4);
            painter.stroke_path(lines, colour, 1.5f);
        };
        cross(a, ui::rgb(palette.accent));
        cross(b, ui::rgb(palette.danger));
        // Drawn last, so the hover mark lies on top when it shares a pixel with A or B.
        if (const auto& hover = state_.hover()) cross(at(PixelPoint{hover->x, hover->y}), ui::rgb(palette.text_primary));
    }

    void paint_rulers(const ScreenRect& r, ui::Painter& painter, const theme::ThemePalette& palette) {
        const auto box = [](double x, double y, double w, double h) {
            return ui::Bounds{{static_cast<float>(x), static_cast<float>(y)}, {static_cast<float>(w), static_cast<float>(h)}};
        };
        const auto band = ui::rgb(palette.surface);
        // The bands are placed against the picture's edges, not the canvas's, so they move with it
        // when it is centred. They use the space fit() set aside, and the third quad fills the
        // corner between them.
        painter.paint_quad(box(r.x, r.y - kRulerTop, r.width, kRulerTop), band);
        painter.paint_quad(box(r.x - kRulerLeft, r.y, kRulerLeft, r.height), band);
        painter.paint_quad(box(r.x - kRulerLeft, r.y - kRulerTop, kRulerLeft, kRulerTop), band);
        const auto segment = [&](double x0, double y0, double x1, double y1, std::uint32_t colour) {
            ui::Path line;
            line.move_to({static_cast<float>(x0), static_cast<float>(y0)}).line_to({static_cast<float>(x1), static_cast<float>(y1)});
            painter.stroke_path(line, ui::rgb(colour), 1);
        };
        segment(r.x, r.y, r.x + r.width, r.y, palette.border);
        segment(r.x, r.y, r.x, r.y + r.height, palette.border);
        ui::TextStyle label_style;
        label_style.size = 10;
        label_style.no_wrap = true;
        label_style.color = ui::rgb(palette.text_primary);
        ui::TextStyle corner_style = label_style;
        corner_style.color = ui::rgb(palette.text_muted);
        ui::paint_text(painter.qpainter(), "px", corner_style, box(r.x - 44, r.y - 19, 40, 16));
        // Top: a label centred on its tick, kept inside the ruler, 4 px clear of the last one drawn.
        double last_right = -1e9;
        bool drawn = false;
        // Ticks are computed from the source's pixel count and the width on screen, so labels name
        // source columns while the spacing follows the window size.
        for (const auto& tick : compute_ruler_ticks(source_.width, r.width)) {
            const double at = r.x + tick.offset;
            segment(at, r.y - 4, at, r.y, palette.text_muted);
            const auto text = std::to_string(tick.label);
            const double width = ui::measure_text(text, label_style, std::nullopt).width;
            // Has to come before the clamp, whose upper bound would fall below its lower one for a
            // label wider than the ruler. The tick mark itself is already drawn.
            if (width > r.width) continue;
            // With the ruler starting at 100, a 20 px label for a tick at 100.5 would begin at
            // 90.5; the clamp moves it to 100. The final label is pushed left in the same way.
            const double left = std::clamp(at - width / 2, r.x, r.x + r.width - width);
            if (drawn && left < last_right + 4) continue;
            ui::paint_text(painter.qpainter(), text, label_style, box(left, r.y - 19, width + 1, 14));
            // Updated only for labels that were drawn, so a skipped one takes no room from the
            // next.
            last_right = left + width;
            drawn = true;
        }
        // Left: right-aligned 8 px off the picture; wide numbers are left out.
        if (r.height < 16) return;
        // The ruler is at least 16 px high from here on, which keeps the bounds of the clamp below
        // in order for a 16 px label box.
        double last_bottom = -1e9;
        for (const auto& tick : compute_ruler_ticks(source_.height, r.height)) {
            const double at = r.y + tick.offset;
            segment(r.x - 4, at, r.x, at, palette.text_muted);
            const auto text = std::to_string(tick.label);
            const double width = ui::measure_text(text, label_style, std::nullopt).width;
            const double top = std::clamp(at - 8, r.y, r.y + r.height - 16);
            // The band is 48 px wide and labels end 8 px from the picture, which leaves 40 px for
            // the number. Boxes also need 2 px between them.
            if (width > 40 || top < last_bottom + 2) continue;
            ui::paint_text(painter.qpainter(), text, label_style, box(r.x - 8 - width, top, width + 1, 16));
            last_bottom = top + 16;
        }
    }

    std::string status_line() const {
        // An empty English text stands for no status. A status therefore takes precedence over the
        // hovered pixel, and the general hint shows only when there is neither.
        if (!status_.en.empty()) return pick_ui_text_pair(status_);
        if (const auto& hover = state_.hover()) return format_pixel_sample(*hover);
        return pick_ui_text_pair({"移到图像上查看像素，点击取色；切到“测距”量两点距离。",
                                  "Hover to inspect pixels and click to pick; switch to Measure for distances."});
    }

    void copy(const std::optional<std::string>& text) {
        // With nothing to copy, the clipboard and the current status are left alone.
        if (!text) return;
        auto copied = clipboard::copy_text_to_clipboard(*text, keeper_);
        // Both outcomes replace the status: the copied text itself on success, the reason in the
        // error colour on failure.
        status_is_error_ = !copied;
        status_ = copied ? core::BilingualText{"已复制 " + *text, "Copied " + *text} : copied.error().message();
    }

    void key(const ui::InputEvent& event, ui::EventContext& cx) {
        const auto* down = std::get_if<ui::KeyDownEvent>(&event);
        // Repeats are ignored because a held Escape would otherwise cancel the preview and, once
        // that had reported, go on to close the window.
        if (!down || down->is_repeat) return;
        const auto& m = down->modifiers;
        if (down->key == "escape" && !m.control && !m.alt && !m.shift) {
            cx.stop_propagation();
            // Escape works in two steps: with a job pending it only cancels, and the window closes
            // on a later press.
            if (working()) cancel_preview(cx.window());
            else if (cancel_and_close(cx.window())) cx.window().close();
        } else if (down->key == "c" && m.control) {
            // Ctrl+C copies the hovered colour in the chosen notation; with no pixel under the
            // pointer copy() does nothing.
            cx.stop_propagation();
            copy(state_.hover_text());
            cx.window().refresh();
        }
    }

    ui::App& app_;
    // The full image, used for every dimension and colour reading; the preview is only drawn.
    image::BgraImage source_;
    clipboard::ClipboardKeeper keeper_;
    // Filled once by a successful job. From then on start_preview() returns at once.
    std::optional<ui::RenderImage> preview_;
    std::optional<core::CancelSource> preview_job_;  // present exactly while a preview job runs
    std::uint64_t preview_jobs_ = 0;                 // the number of the newest job
    ui::Task preview_task_;
    bool closing_ = false;
    MeasureState state_;
    std::optional<ScreenRect> image_rect_; // where the last paint laid the picture: pointer mapping reads it
    // Empty means the status line falls back to the hovered pixel or the hint.
    core::BilingualText status_;
    bool status_is_error_ = false;
    ui::FocusHandle focus_;
    ui::WindowHandle window_;
    std::shared_ptr<toolbar::TextField> colour_field_;
};

}  // namespace

core::Result<std::shared_ptr<ToolView>> new_measure_view(ui::App& app, image::BgraImage image, ui::Window& window) {
    // The buffer is checked before anything is built from it, so the view and its worker start
    // with an image within the tool window's limits.
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(image, kToolWindowLimits.input()));
    clipboard::ClipboardKeeper keeper;
    // Obtained before the view exists; a failure here returns an error with no preview job
    // started.
    BRIVANTA_TRY(keeper.owner, platform::own_clipboard_owner_program());
    auto view = std::make_shared<MeasureWindowView>(app, std::move(image), std::move(keeper));
    // Started after construction because the job needs the window, which the constructor does not
    // receive.
    view->start_preview(window);
    return std::shared_ptr<ToolView>(std::move(view));
}

}  // namespace brivanta::tools
