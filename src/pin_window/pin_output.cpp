/*
 * Carries one output of a pin from the request to its end, with the output flag in the pin's jobs
 * barring a second one meanwhile. export_pin_output sets the flag and renders on the background
 * pool; hand_over then picks the consumer on the way back. While the pin lives, each path from
 * there has to clear the flag once, through finish_output or, for a drag that got its file,
 * directly. Background work gets the image and copied settings, never the view, and completions
 * reach the pin through a weak pointer, so a pin that is gone drops its result.
 */
#include "pin_window/pin_output.hpp"

#include <cmath>

#include "pin_window/pin_drag.hpp"
#include "save/save_workflow.hpp"
#include "save_panel/save_panel_window.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

using Rendered = core::Result<std::shared_ptr<const image::BgraImage>>;
using Notice = core::Result<core::BilingualText>;

// The output step's end on the UI thread: the flag goes, the notice stays, the chrome follows.
void finish_output(PinView& view, core::BilingualText notice) {
    view.jobs().end_output();
    view.show_status(std::move(notice));
    if (view.chrome()) view.chrome()->pin_changed();
}

// Runs `work` on the background pool while the output flag stays set; its notice or error ends
// the output.
void run_output_step(PinView& view, std::function<Notice()> work) {
    // The work must own all it uses, since the pin can go away while it runs; only the completion
    // touches the view, after locking it.
    view.app()
        .background()
        .spawn<Notice>(std::move(work),
                       [weak = view.weak_from_this()](Notice notice) {
                           auto live = weak.lock();
                           if (!live) return;
                           finish_output(*live, notice ? std::move(*notice) : notice.error().message());
                       })
        .detach();
}

void copy_output(PinView& view, std::shared_ptr<const image::BgraImage> image) {
    clipboard::ClipboardPlacement placement;
    // The placement is worked out here, before the work starts, because it reads the window and
    // zoom as they are now. Without a window it keeps its default value.
    if (const auto* window = view.window()) {
        placement = pin_copy_placement(view.zoom(), window->physical_bounds(), image->width, image->height);
    }
    run_output_step(view, [image, placement, keeper = view.context().clipboard]() -> Notice {
        BRIVANTA_TRY_VOID(clipboard::copy_capture_to_clipboard(*image, keeper, placement));
        return core::BilingualText{"已复制贴图", "Pin copied"};
    });
}

void quick_save_output(PinView& view, std::shared_ptr<const image::BgraImage> image) {
    view.show_status({"正在快速保存…", "Quick saving…"});
    save::QuickSaveOptions options;
    options.source = view.content().source_file();
    // The shared image pointer and the copies of options and places keep the data alive for the
    // work, whatever becomes of the pin.
    run_output_step(view, [image, options, places = view.context().places]() -> Notice {
        BRIVANTA_TRY(auto saved, save::quick_save_with_saved_rules(places, *image, options));
        return save::format_saved_text(saved.saved_path, saved.notices);
    });
}

void save_panel_finished(PinView& view, std::optional<save::SaveOutcome> outcome) {
    core::BilingualText notice;
    // No outcome leaves the notice empty, yet finish_output must still run, or the flag would
    // block later outputs.
    if (outcome) {
        std::vector<core::BilingualText> details;
        if (outcome->warning) details.push_back(*outcome->warning);
        notice = save::format_saved_text(outcome->path, details);
    }
    finish_output(view, std::move(notice));
    // The pin comes back in front of the window the panel leaves, with the keyboard.
    if (auto* window = view.window()) window->activate();
}

// The output flag stays set for as long as the panel is open: on_finish clears it, and the two
// failures here, no save_fields or a panel that did not open, clear it themselves.
void save_output(PinView& view, std::shared_ptr<const image::BgraImage> image) {
    const auto& context = view.context();
    if (!context.save_fields) {
        finish_output(view, {"无法打开保存面板；请用 Ctrl+Shift+S 快速保存",
                             "Can't open the save panel; use Ctrl+Shift+S to quick-save"});
        return;
    }
    save_panel::SavePanelWindowRequest request;
    request.image = std::move(image);
    request.source_path = view.content().source_file();
    request.title = save_panel::pin_save_title();
    request.places = context.places;
    request.make_field = context.save_fields(theme::theme_is_light(view.app()));
    request.startup_trace = context.environment.startup_trace.has_value();
    request.on_finish = [weak = view.weak_from_this()](std::optional<save::SaveOutcome> outcome) {
        if (auto live = weak.lock()) save_panel_finished(*live, std::move(outcome));
    };
    view.show_status(save_panel::save_panel_opened_status());
    if (auto opened = save_panel::open_save_panel_window(view.app(), std::move(request)); !opened) {
        finish_output(view, opened.error().message());
    }
}

// Does not go through run_output_step, because success yields a file to drag rather than a notice.
void drag_out_output(PinView& view, std::shared_ptr<const image::BgraImage> image) {
    using Written = core::Result<PinDragFile>;
    view.app()
        .background()
        .spawn<Written>([image, data_dir = view.context().data_dir] { return write_pin_drag_out_file(data_dir, *image); },
                        [weak = view.weak_from_this()](Written written) {
                            auto live = weak.lock();
                            if (!live) return;
                            if (!written) {
                                finish_output(*live, written.error().message());
                                return;
                            }
                            // The flag is cleared before the drag starts, and no notice is shown
                            // on this path.
                            live->jobs().end_output();
                            if (auto* window = live->window()) start_pin_drag_out(*live, *window, std::move(*written));
                        })
        .detach();
}

void hand_over(PinView& view, PinOutputKind kind, std::shared_ptr<const image::BgraImage> image) {
    switch (kind) {
    case PinOutputKind::copy: copy_output(view, std::move(image)); break;
    case PinOutputKind::save: save_output(view, std::move(image)); break;
    case PinOutputKind::quick_save: quick_save_output(view, std::move(image)); break;
    case PinOutputKind::drag_out: drag_out_output(view, std::move(image)); break;
    }
}

} // namespace

clipboard::ClipboardPlacement pin_copy_placement(float zoom, const platform::PhysicalRect& window,
                                                 std::uint32_t image_width, std::uint32_t image_height) {
    // Tested first because a NaN or infinite zoom would give llround no usable value.
    if (!std::isfinite(zoom) || zoom <= 0) return std::monostate{};
    const float scale = std::min(zoom, 1.0f);
    // The sizes are 64-bit so that the subtraction below is signed and may go negative. With zoom
    // 0.5, a 1000 × 600 image and a 520 × 320 window at (100, 50), the shown size is 500 × 300 and
    // the result (110, 60) at scale 0.5. If the window were only 300 wide, x would be 100 + (300 -
    // 500) / 2 = 0.
    const auto shown_width = static_cast<std::int64_t>(std::llround(image_width * static_cast<double>(scale)));
    const auto shown_height = static_cast<std::int64_t>(std::llround(image_height * static_cast<double>(scale)));
    return clipboard::ExactPlacement{static_cast<std::int32_t>(window.x + (window.width - shown_width) / 2),
                                     static_cast<std::int32_t>(window.y + (window.height - shown_height) / 2), scale};
}

PinExportInput pin_export_input(const PinView& view) {
    PinExportInput input{view.current_frame(), view.zoom(), view.presentation().opacity(),
                         view.jobs().image_processing(), view.presentation().finish(), {}};
    if (!view.annotations().layer()) return input;
    const PinAnnotationLayer& layer = *view.annotations().layer();
    const auto& editor = layer.editor;
    // A lasso result takes precedence over the document's crop mask.
    auto mask = editor.lasso_result ? editor.lasso_result : editor.document.crop_mask;
    // A mask alone still needs a drawing, since it changes the output even with no objects; only
    // when both are absent does the plain picture go out.
    if (!layer.frame && !mask) return input;
    // Without objects the layer's last scene is stale: it is not drawn.
    input.drawing = PinExportDrawing{layer.source, layer.visible, layer.frame ? layer.scene : render::new_empty_scene(),
                                     std::move(mask)};
    return input;
}

void export_pin_output(PinView& view, PinOutputKind kind) {
    if (view.jobs().background() || view.jobs().output() || view.mode().is<PinClosing>()) return;
    auto request = build_pin_export_request(pin_export_input(view));
    if (!request) {
        view.show_status(request.error().message());
        return;
    }
    // Set only once the request is built, so a refusal above returns with no flag to clear.
    view.jobs().start_output();
    view.show_status({"正在生成贴图输出…", "Generating pin output…"});
    view.app()
        .background()
        .spawn<Rendered>([request = std::move(*request)] { return render_pin_export_image(request); },
                         [weak = view.weak_from_this(), kind](Rendered rendered) {
                             auto live = weak.lock();
                             if (!live) return;
                             if (!rendered) {
                                 finish_output(*live, rendered.error().message());
                                 return;
                             }
                             // The flag is still set here; the chosen consumer takes over the duty
                             // to clear it.
                             hand_over(*live, kind, std::move(*rendered));
                         })
        .detach();
}

} // namespace brivanta::pin_window
