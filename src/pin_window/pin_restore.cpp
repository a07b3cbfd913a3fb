#include "pin_window/pin_restore.hpp"

#include "pin/content/stored_pin_restore.hpp"
#include "pin/object_restore.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"

namespace brivanta::pin_window {

namespace {

// A claimed record in a window of its own, where it stood when it was last saved: the base image
// the claim decoded and checked (never the file read again), with the record's adjustments and
// their stored undo and redo steps.
core::Result<void> open_claimed(ui::App& app, pin::ClaimedPin claimed) {
    const auto& record = claimed.record;
    BRIVANTA_TRY(auto restore, pin::prepare_stored_pin_restore(std::move(claimed.base_image), record,
                                                               std::move(claimed.capture_source)));
    // The drawing comes back on the pin's annotation layer with the history it was stored with.
    std::optional<annotation::AnnotationDocument> drawing;
    if (restore.raster_document) {
        BRIVANTA_TRY(auto document, pin::restore_pin_raster_document(*restore.raster_document, pin::installed_font_family));
        drawing = std::move(document);
    }
    if (record.closed()) BRIVANTA_TRY_VOID(pin::reopen_leased_pin_record(claimed.lease));

    PinOpenRequest request;
    request.image = std::move(restore.image);
    request.x = restore.window.x;
    request.y = restore.window.y;
    request.restored_window = platform::PhysicalRect{restore.window.x, restore.window.y,
                                                     static_cast<std::int32_t>(restore.window.width),
                                                     static_cast<std::int32_t>(restore.window.height)};
    auto& setup = request.setup;
    setup.adjustments = restore.adjustments;
    setup.history = PinAdjustmentHistory(restore.processing_stacks);
    setup.zoom = restore.zoom;
    setup.opacity = record.state.opacity;
    setup.locked = record.state.locked;
    setup.always_on_top = record.state.topmost;
    setup.window_shadow = record.state.show_drop_shadow;
    setup.click_through = record.click_through;
    setup.exact = restore.sizing == pin::WindowSizing::exact_capture;
    setup.title = record.title;
    request.annotations = std::move(drawing);
    // A capture pin's drawing covers its full capture, read back from the record's original.
    if (restore.raster_document && restore.raster_document->capture_source) {
        request.capture_source = std::move(restore.capture_source);
        request.capture_metadata = restore.raster_document->capture_source;
    }
    request.visible = !record.hidden;
    request.claimed = std::move(claimed);
    BRIVANTA_TRY(const auto handle, open_raster_pin(app, std::move(request)));
    (void)handle;
    return core::ok();
}

core::Result<void> claim_and_open(ui::App& app, std::string_view id) {
    const auto& root = app.global<PinContext>().workspace_root;
    if (pin::is_pin_in_use(root, id)) {
        return core::Error::busy({"贴图窗口仍在使用，无需重复恢复", "The pin window is still open; no restore is needed"});
    }
    BRIVANTA_TRY(auto claimed, pin::claim_pin_record(root, id));
    return open_claimed(app, std::move(claimed));
}

} // namespace

core::Result<void> restore_workspace_pin(ui::App& app, std::string_view record_id) {
    return claim_and_open(app, record_id);
}

core::Result<void> restore_last_closed_pin(ui::App& app) {
    BRIVANTA_TRY(const auto closed, pin::list_restorable_closed_pins(app.global<PinContext>().workspace_root));
    for (const auto& record : closed) {
        // A record another process just took is passed over for the next one.
        if (claim_and_open(app, record.id)) return core::ok();
    }
    return core::Error::not_found({"没有可恢复的贴图", "No pin to restore"});
}

core::Result<std::size_t> restore_pin_session(ui::App& app) {
    BRIVANTA_TRY(const auto active, pin::list_startup_restore_pins(app.global<PinContext>().workspace_root));
    std::size_t opened = 0;
    std::optional<core::Error> first_error;
    for (const auto& record : active) {
        auto done = claim_and_open(app, record.id);
        if (done) {
            ++opened;
        } else if (!first_error) {
            first_error = done.error();
        }
    }
    if (opened == 0 && first_error) return std::unexpected(std::move(*first_error));
    return opened;
}

} // namespace brivanta::pin_window
