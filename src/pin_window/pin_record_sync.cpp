#include "pin_window/pin_record_sync.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pin/document_snapshot.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin_window/pin_annotation.hpp"

namespace brivanta::pin_window {

namespace {

constexpr int kSaveDelayMs = 400;

using Job = std::function<core::Result<void>()>;

} // namespace

// The processing original the record was last published with, and the content it was written
// from: a later save of the same content keeps that file. Only the queue's jobs, which run one
// after another, read and change it.
struct PublishedOriginal {
    std::string name;
    std::shared_ptr<const image::BgraImage> original;
    std::shared_ptr<const pin::PinCaptureSource> source;
    std::optional<pin::CaptureSourceMetadata> metadata;

    bool holds(const std::shared_ptr<const image::BgraImage>& image, const std::shared_ptr<const pin::PinCaptureSource>& from,
               const std::optional<pin::CaptureSourceMetadata>& described) const {
        return !name.empty() && original == image && source == from && metadata == described;
    }
};

// The pending workspace writes of one window; one runs at a time.
struct PinRecordQueue {
    std::shared_ptr<PublishedOriginal> published = std::make_shared<PublishedOriginal>();
    std::deque<std::pair<Job, std::function<void(core::Result<void>)>>> jobs;
    bool running = false;
    ui::Task placement_timer;
    ui::Task snapshot_timer;
    ui::Task running_task;
};

namespace {

PinRecordQueue& queue_of(PinView& view) {
    if (!view.record_queue) view.record_queue = std::make_shared<PinRecordQueue>();
    return *view.record_queue;
}

void run_next(PinView& view) {
    auto& queue = queue_of(view);
    if (queue.running || queue.jobs.empty()) return;
    auto [job, done] = std::move(queue.jobs.front());
    queue.jobs.pop_front();
    queue.running = true;
    std::weak_ptr<PinView> weak = view.weak_from_this();
    queue.running_task = view.app().background().spawn<core::Result<void>>(
        std::move(job), [weak, done = std::move(done)](core::Result<void> result) {
            auto live = weak.lock();
            if (!live) return;
            queue_of(*live).running = false;
            if (done) done(std::move(result));
            run_next(*live);
        });
}

void enqueue(PinView& view, Job job, std::function<void(core::Result<void>)> done) {
    queue_of(view).jobs.emplace_back(std::move(job), std::move(done));
    run_next(view);
}

void show_failure(PinView& view, const core::Result<void>& result) {
    if (!result) view.show_status(result.error().message());
}

// The drawing as the record stores it: the layer's document over the image it was drawn on (the
// processing original), and the drawn image as the snapshot. A capture pin's document covers its
// full capture, which is stored beside it. None without a drawing.
struct StoredDrawing {
    pin::WireRasterDocument document;
    std::shared_ptr<const image::BgraImage> original;
    std::shared_ptr<const image::BgraImage> drawn;
    std::shared_ptr<const pin::PinCaptureSource> source;
};

core::Result<std::optional<StoredDrawing>> stored_drawing(const PinView& view) {
    const auto& layer = view.annotation;
    if (!layer || !pin_annotation_layer_has_content(*layer)) return std::optional<StoredDrawing>{};
    if (view.capture_source && view.capture_metadata) {
        const auto& original = view.base();
        BRIVANTA_TRY(auto document, pin::snapshot_document_for_pin(layer->editor, layer->source.canvas.width,
                                                                   layer->source.canvas.height, view.capture_metadata));
        return std::optional<StoredDrawing>{
            StoredDrawing{std::move(document), original, layer->frame ? layer->frame : original, view.capture_source}};
    }
    const auto& original = layer->source.images.front().image;
    BRIVANTA_TRY(auto document,
                 pin::snapshot_document_for_pin(layer->editor, original->width, original->height, std::nullopt));
    return std::optional<StoredDrawing>{
        StoredDrawing{std::move(document), original, layer->frame ? layer->frame : original, nullptr}};
}

void publish_now(PinView& view, bool closed, std::function<void(core::Result<void>)> done) {
    if (!view.record) return;
    const auto root = view.record->lease.root;
    const auto id = view.record->lease.record_id;
    pin::SnapshotUpdate update{pin_wire_state(view), {}, closed};
    if (auto* window = view.window()) update.placement = pin_wire_placement(window->physical_bounds());
    // A document that cannot be stored now (a stroke under way, a budget refused) leaves the drawing
    // in the image rather than losing it.
    auto drawing = stored_drawing(view);
    if (!drawing || !*drawing) {
        auto frame = view.output_frame();
        enqueue(
            view,
            [root, id, frame, update]() -> core::Result<void> {
                BRIVANTA_TRY(auto published, pin::publish_pin_bitmap_snapshot(root, id, *frame, update));
                (void)published;
                return core::ok();
            },
            std::move(done));
        return;
    }
    const auto sizing = view.exact ? pin::WindowSizing::exact_capture : pin::WindowSizing::general;
    enqueue(
        view,
        [root, id, stored = std::move(**drawing), update, sizing,
         kept = queue_of(view).published]() -> core::Result<void> {
            pin::ScreenshotPinInput input;
            input.document = stored.document;
            input.original = stored.original.get();
            input.source = stored.source.get();
            if (kept->holds(stored.original, stored.source, stored.document.capture_source))
                input.published_original = kept->name;
            BRIVANTA_TRY(auto published,
                         pin::publish_screenshot_pin_snapshot(root, id, *stored.drawn, update, sizing, input));
            *kept = {published.original_file.value_or(std::string{}), stored.original, stored.source,
                     stored.document.capture_source};
            return core::ok();
        },
        std::move(done));
}

} // namespace

pin::WireState pin_wire_state(const PinView& view) {
    pin::WireState state;
    // The stored image already shows the adjustments: they are kept at zero beside it.
    state.zoom = view.zoom();
    state.opacity = view.opacity;
    state.locked = view.locked;
    state.topmost = view.always_on_top;
    state.show_drop_shadow = view.window_shadow;
    state.thumbnail = view.thumbnail;
    state.normal_zoom = view.thumbnail ? view.zoom_before_thumbnail : view.zoom();
    return state;
}

pin::WirePlacement pin_wire_placement(const platform::PhysicalRect& rect) {
    return {rect.x, rect.y, static_cast<std::uint32_t>(std::max(rect.width, 1)),
            static_cast<std::uint32_t>(std::max(rect.height, 1))};
}

void register_pin(PinView& view, ui::Window& window) {
    const auto root = view.context().workspace_root;
    const auto state = pin_wire_state(view);
    const auto placement = pin_wire_placement(window.physical_bounds());
    const auto sizing = view.exact ? pin::WindowSizing::exact_capture : pin::WindowSizing::general;
    auto registered = pin::register_pin_record(root, state, placement, sizing);
    if (!registered) {
        view.show_status(registered.error().message());
        return;
    }
    view.record = PinRecordLink{std::move(registered->lease), false};
    std::weak_ptr<PinView> weak = view.weak_from_this();
    publish_now(view, false, [weak](core::Result<void> result) {
        auto live = weak.lock();
        if (!live) return;
        show_failure(*live, result);
        if (result && live->record) live->record->published = true;
    });
}

void schedule_pin_placement_save(PinView& view) {
    if (!view.record || view.closing) return;
    std::weak_ptr<PinView> weak = view.weak_from_this();
    queue_of(view).placement_timer = ui::timer_once(kSaveDelayMs, [weak] {
        auto live = weak.lock();
        if (!live || !live->record || live->closing) return;
        auto* window = live->window();
        if (!window) return;
        const auto root = live->record->lease.root;
        const auto id = live->record->lease.record_id;
        const auto state = pin_wire_state(*live);
        const auto placement = pin_wire_placement(window->physical_bounds());
        const auto sizing = live->exact ? pin::SizingChoice::exact_capture : pin::SizingChoice::general;
        enqueue(
            *live, [root, id, state, placement, sizing] { return pin::save_pin_placement(root, id, state, placement, sizing); },
            [weak](core::Result<void> result) {
                if (auto again = weak.lock()) show_failure(*again, result);
            });
    });
}

void schedule_pin_snapshot_save(PinView& view) {
    if (!view.record || view.closing) return;
    std::weak_ptr<PinView> weak = view.weak_from_this();
    queue_of(view).snapshot_timer = ui::timer_once(kSaveDelayMs, [weak] {
        auto live = weak.lock();
        if (!live || live->closing) return;
        publish_now(*live, false, [weak](core::Result<void> result) {
            if (auto again = weak.lock()) show_failure(*again, result);
        });
    });
}

bool pin_workspace_save_in_flight(const PinView& view) {
    const auto& queue = view.record_queue;
    return queue && (queue->running || !queue->jobs.empty());
}

core::BilingualText pin_workspace_save_failure_text(const core::BilingualText& reason) {
    return {"工作区保存失败：" + reason.zh + "；窗口保留，可重试关闭。",
            "Workspace save failed: " + reason.en + "; the window is kept and you can retry closing it."};
}

namespace {

// The close with the record kept as closed (`keep_record`) or deleted.
void close_pin(PinView& view, ui::Window& window, bool keep_record) {
    if (view.closing) return;
    if (view.output_job_running) return;
    view.closing = true;
    view.output_job_running = true;
    if (view.chrome) view.chrome->close_menu();
    const ui::WindowHandle handle = window.handle();
    ui::App& app = view.app();
    std::weak_ptr<PinView> weak = view.weak_from_this();
    auto finish = [weak, handle, &app](core::Result<void> result) {
        auto live = weak.lock();
        if (!live) return;
        if (!result) {
            // The record stays as it was; the window stays open to show why.
            live->closing = false;
            live->output_job_running = false;
            live->show_status(pin_workspace_save_failure_text(result.error().message()));
            return;
        }
        live->control.reset();
        if (live->record) {
            pin::release_pin_lease(std::move(live->record->lease));
            live->record.reset();
        }
        (void)app.close_window(handle);
        // The process ends with its last pin; chrome windows (a hidden menu) do not keep it.
        ui::spawn([&app] {
            for (const auto other : app.windows()) {
                const bool pin = app.update_root<PinView>(other, [](PinView&, ui::Window& w) { return !w.is_closing(); })
                                     .value_or(false);
                if (pin) return;
            }
            app.quit();
        }).detach();
    };
    auto& queue = queue_of(view);
    queue.placement_timer.cancel();
    queue.snapshot_timer.cancel();
    if (!view.record) {
        finish(core::ok());
        return;
    }
    if (!keep_record) {
        const auto root = view.record->lease.root;
        const auto id = view.record->lease.record_id;
        enqueue(view, [root, id] { return pin::delete_pin_record(root, id, pin::DeleteBy::own_window); },
                std::move(finish));
        return;
    }
    publish_now(view, true, std::move(finish));
}

}  // namespace

void request_pin_close(PinView& view, ui::Window& window) { close_pin(view, window, view.context().restore_closed_pins); }

void discard_pin(PinView& view, ui::Window& window) {
    window.hide();
    close_pin(view, window, false);
}

} // namespace brivanta::pin_window
