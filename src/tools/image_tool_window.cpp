/*
 * Shows one image beside a sidebar of options and keeps a preview in step with them. Buttons and
 * keys send an action to dispatch, which lets state_ decide and then starts a preview, a save, a
 * hand-over or a close. Jobs run in the background on copies and shared pointers; the preview and
 * save callbacks pass their token to jobs_.finish before they touch the view. processed_, encoded_
 * and the result held by jobs_ are set and dropped together, and current() must hold before a
 * result is saved or handed on.
 */
#include "tools/image_tool_window.hpp"

#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "image/image_limits.hpp"
#include "platform/file_dialog.hpp"
#include "save/file_name.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "tools/compare_window.hpp"
#include "tools/compressor_save.hpp"
#include "tools/image_tool_jobs.hpp"
#include "tools/image_tool_preview.hpp"
#include "tools/image_tool_state.hpp"
#include "tools/single_tool_window.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_host.hpp"
#include "tools/tool_window_chrome.hpp"
#include "tools/tool_services.hpp"
#include "tools/transform_plan.hpp"
#include "ui/element.hpp"
#include "ui/painter.hpp"
#include "ui/window.hpp"

namespace brivanta::tools {

namespace {

namespace fs = std::filesystem;
using settings::pick_ui_text_pair;
using Kind = ImageToolActionKind;

// open_image_tool_window refuses a longer list; exactly 4096 paths are still accepted.
constexpr std::size_t kProtectedSourceLimit = 4096;

// A record offers keeping its colour profile; EXIF only when it holds fields a file may carry.
MetadataSupport metadata_support(const image::ExportSourceFacts* record) {
    // Without a record both flags stay false, which leaves stripping as the one choice
    // metadata_allowed accepts.
    if (!record) return {};
    const auto& exif = record->exif_summary;
    // A summary with both lists empty counts as no EXIF, so the third choice isn't offered for it.
    return {.record = true, .exif = exif && (!exif->ifd0.empty() || !exif->exif.empty())};
}

core::BilingualText metadata_hint(std::uint8_t choice) {
    if (choice == 1) return {"保留颜色配置，不含拍摄信息。", "Keeps the color profile without EXIF."};
    if (choice == 2) return {"保留颜色配置和常用拍摄信息；位置、缩略图不保留。", "Keeps color and common EXIF; location and thumbnails are removed."};
    return {"不带颜色配置和拍摄信息，体积最小。", "No color profile or EXIF; smallest file."};
}

// The save writes through the core's cancellable atomic write; the result's generation is checked
// against the one the save started for.
class SaveHost final : public CompressorSaveHost {
public:
    explicit SaveHost(std::uint64_t generation) : generation_(generation) {}
    // The number is a copy taken from the save's ticket, so the worker reads it without reaching
    // into the view.
    std::uint64_t current_preview_generation() const override { return generation_; }
    core::Result<bool> write_output_file(std::span<const std::uint8_t> bytes, const fs::path& target, core::ReplaceExisting replace,
                                         const core::CancelToken& cancel) override {
        return write_output_file_cancellable(bytes, target, replace, cancel);
    }

private:
    std::uint64_t generation_;
};

class ImageToolView final : public ToolView {
public:
    // Members are built in the order they are declared at the end of the class, not in the order
    // of this list: state_ reads source_ and record_, so both must stay declared above it. source
    // must not be null, which open_image_tool_window checks first. The field callbacks capture
    // this but run later, on events.
    ImageToolView(ui::App& app, std::shared_ptr<const image::BgraImage> source, std::vector<fs::path> protected_sources,
                  std::shared_ptr<const image::ExportSourceFacts> record)
        : app_(app), source_(std::move(source)), protected_(std::move(protected_sources)), record_(std::move(record)),
          state_(source_->width, source_->height, metadata_support(record_.get())),
          width_field_(size_field(std::to_string(source_->width), {"宽度", "Width"})),
          height_field_(size_field(std::to_string(source_->height), {"高度", "Height"})) {}

    // Stops a before/after pair still being made; a running preview or save is cancelled by the
    // slot inside jobs_.
    ~ImageToolView() override { handover_cancel_.cancel_and_drop(); }

    // An open save dialog isn't a job, yet its answer may still start a save, so it counts as
    // busy.
    bool tool_idle() const override { return jobs_.idle() && !jobs_.choosing_location(); }
    // True lets the window close now; with false the close follows when the running job's answer
    // arrives.
    bool tool_close_requested(ui::Window& window) override { return cancel_and_close(window); }
    ui::FocusHandle tool_focus() const override { return focus_; }

    // Called once the view is fully built. jobs_ begins with a preview pending at generation 1, so
    // the first picture needs no request_preview.
    void start(ui::Window& window) {
        window_ = window.handle();
        window.focus(focus_);
        start_preview_job(window);
    }

    // Builds the elements afresh from the current state, which is why code that changes the state
    // ends with a refresh. The handle is stored again here for the callbacks that get no window of
    // their own.
    ui::Element render(ui::Window& window) override {
        window_ = window.handle();
        const ToolWindowPalette p = fill_tool_window_palette(app_);
        return build_tool_window_root(p)
            .track_focus(focus_)
            .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& cx) { key(event, cx); })
            .child(ui::div().flex_row().grow(1).min_h(ui::Length::px(0)).child(sidebar(window, p)).child(main_area(p)))
            .child(status_bar(p));
    }

private:
    std::shared_ptr<toolbar::TextField> size_field(std::string text, core::BilingualText placeholder) {
        return toolbar::TextField::create(toolbar::TextFieldModel::plain(std::move(text), pick_ui_text_pair(placeholder)),
                                          {{}, [this](toolbar::TextFieldEvent event) {
                                               // The handle is looked up for each event, and a
                                               // window already gone ends the callback here.
                                               ui::Window* window = app_.window(window_);
                                               if (!window) return;
                                               if (event == toolbar::TextFieldEvent::Submit) {
                                                   dispatch({Kind::ApplySize}, *window);
                                                   return;
                                               }
                                               // The edited flag makes Apply look unselected and
                                               // keeps a rotation from overwriting what is being
                                               // typed.
                                               if (event == toolbar::TextFieldEvent::Changed && !jobs_.closing() && !jobs_.saving()) {
                                                   state_.set_size_fields_edited();
                                               }
                                               window->refresh();
                                           }});
    }

    // Options can still change while a preview runs or the save dialog is open; only a save or a
    // close locks them.
    bool enabled() const { return !jobs_.saving() && !jobs_.closing(); }
    // Compares with the encoding chosen now, so a result made for another format or quality can't
    // be saved or handed on.
    bool current() const { return jobs_.preview_is_current(state_.options().encoding); }

    // ---- actions

    void dispatch(const ImageToolAction& action, ui::Window& window) {
        // state_ has already changed its options when it answers, so each branch only carries out
        // the consequence.
        switch (state_.apply(action, jobs_.saving(), jobs_.closing())) {
        case ImageToolEffect::None: break;
        // The fields are rewritten before the preview starts: at 100 %, after one quarter turn of
        // a 400 × 300 source, they read 300 and 400.
        case ImageToolEffect::SyncedSizes:
            show_sizes(state_.sync_size_fields());
            request_preview(window);
            break;
        case ImageToolEffect::Preview: request_preview(window); break;
        case ImageToolEffect::ApplySize: apply_typed_size(window); break;
        case ImageToolEffect::Save: save_as(window); break;
        case ImageToolEffect::Cancel: cancel(window); break;
        case ImageToolEffect::Close:
            if (cancel_and_close(window)) window.close();
            break;
        case ImageToolEffect::HandOver: hand_over(action.kind); break;
        }
        window.refresh();
    }

    void show_sizes(TargetSize size) {
        width_field_->model().set_text(std::to_string(size.width));
        height_field_->model().set_text(std::to_string(size.height));
    }

    void set_status(core::BilingualText text, bool error) {
        status_ = std::move(text);
        status_is_error_ = error;
    }

    // The results go at once, so nothing made for older options can be saved, while picture_ stays
    // on screen until its successor arrives. If a job is running, start_preview_job does nothing
    // yet; that job's Stale answer starts the next one.
    void request_preview(ui::Window& window) {
        if (!jobs_.request_preview()) return;
        processed_.reset();
        encoded_.reset();
        status_.reset();
        start_preview_job(window);
    }

    // Copies every option and shared pointer the worker needs, so later changes in state_ can't
    // reach a job already running. With a picture shown the estimate is 2 × 960 × 600 × 4 =
    // 4,608,000 bytes, without one it is half of that.
    void start_preview_job(ui::Window& window) {
        // Every picture still alive counts: the one shown and the one to come.
        PreviewInputs inputs{source_, jobs_.generation(), state_.transform_options(), state_.colour_steps(),
                             state_.options().encoding, state_.options().metadata,
                             preview_memory_estimate((picture_ ? 1 : 0) + 1), record_};
        auto ticket = jobs_.start_preview();
        // There is no ticket while another job runs, while closing or with nothing pending; a
        // pending request stays marked and is taken up later.
        if (!ticket) return;
        task_ = window.spawn_background<core::Result<PreviewOutcome>>(
            [inputs = std::move(inputs), cancel = ticket->cancel] { return run_preview_job(inputs, cancel); },
            [this, cancel = ticket->cancel](core::Result<PreviewOutcome> outcome, ui::Window& w) {
                accept_preview(cancel, cancel.is_cancelled(), std::move(outcome), w);
            });
    }

    void accept_preview(const core::CancelToken& job, bool cancelled, core::Result<PreviewOutcome> outcome, ui::Window& window) {
        // finish has to come first: it ends the job in the slot, and start_preview in the Stale
        // branch gets a ticket only from an idle slot.
        switch (jobs_.finish(job, cancelled)) {
        case ImageToolAnswer::Dropped: return;
        case ImageToolAnswer::CloseWindow: window.close(); return;
        // After a cancel nothing is pending, so this call starts no job.
        case ImageToolAnswer::Stale: start_preview_job(window); break;
        case ImageToolAnswer::Current:
            if (outcome) {
                processed_ = std::move(outcome->processed);
                encoded_ = std::move(outcome->encoded);
                picture_ = ui::RenderImage::from_image(std::move(outcome->picture));
                // The encoding chosen now is the one the job used: a change in between would have
                // raised the generation and made this answer Stale.
                jobs_.install_result(processed_->generation, state_.options().encoding);
                status_.reset();
            } else {
                // A failed preview also takes the old picture away, so the placeholder stands
                // there rather than a picture of other options.
                picture_.reset();
                processed_.reset();
                encoded_.reset();
                jobs_.drop_result();
                // Being cancelled is told as plain status, not as an error.
                set_status(outcome.error().message(), outcome.error().kind() != core::ErrorKind::cancelled);
            }
            break;
        }
        window.refresh();
    }

    void apply_typed_size(ui::Window& window) {
        // While an input method is still composing, the text is unfinished, so it isn't parsed.
        if (width_field_->model().composing() || height_field_->model().composing()) return;
        const auto width = parse_typed_side(width_field_->model().text());
        const auto height = parse_typed_side(height_field_->model().text());
        if (!width || !height) {
            // Width is reported first: if it parsed, the refusal must come from height.
            set_status((width ? height : width).error().message(), true);
            return;
        }
        TransformOptions trial = state_.transform_options();
        trial.target_size = TargetSize{*width, *height};
        // A trial plan checks the size against the window's limits with the current rotation and
        // flips. Only after it succeeds is state_ changed, so a refused size leaves the options
        // and the preview as they were.
        if (auto plan = build_transform_plan(*source_, trial, kToolWindowLimits, jobs_.generation()); !plan) {
            set_status(plan.error().message(), true);
            return;
        }
        window.focus(focus_);
        state_.apply_typed_size({*width, *height});
        // Writes the parsed numbers back, so a typed "+0800" becomes 800.
        show_sizes({*width, *height});
        request_preview(window);
    }

    void cancel(ui::Window&) {
        // False means a save is running: the results stay, so the same preview can be saved again
        // after the cancel. Otherwise the picture goes too, and the placeholder shows that there
        // is nothing to save.
        if (jobs_.cancel()) {
            processed_.reset();
            encoded_.reset();
            picture_.reset();
        }
        set_status({"已请求取消", "Cancellation requested"}, false);
    }

    bool cancel_and_close(ui::Window& window) {
        // The fields are locked before the answer is known, so no typing changes them while the
        // window waits to close.
        width_field_->model().set_enabled(false);
        height_field_->model().set_enabled(false);
        // If a preview runs, accept_preview closes the window on CloseWindow; if a save runs, its
        // callback does so after reporting.
        if (jobs_.cancel_and_close()) return true;
        set_status({"正在取消并关闭…", "Cancelling and closing…"}, false);
        window.refresh();
        return false;
    }

    // ---- hand-over

    // The result goes on to another tool only while it is the preview on screen. The compare
    // window shows the file as it will be saved: the encoded bytes decoded again.
    void hand_over(Kind kind) {
        // current() is false while the save dialog is open, a job runs or a preview is pending, so
        // a press on an outdated button does nothing.
        if (!current() || !processed_ || !encoded_) return;
        if (kind == Kind::BeforeAfter) return hand_over_before_after();
        core::Result<void> opened;
        if (kind == Kind::Measure || kind == Kind::Split || kind == Kind::Barcodes) {
            const auto tool = kind == Kind::Measure ? settings::ToolKind::measure
                              : kind == Kind::Split ? settings::ToolKind::split
                                                    : settings::ToolKind::barcode;
            // Copies the pixels, so the other tool's image has a life of its own beside
            // processed_.
            auto image = std::make_shared<const image::BgraImage>(processed_->image);
            if (auto shown = open_single_tool_window(app_, tool, std::move(image), protected_); !shown) {
                opened = std::unexpected(std::move(shown).error());
            }
        } else {
            return;
        }
        if (!opened) set_status(opened.error().message(), true);
    }

    // What this window holds beside the pair, once both sides pass their size checks.
    core::Result<std::uint64_t> before_after_base() const {
        // The same count as in start_preview_job, a picture shown plus one to come; the processed
        // pixels and the record are added to it. The source and the encoded file aren't in this
        // sum: they travel as the two compare sources. processed_ and encoded_ must be set, which
        // hand_over has tested.
        const auto estimate = preview_memory_estimate((picture_ ? 1 : 0) + 1);
        if (!estimate) return core::Error::bad_input({"图片预览驻留预算溢出", "Preview resident budget overflow"});
        BRIVANTA_TRY(const std::uint64_t base, add_resident_bytes({std::uint64_t{processed_->image.pixels.capacity()}}, record_.get(), *estimate));
        BRIVANTA_TRY_VOID(image::check_bgra_buffer(*source_, kToolWindowLimits.input()));
        // Checks the size the file will decode to from its width and height alone, before any
        // decoding.
        BRIVANTA_TRY_VOID(image::compute_bgra_length(encoded_->width, encoded_->height, kToolWindowLimits.input()));
        return base;
    }

    // The pair is made on a worker, counted on top of what this window holds: the pictures alive,
    // the result's pixels and the source's record. Both sides are checked before it starts.
    void hand_over_before_after() {
        ui::Window* window = app_.window(window_);
        if (!window) return;
        const core::Result<std::uint64_t> base = before_after_base();
        if (!base) {
            set_status(base.error().message(), true);
            window->refresh();
            return;
        }
        // A newer press, or the window going, stops the pair being made.
        handover_cancel_.cancel_and_drop();
        // A source once cancelled stays cancelled, so the new pair needs a fresh one.
        handover_cancel_ = core::CancelSource();
        // first, second and the token are made here, on the window's side, so the worker doesn't
        // touch the view's members.
        handover_task_ = window->spawn_background<core::Result<CompareSidePair>>(
            [first = CompareSource(source_), second = CompareSource(encoded_), base = *base, cancel = handover_cancel_.token()] {
                return resolve_compare_sources(first, second, base, cancel);
            },
            [this](core::Result<CompareSidePair> pair, ui::Window& w) {
                const core::Result<void> opened = pair ? open_compare_pair(app_, std::move(*pair)) : core::Result<void>(std::unexpected(pair.error()));
                // On success the compare window speaks for itself; only a failure, from making the
                // pair or from opening the window, is shown here.
                if (opened) return;
                set_status(opened.error().message(), true);
                w.refresh();
            });
    }

    // ---- save

    fs::path suggested_path() const {
        // Only current_path can set this error; in that case, or when the first path has no folder
        // part, the suggestion starts in ".".
        std::error_code error;
        fs::path folder = protected_.empty() ? fs::current_path(error) : protected_.front().parent_path();
        if (error || folder.empty()) folder = ".";
        const ToolFormat format = state_.options().encoding.format;
        std::string stem = protected_.empty() ? "Image" : protected_.front().stem().string();
        // For a first path shot.jpg the stem handed on is shot_processed; if the name is refused,
        // the fallback with WebP chosen is Image_processed.webp.
        auto name = save::finish_output_file_name(stem + "_processed", to_image_encoding(state_.options().encoding).format);
        return folder / (name ? *name : "Image_processed." + std::string(tool_format_extension(format)));
    }

    void save_as(ui::Window& window) {
        // Checked before the choosing flag is set, because that flag itself makes current() false;
        // a second press while the dialog is open ends here too.
        if (!current()) return;
        window.focus(focus_);
        jobs_.set_choosing_location(true);
        status_.reset();
        // Generation and encoding are remembered because options stay changeable while the dialog
        // is open; both are compared when it answers.
        const std::uint64_t generation = jobs_.generation();
        const ToolEncoding encoding = state_.options().encoding;
        platform::FileDialogRequest request{platform::FileDialogKind::save_file, pick_ui_text_pair({"另存为", "Save as"})};
        dialog_ = window.spawn_background<platform::FileDialogAnswer>(
            [request, suggested = suggested_path()] { return platform::run_file_dialog(request, suggested); },
            [this, generation, encoding](platform::FileDialogAnswer answer, ui::Window& w) {
                // Must come first: current() below is false as long as a location is being chosen.
                jobs_.set_choosing_location(false);
                if (jobs_.closing()) {
                    // With a job still running, its own callback closes the window.
                    if (jobs_.idle()) w.close();
                    return;
                }
                // An option changed and changed back also ends here, since each change raised the
                // generation: 5 becomes 7 though the choices look alike.
                if (generation != jobs_.generation() || !(encoding == state_.options().encoding) || !current()) {
                    set_status({"参数已变化，请等待当前预览后重新保存", "Options changed; wait for the current preview and save again"}, false);
                } else if (!answer) {
                    // The answer has two layers: a failed dialog is an error, an empty answer
                    // means that no path was chosen.
                    set_status(answer.error().message(), true);
                } else if (!*answer) {
                    set_status({"已取消保存", "Save cancelled"}, false);
                } else {
                    fs::path path = **answer;
                    // For JPEG a typed "photo" becomes photo.jpg; replace_extension puts in the
                    // dot itself.
                    if (!path.has_extension()) path.replace_extension(tool_format_extension(encoding.format));
                    start_save(path, w);
                }
                w.refresh();
            });
        window.refresh();
    }

    // Hands on the bytes the preview already encoded, without encoding again here. The shared
    // pointer is captured, so they live as long as the worker needs them.
    void start_save(const fs::path& path, ui::Window& window) {
        auto ticket = jobs_.start_save(state_.options().encoding);
        if (!ticket || !encoded_) return;
        // Locked until the callback reports; option actions are refused by state_ for the same
        // time.
        width_field_->model().set_enabled(false);
        height_field_->model().set_enabled(false);
        status_.reset();
        task_ = window.spawn_background<core::Result<CompressedImageSaved>>(
            [encoded = encoded_, generation = ticket->generation, path, sources = protected_, cancel = ticket->cancel] {
                SaveHost host(generation);
                return save_compressed_image(*encoded, host, path, sources, cancel);
            },
            [this, cancel = ticket->cancel](core::Result<CompressedImageSaved> saved, ui::Window& w) {
                // Stale and CloseWindow are handled like Current here: the file may already be
                // written, so the outcome is reported whichever of them it is.
                if (jobs_.finish(cancel, cancel.is_cancelled()) == ImageToolAnswer::Dropped) return;
                if (!jobs_.closing()) {
                    width_field_->model().set_enabled(true);
                    height_field_->model().set_enabled(true);
                }
                if (saved) {
                    set_status({"已保存：" + saved->path.string(), "Saved: " + saved->path.string()}, false);
                } else {
                    set_status(saved.error().message(), saved.error().kind() != core::ErrorKind::cancelled);
                }
                if (jobs_.closing()) w.close();
                else w.refresh();
            });
    }

    // ---- keys

    void key(const ui::InputEvent& event, ui::EventContext& cx) {
        const auto* down = std::get_if<ui::KeyDownEvent>(&event);
        // A held key repeats, and Escape held down could first cancel the job and then close the
        // window. While text is being composed, keys belong to the input method.
        if (!down || down->is_repeat || width_field_->model().composing() || height_field_->model().composing()) return;
        const auto& m = down->modifiers;
        if (down->key == "s" && m.control) {
            cx.stop_propagation();
            dispatch({Kind::SaveAs}, cx.window());
        } else if (down->key == "escape" && m == ui::Modifiers{}) {
            cx.stop_propagation();
            // Escape stops a running job first; pressed again once the slot is idle, it closes the
            // window.
            dispatch({jobs_.idle() ? Kind::Close : Kind::Cancel}, cx.window());
        }
    }

    // ---- drawing

    // The toggle and plain buttons of the sidebar: selected or idle colours, faded and inert
    // while disabled.
    ui::Element toggle_button(std::string id, std::string label, bool selected, bool active, const ToolWindowPalette& p,
                              ImageToolAction action) {
        auto b = ui::div().id_as(std::move(id)).shrink(0).h(ui::Length::px(32)).flex_row().items(ui::Align::center)
                     .padding(ui::Edges::xy(10, 0)).rounded(ui::Corners::all(6)).font_size(13).border(ui::Edges::all(1))
                     .border_color(ui::rgb(selected ? p.accent : p.border)).bg(ui::rgb(selected ? p.selected_background : p.panel))
                     .child(ui::div().no_wrap(false).child(ui::text(std::move(label))));
        // Returns before the hover colour and the click handler are attached, so an inactive
        // button sends no action.
        if (!active) return std::move(b).opacity(0.45F);
        return std::move(b).hover_bg(ui::rgb(p.hover)).cursor(ui::CursorKind::pointing_hand)
            .on_click([this, action](const ui::MouseUpEvent&, ui::EventContext& cx) { dispatch(action, cx.window()); });
    }

    ToolStepHandler step_by_ten(Kind kind) {
        return [this, kind](int direction, ui::EventContext& cx) {
            // A direction of 1 gives d = 10. Quality at 10 stepped down is clamped to 1, and the
            // next step up gives 11.
            dispatch({kind, 0, static_cast<std::int16_t>(direction * 10)}, cx.window());
        };
    }

    ui::Element quality_stepper(const char* id, std::uint8_t value, Kind kind, const ToolWindowPalette& p) {
        // A button goes dead only at the very end, 1 or 100; at 95 the step up still works and
        // state_ clamps 105 to 100.
        return build_tool_label_row(pick_ui_text_pair({"质量", "Quality"}), p)
            .child(build_tool_stepper(id, std::to_string(value), enabled() && value > 1, enabled() && value < 100, p, step_by_ten(kind)));
    }

    // One choice row: each option is an action; `selected` picks the one shown chosen.
    ui::Element choices(const char* prefix, std::vector<std::pair<core::BilingualText, ImageToolAction>> options,
                        const std::function<bool(const ImageToolAction&)>& selected, const ToolWindowPalette& p) {
        std::vector<std::string> labels;
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < options.size(); ++i) {
            labels.push_back(pick_ui_text_pair(options[i].first));
            // The first match wins, and none may match, in which case no button is shown chosen.
            // Labels and options keep the same order, so the index reported by the group finds its
            // action.
            if (!chosen && selected(options[i].second)) chosen = i;
        }
        return build_tool_choice_group(prefix, labels, chosen, enabled(), p,
                                       [this, options = std::move(options)](std::size_t index, ui::EventContext& cx) {
                                           dispatch(options[index].second, cx.window());
                                       });
    }

    ui::Element sidebar(ui::Window& window, const ToolWindowPalette& p) {
        // The predicates below capture o and e by reference; choices runs them before it returns
        // and keeps only the actions, so no reference outlives this call.
        const ImageToolOptions& o = state_.options();
        const bool on = enabled();
        const theme::ThemePalette& fields = theme::theme_palette(app_);  // the text fields' own palette
        auto side = build_tool_sidebar("image-tool-sidebar", p);
        side = std::move(side).child(
            build_tool_group_title(pick_ui_text_pair({"变换", "Transform"}), p)
                .child(ui::div().flex_row().flex_wrap().gap(6)
                           .child(toggle_button("tool-rotate-left", pick_ui_text_pair({"左转", "Left"}), false, on, p, {Kind::Rotate, 255}))
                           .child(toggle_button("tool-rotate-right", pick_ui_text_pair({"右转", "Right"}), false, on, p, {Kind::Rotate, 1}))
                           .child(toggle_button("tool-flip-x", pick_ui_text_pair({"水平翻转", "Flip H"}), o.adjustments.flip_x, on, p, {Kind::FlipX}))
                           .child(toggle_button("tool-flip-y", pick_ui_text_pair({"垂直翻转", "Flip V"}), o.adjustments.flip_y, on, p, {Kind::FlipY}))));
        side = std::move(side).child(
            build_tool_group_title(pick_ui_text_pair({"颜色", "Color"}), p)
                .child(ui::div().flex_row().gap(6)
                           .child(toggle_button("tool-gray", pick_ui_text_pair({"灰度", "Grayscale"}), o.adjustments.grayscale, on, p, {Kind::Grayscale}))
                           .child(toggle_button("tool-invert", pick_ui_text_pair({"反色", "Invert"}), o.adjustments.invert, on, p, {Kind::Invert})))
                .child(build_tool_signed_stepper("tool-brightness", pick_ui_text_pair({"亮度", "Brightness"}), o.adjustments.brightness, on, p,
                                                 step_by_ten(Kind::Brightness)))
                .child(build_tool_signed_stepper("tool-contrast", pick_ui_text_pair({"对比度", "Contrast"}), o.contrast, on, p,
                                                 step_by_ten(Kind::Contrast)))
                .child(build_tool_signed_stepper("tool-saturation", pick_ui_text_pair({"饱和度", "Saturation"}), o.saturation, on, p,
                                                 step_by_ten(Kind::Saturation)))
                .child(build_tool_label_row(pick_ui_text_pair({"锐化", "Sharpen"}), p)
                           .child(choices("tool-sharpen", {{{"关", "Off"}, {Kind::Sharpen, 0, 0}}, {{"25%", "25%"}, {Kind::Sharpen, 0, 25}},
                                                           {{"50%", "50%"}, {Kind::Sharpen, 0, 50}}, {{"100%", "100%"}, {Kind::Sharpen, 0, 100}}},
                                          [&o](const ImageToolAction& a) { return a.d == o.sharpen_amount; }, p))));
        // With typed dimensions in force no percentage is shown chosen. Apply looks chosen while
        // the fields hold no unapplied typing.
        auto size = build_tool_group_title(pick_ui_text_pair({"尺寸", "Size"}), p)
                        .child(ui::div().flex_row().items(ui::Align::center).gap(6)
                                   .child(choices("tool-scale", {{{"50%", "50%"}, {Kind::Scale, 0, 50}}, {{"100%", "100%"}, {Kind::Scale, 0, 100}},
                                                                 {{"200%", "200%"}, {Kind::Scale, 0, 200}}},
                                                  [&o](const ImageToolAction& a) { return !o.typed_size && a.d == o.scale_percent; }, p))
                                   .child(toggle_button("tool-apply-size", pick_ui_text_pair({"应用", "Apply"}), !state_.size_fields_edited(), on, p,
                                                        {Kind::ApplySize})))
                        .child(ui::div().flex_row().items(ui::Align::center).gap(6)
                                   .child(ui::div().w(ui::Length::px(84)).child(width_field_->render(window, "tool-width", fields)))
                                   .child(ui::text("×"))
                                   .child(ui::div().w(ui::Length::px(84)).child(height_field_->render(window, "tool-height", fields))))
                        .child(build_tool_hint_text(pick_ui_text_pair(state_.size_hint()), p));
        side = std::move(side).child(std::move(size));
        const ToolEncoding& e = o.encoding;
        auto format = build_tool_group_title(pick_ui_text_pair({"保存格式", "Format"}), p)
                          .child(choices("tool-format", {{{"PNG", "PNG"}, {Kind::Format, 0}}, {{"JPEG", "JPEG"}, {Kind::Format, 1}},
                                                         {{"BMP", "BMP"}, {Kind::Format, 2}}, {{"WebP", "WebP"}, {Kind::Format, 3}}},
                                         [&e](const ImageToolAction& a) { return a.c == static_cast<std::uint8_t>(e.format); }, p));
        // Only the chosen format's controls are built; state_ also refuses JPEG and WebP quality
        // steps under another format.
        if (e.format == ToolFormat::Png) {
            format = std::move(format).child(build_tool_label_row(pick_ui_text_pair({"压缩", "Compression"}), p).child(
                choices("tool-png", {{{"快速", "Fast"}, {Kind::PngCompression, 0}}, {{"均衡", "Balanced"}, {Kind::PngCompression, 1}},
                                     {{"最小", "Smallest"}, {Kind::PngCompression, 2}}},
                        [&e](const ImageToolAction& a) { return a.c == e.png_compression; }, p)));
        } else if (e.format == ToolFormat::Jpeg) {
            format = std::move(format).child(quality_stepper("tool-quality", e.jpeg_quality, Kind::JpegQuality, p));
        } else if (e.format == ToolFormat::Webp) {
            format = std::move(format).child(build_tool_label_row(pick_ui_text_pair({"方式", "Mode"}), p).child(
                choices("tool-webp", {{{"无损", "Lossless"}, {Kind::WebpMode, 0}}, {{"有损", "Lossy"}, {Kind::WebpMode, 1}}},
                        [&e](const ImageToolAction& a) { return (a.c == 1) == e.webp_lossy; }, p)));
            if (e.webp_lossy) format = std::move(format).child(quality_stepper("tool-webp-quality", e.webp_quality, Kind::WebpQuality, p));
        }
        // The same two formats for which run_preview_job flattens the picture onto white.
        if (e.format == ToolFormat::Jpeg || e.format == ToolFormat::Bmp) {
            format = std::move(format).child(build_tool_hint_text(pick_ui_text_pair({"透明部分会变成白色。", "Transparent areas become white."}), p));
        }
        side = std::move(side).child(std::move(format));
        // Keeping anything needs the source's decoded-image record, and a format that carries it.
        std::vector<std::pair<core::BilingualText, ImageToolAction>> kept{{{"去除", "Strip"}, {Kind::Metadata, 0}}};
        // Choices that the format or the source can't carry are left out rather than greyed: for
        // BMP only Strip remains.
        if (state_.metadata_allowed(1)) kept.push_back({{"保留颜色", "Keep color"}, {Kind::Metadata, 1}});
        if (state_.metadata_allowed(2)) kept.push_back({{"颜色和 EXIF", "Color + EXIF"}, {Kind::Metadata, 2}});
        side = std::move(side).child(
            build_tool_group_title(pick_ui_text_pair({"元数据", "Metadata"}), p)
                .child(choices("tool-metadata", std::move(kept), [&o](const ImageToolAction& a) { return a.c == o.metadata; }, p))
                .child(build_tool_hint_text(pick_ui_text_pair(metadata_hint(o.metadata)), p)));
        // The same test as in hand_over, so the buttons become active only when a press would be
        // accepted.
        const bool ready = current();
        auto next = ui::div().flex_row().flex_wrap().gap(6)
                        .child(toggle_button("tool-compare", pick_ui_text_pair({"前后对比", "Before/after"}), false, ready, p, {Kind::BeforeAfter}))
                        .child(toggle_button("tool-split", pick_ui_text_pair({"分割", "Split"}), false, ready, p, {Kind::Split}))
                        .child(toggle_button("tool-measure", pick_ui_text_pair({"取色与测量", "Color & measure"}), false, ready, p, {Kind::Measure}));
        // The barcode scanner only where the program offers it.
        if (app_.has_global<BarcodeViewBuilder>())
            next = std::move(next).child(toggle_button("tool-barcodes", pick_ui_text_pair({"识别条码", "Barcodes"}), false, ready, p, {Kind::Barcodes}));
        side = std::move(side).child(
            build_tool_group_title(pick_ui_text_pair({"用结果继续", "Continue with result"}), p).child(std::move(next)));
        return side;
    }

    ui::Element main_area(const ToolWindowPalette& p) {
        std::string info = pick_ui_text_pair({"源图 ", "Source "}) + fmt::format("{} × {}", source_->width, source_->height);
        // Both go when an option changes, so the result's size and byte count vanish while the
        // older picture stays on screen.
        if (processed_ && encoded_) {
            info += "   " + pick_ui_text_pair({"结果 ", "Result "}) +
                    fmt::format("{} × {} · {}", processed_->image.width, processed_->image.height, format_encoded_size(encoded_->bytes.size()));
        }
        auto stage = build_tool_preview_stage(p).grow(1).min_h(ui::Length::px(0));
        if (picture_) {
            stage = std::move(stage).child(ui::canvas([this](const ui::Bounds& bounds, ui::Painter& painter) { paint_picture(bounds, painter); })
                                               .id_as("image-tool-preview").w(ui::Length::full()).h(ui::Length::full()));
            // The picture shown is an older one while the next is made.
            if (!jobs_.idle() || jobs_.preview_pending()) {
                stage = std::move(stage).child(ui::div().absolute().top(12).left(12).padding(ui::Edges::xy(10, 4))
                                                   .rounded(ui::Corners::all(12)).bg(ui::rgb(p.panel)).border(ui::Edges::all(1))
                                                   .border_color(ui::rgb(p.border)).font_size(12).text_color(ui::rgb(p.secondary_text))
                                                   .child(ui::text(pick_ui_text_pair(jobs_.status_text()))));
            }
        } else {
            stage = std::move(stage).child(build_tool_placeholder(toolbar::icon::kImage, pick_ui_text_pair(jobs_.status_text()), p));
        }
        return ui::div().flex_col().grow(1).min_w(ui::Length::px(0)).gap(10).p(16)
            .child(build_tool_caption_row(p)
                       .child(ui::div().grow(1).min_w(ui::Length::px(0)).no_wrap().child(ui::text(info)))
                       .child(toggle_button("tool-reset", pick_ui_text_pair({"全部还原", "Reset all"}), false, enabled(), p, {Kind::ResetAll})))
            .child(std::move(stage));
    }

    void paint_picture(const ui::Bounds& bounds, ui::Painter& painter) {
        if (!picture_ || picture_->frame_count() == 0) return;
        const image::BgraImage& frame = *picture_->frame(0);
        const float pw = static_cast<float>(frame.width), ph = static_cast<float>(frame.height);
        // Keeps the divisions below from dividing by zero, and skips an area with no room.
        if (pw <= 0 || ph <= 0 || bounds.size.width <= 0 || bounds.size.height <= 0) return;
        // The cap of 1 keeps small pictures from being enlarged: 960 × 600 in an area of 480 × 600
        // gives 0.5, drawn as 480 × 300 with 150 above and below.
        const float scale = std::min({bounds.size.width / pw, bounds.size.height / ph, 1.0F});
        const float w = pw * scale, h = ph * scale;
        painter.paint_image(*picture_, ui::Bounds{{bounds.left() + (bounds.size.width - w) / 2, bounds.top() + (bounds.size.height - h) / 2}, {w, h}});
    }

    ui::Element status_bar(const ToolWindowPalette& p) {
        const bool working = !jobs_.idle() || jobs_.preview_pending();
        // A set message hides the job's text until a new preview, a save or a shown result clears
        // it.
        const std::string message = pick_ui_text_pair(status_ ? *status_ : jobs_.status_text());
        const ToolStatusKind kind = status_ ? (status_is_error_ ? ToolStatusKind::Error : ToolStatusKind::Done)
                                            : (working ? ToolStatusKind::Working : ToolStatusKind::Idle);
        std::vector<ui::Element> actions;
        // Offered also while a preview is only pending, and independent of enabled(), so that a
        // save can be stopped.
        if (working) actions.push_back(toggle_button("tool-cancel", pick_ui_text_pair({"取消", "Cancel"}), false, true, p, {Kind::Cancel}));
        actions.push_back(toggle_button("tool-save", pick_ui_text_pair({"另存为…", "Save as…"}), true, current(), p, {Kind::SaveAs}));
        return build_tool_status_bar(message, kind, std::move(actions), p);
    }

    ui::App& app_;
    // Never null and never changed; each preview starts again from these pixels, so repeated edits
    // don't add up their losses.
    std::shared_ptr<const image::BgraImage> source_;
    // Passed to saves and to the other tools; the first path also gives the save dialog its folder
    // and name.
    std::vector<fs::path> protected_;
    std::shared_ptr<const image::ExportSourceFacts> record_;
    ImageToolState state_;
    ImageToolJobs jobs_;
    std::shared_ptr<toolbar::TextField> width_field_;
    std::shared_ptr<toolbar::TextField> height_field_;
    std::shared_ptr<const ToolResultImage> processed_;
    std::shared_ptr<const CompressionResult> encoded_;
    // May lag behind the options: unlike processed_ and encoded_ it outlives request_preview.
    std::optional<ui::RenderImage> picture_;
    // Empty means that the status bar shows what jobs_ is doing.
    std::optional<core::BilingualText> status_;
    bool status_is_error_ = false;
    // Shared by preview and save, of which jobs_ lets one run at a time.
    ui::Task task_;
    // The before/after pair being made for the compare window.
    ui::Task handover_task_;
    core::CancelSource handover_cancel_;
    // Kept apart from task_, because a preview may be started while the dialog is open.
    ui::Task dialog_;
    ui::FocusHandle focus_;
    // A handle, not a pointer, since the window can go while a callback is still to come.
    ui::WindowHandle window_;
};

}  // namespace

core::Result<ui::WindowHandle> open_image_tool_window(ui::App& app, std::shared_ptr<const image::BgraImage> source,
                                                      std::vector<fs::path> protected_sources,
                                                      std::shared_ptr<const image::ExportSourceFacts> record) {
    // Comes first because the buffer check and the view's constructor both dereference source.
    if (!source) return core::Error::bad_input({"图片尺寸或像素无效", "The image size or pixels are invalid"});
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(*source, kToolWindowLimits.input()));
    if (protected_sources.size() > kProtectedSourceLimit) {
        return core::Error::bad_input({"原片保护路径数量超过上限", "Too many protected source paths"});
    }
    const ToolWindowSpec spec{"tools", pick_ui_text_pair({"Lumetra · 图片处理", "Lumetra · Image tools"}), {960, 760}, {420, 400}};
    return open_tool_window<ImageToolView>(
        app, spec, [&app, source = std::move(source), protected_sources = std::move(protected_sources),
                    record = std::move(record)](ui::Window& window) {
            auto view = std::make_shared<ImageToolView>(app, source, protected_sources, record);
            view->start(window);
            return view;
        });
}

}  // namespace brivanta::tools
