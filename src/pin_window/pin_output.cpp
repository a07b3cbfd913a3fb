#include "pin_window/pin_output.hpp"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "image/save_by_extension.hpp"
#include "pin_window/pin_drag.hpp"
#include "save/save_workflow.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin_window {

namespace {

struct OutputResult {
    core::Result<void> done = core::ok();
    core::BilingualText notice;
    // The file a drag-out offers.
    std::optional<PinDragFile> drag;
};

OutputResult failed(core::Error error) {
    OutputResult result;
    result.done = std::unexpected(std::move(error));
    return result;
}

OutputResult succeeded(core::BilingualText notice) {
    OutputResult result;
    result.notice = std::move(notice);
    return result;
}

OutputResult drag_file(const image::BgraImage& frame, const PinContext& context) {
    auto written = write_pin_drag_out_file(context.data_dir, frame);
    if (!written) return failed(written.error());
    OutputResult result;
    result.drag = std::move(*written);
    return result;
}

OutputResult copy_image(const image::BgraImage& frame, const clipboard::ClipboardKeeper& keeper,
                        std::optional<std::pair<std::int32_t, std::int32_t>> point) {
    auto copied = clipboard::copy_image_at_point_to_clipboard(frame, keeper, point);
    if (!copied) return failed(copied.error());
    return succeeded({"已复制贴图", "Pin copied"});
}

OutputResult quick_save(const image::BgraImage& frame, const PinContext& context,
                        const std::optional<std::filesystem::path>& source) {
    save::QuickSaveOptions options;
    options.source = source;
    auto saved = save::quick_save_with_saved_rules(context.places, frame, options);
    if (!saved) return failed(saved.error());
    return succeeded(save::format_saved_text(saved->saved_path, saved->notices));
}

OutputResult save_to(const image::BgraImage& frame, const std::filesystem::path& target) {
    auto saved = image::save_image_by_extension(frame, target);
    if (!saved) return failed(saved.error());
    return succeeded(save::format_saved_text(target, {}));
}

} // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> pin_copy_point(float zoom, const platform::PhysicalRect& window,
                                                                    std::uint32_t image_width, std::uint32_t image_height) {
    if (!std::isfinite(zoom) || zoom <= 0) return std::nullopt;
    const double scale = std::min(zoom, 1.0f);
    const auto shown_width = static_cast<std::int64_t>(std::llround(image_width * scale));
    const auto shown_height = static_cast<std::int64_t>(std::llround(image_height * scale));
    return std::pair{static_cast<std::int32_t>(window.x + (window.width - shown_width) / 2),
                     static_cast<std::int32_t>(window.y + (window.height - shown_height) / 2)};
}

std::string suggested_pin_file_name() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto prefix = settings::pick_ui_text("贴图_", "Pin_");
    return fmt::format("{}{:04}{:02}{:02}_{:02}{:02}{:02}.png", prefix, local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void export_pin_output(PinView& view, PinOutputKind kind) {
    if (view.output_job_running || view.closing) return;
    auto frame = view.output_frame();
    if (!frame) return;
    std::optional<std::filesystem::path> target;
    if (kind == PinOutputKind::save) {
        const auto& choose = view.context().choose_save_path;
        if (!choose) {
            view.show_status({"无法打开保存对话框；请用 Ctrl+Shift+S 快速保存",
                              "Can't open a save dialog; use Ctrl+Shift+S to quick-save"});
            return;
        }
        target = choose(suggested_pin_file_name());
        if (!target) return;
    }
    view.output_job_running = true;
    const PinContext context = view.context();
    const auto source = view.source_file;
    std::optional<std::pair<std::int32_t, std::int32_t>> point;
    if (const auto* window = view.window()) point = pin_copy_point(view.zoom(), window->physical_bounds(), frame->width, frame->height);
    std::weak_ptr<PinView> weak = view.weak_from_this();
    auto work = [kind, frame, context, source, target, point]() -> OutputResult {
        switch (kind) {
        case PinOutputKind::copy: return copy_image(*frame, context.clipboard, point);
        case PinOutputKind::quick_save: return quick_save(*frame, context, source);
        case PinOutputKind::drag_out: return drag_file(*frame, context);
        default: return save_to(*frame, *target);
        }
    };
    view.app().background().spawn<OutputResult>(std::move(work), [weak](OutputResult result) {
        auto live = weak.lock();
        if (!live) return;
        live->output_job_running = false;
        if (result.drag) {
            if (auto* window = live->window()) start_pin_drag_out(*live, *window, std::move(*result.drag));
            return;
        }
        live->show_status(result.done ? std::move(result.notice) : result.done.error().message());
    }).detach();
}

} // namespace brivanta::pin_window
