/*
 * Opens capture windows that work as image editors and finds out whether one is open. A request is
 * checked, then turned into a capture whose canvas, single image, only screen and initial area are
 * one and the same rectangle. The view and session made from it move into the window's root, and
 * the close and first-frame hooks are set once the window exists. A failed check or a failed
 * opening comes back as an error.
 */
#include "capture_window/image_editor_window.hpp"

#include <chrono>
#include <cmath>
#include <memory>

#include "capture/startup_records.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_window/capture_window_root.hpp"
#include "capture_window/image_editor_session.hpp"
#include "platform/monitor_metrics.hpp"
#include "platform/primary_monitor.hpp"
#include "settings/preferences.hpp"

namespace brivanta::capture_window {

namespace {

// The seed check has the same two limits of its own; change them together, or a seeded picture
// could pass one check and fail the other.
constexpr std::uint32_t kMaxSide = 65535;
constexpr std::uint64_t kMaxPixels = 32'000'000;

// The primary display in logical pixels, and the system's DPI.
std::optional<EditorFrame> primary_display(double scale) {
    const auto primary = platform::primary_monitor_rect();
    if (!primary) return std::nullopt;
    const auto& r = *primary;
    return EditorFrame{r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

// Rounds to whole physical pixels and keeps each side at least one: 860 at scale 1.25 gives 1075.
// The 1L matches the long that lround returns, as std::max needs both arguments of one type.
platform::PhysicalRect physical_bounds(const EditorFrame& frame, double scale) {
    return {static_cast<std::int32_t>(std::lround(frame.x * scale)), static_cast<std::int32_t>(std::lround(frame.y * scale)),
            static_cast<std::int32_t>(std::max(1L, std::lround(frame.width * scale))),
            static_cast<std::int32_t>(std::max(1L, std::lround(frame.height * scale)))};
}

}  // namespace

core::Result<void> check_editor_picture(const image::BgraImage& image) {
    // The 64-bit product also keeps the buffer comparison below exact; a buffer even one byte too
    // short or too long is refused.
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        pixels > kMaxPixels || image.pixels.size() != pixels * 4) {
        return core::Error::bad_input({"图片尺寸无效或超过 3200 万像素 / 65535 单边限制",
                                       "Invalid image size, or over 32 megapixels / 65535 px per side"});
    }
    return core::ok();
}

core::Result<ui::WindowHandle> open_image_editor_window_at(ui::App& app, ImageEditorRequest request,
                                                           const CaptureWindowServices& services) {
    // The scale at the desktop's origin, at least 1, serves the whole function: as a divisor for
    // the display, as a DPI (1.5 gives 144) and to turn the frame back into physical pixels.
    const double scale = std::max(platform::monitor_scale_at(0, 0), 1.0);
    const EditorFrame frame = request.placement.value_or(
        default_image_editor_frame(request.image.width, request.image.height, primary_display(scale), scale * 96.0));
    // Both checks must run before the picture and the seed are moved out of the request. With a
    // seed, its check comes first, so its messages win when both would fail.
    if (request.seed) BRIVANTA_TRY_VOID(check_image_editor_seed(request.image, *request.seed));
    BRIVANTA_TRY_VOID(check_editor_picture(request.image));

    const image::PixelRect whole{0, 0, request.image.width, request.image.height};
    capture_view::CaptureViewInput input;
    // Without a data directory nothing is loaded and the input keeps its default settings.
    if (services.data_dir) input.settings = settings::load_settings(services.places);
    input.source.canvas = whole;
    input.source.images.push_back({std::make_shared<const image::BgraImage>(std::move(request.image)), whole});
    input.screens = {whole};
    input.initial_area = whole;
    auto view = capture_view::new_capture_view(std::move(input));
    // The seed goes in before the session is made, so the state the session opens with already
    // includes the handed-over drawing, which by itself does not count as an unsaved change.
    apply_image_editor_seed(view, std::move(request.seed), request.tool);
    ImageEditorSession session(std::move(request.source), editor_document_state(view));

    ui::WindowOptions options;
    options.bounds = physical_bounds(frame, scale);
    options.title = image_editor_title(session.source());
    const core::DesktopRect desktop{0, 0, whole.width, whole.height};
    const auto started = std::chrono::steady_clock::now();
    // The callback moves the view and the session out of this function's locals, so it must run
    // during open_window and no more than once.
    auto opened = app.open_window(options, [&](ui::Window& window) -> std::shared_ptr<ui::View> {
        auto root = std::make_shared<CaptureWindowRoot>(window, std::move(view), services, desktop);
        root->become_image_editor(std::move(session));
        return root;
    });
    if (!opened) return std::unexpected(std::move(opened).error());
    const ui::WindowHandle handle = *opened;
    ui::Window& window = *app.window(handle);
    // The window manager's close button asks the editor first, which closes itself when it may.
    window.on_should_close([](ui::Window& w) {
        // Returning false keeps the window open here, leaving the closing to the editor. Only a
        // window whose root is of another type gets true, as there is no editor to ask.
        auto* root = dynamic_cast<CaptureWindowRoot*>(&w.root());
        if (root) (void)root->request_editor_close();
        return root == nullptr;
    });
    // The whole picture is the selection, so the editing tools work at once.
    window.on_next_frame([started, trace = services.switches.startup_bitmap_trace](ui::Window& shown) {
        if (trace) {
            // The clock started before open_window, so the time covers creating the window and its
            // root up to this callback.
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
            capture::trace_startup_stage(true, "ui_initial_draw", took.count());
        }
        // The root is looked up when the frame comes instead of being captured, so the callback
        // holds no pointer that could go stale.
        if (auto* root = dynamic_cast<CaptureWindowRoot*>(&shown.root())) root->activate_without_surface();
    });
    window.activate();
    return handle;
}

core::Result<ui::WindowHandle> open_image_editor_window(ui::App& app, image::BgraImage image,
                                                        std::optional<std::filesystem::path> source,
                                                        const CaptureWindowServices& services) {
    // Neither a placement nor a seed is given, so the window gets the default frame and starts
    // with the Edit tool on an empty handover.
    return open_image_editor_window_at(app, {std::move(image), std::move(source), std::nullopt, annotation::Tool::Edit, std::nullopt},
                                       services);
}

bool image_editor_window_open(ui::App& app) {
    for (const auto handle : app.windows()) {
        // A window for which update_root gives no value counts as no editor, and the search ends
        // at the first one found.
        const bool editor = app.update_root<CaptureWindowRoot>(handle, [](CaptureWindowRoot& root, ui::Window&) {
                                  return root.is_image_editor();
                              }).value_or(false);
        if (editor) return true;
    }
    return false;
}

}  // namespace brivanta::capture_window
