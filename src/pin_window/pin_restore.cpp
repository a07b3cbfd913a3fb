#include "pin_window/pin_restore.hpp"

#include <unistd.h>

#include <memory>
#include <vector>

#include "pin/closed_pins/closed_pin_store.hpp"
#include "pin/content/stored_pin_restore.hpp"
#include "pin/object_restore.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_process_end.hpp"
#include "pin_window/pin_text_pin.hpp"
#include "pin/text_pin/text_pin_document.hpp"
#include "settings/selection_style_store.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

// The one restore of a process that reopens the session's pins, while it runs.
struct WorkspaceRestoreFlag {
    bool running = false;
};

void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

const std::filesystem::path& workspace_root(ui::App& app) { return app.global<PinContext>().workspace_root; }

// A record claimed for a window, with the content it reopens as: made on the background pool.
struct Reopened {
    pin::ClaimedPin claimed;
    pin::StoredPinRestore restore;
};

// The finish frame a record keeps (stored only as the clamp leaves it, so it is shown as stored).
std::optional<selection_finish::SelectionFinishStyle> stored_finish(const std::optional<pin::WirePresentationStyle>& style) {
    if (!style) return std::nullopt;
    return settings::selection_style_from_fields(*style);
}

core::Result<Reopened> load_pin_for_reopen(const std::filesystem::path& root, const std::string& id) {
    BRIVANTA_TRY(auto claimed, pin::claim_pin_record(root, id));
    BRIVANTA_TRY(auto restore, pin::prepare_stored_pin_restore(std::move(claimed.base_image), claimed.record,
                                                               std::move(claimed.capture_source)));
    return Reopened{std::move(claimed), std::move(restore)};
}

// A text pin comes back as text on its blank canvas in the app's look, never as the picture its
// record shows.
core::Result<PinOpenRequest> text_pin_request(const pin::WireTextDocument& stored, bool light) {
    BRIVANTA_TRY_VOID(pin::check_text_pin_size(stored.width, stored.height));
    BRIVANTA_TRY(auto document, pin::restore_text_pin_document(stored, pin::installed_font_family));
    return text_pin_open_request(stored.width, stored.height, std::move(document), light);
}

// A claimed record in a window of its own, where it stood when it was last saved: the base image
// the claim decoded and checked (never the file read again), with the record's adjustments and
// their stored undo and redo steps. The window turns click-through on itself once it has started.
core::Result<void> open_reopened(ui::App& app, Reopened reopened) {
    auto& restore = reopened.restore;
    const auto& record = reopened.claimed.record;
    PinOpenRequest request;
    if (restore.kind == pin::StoredPinRestore::Kind::text && restore.text_document) {
        BRIVANTA_TRY(request, text_pin_request(*restore.text_document, theme::theme_is_light(app)));
    } else {
        request.image = std::move(restore.image);
    }
    // The drawing comes back on the pin's annotation layer with the history it was stored with.
    if (restore.raster_document) {
        BRIVANTA_TRY(auto document, pin::restore_pin_raster_document(*restore.raster_document, pin::installed_font_family));
        request.annotations = std::move(document);
    }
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
    setup.exact = restore.sizing == pin::WindowSizing::exact_capture;
    setup.title = record.title;
    setup.finish = stored_finish(record.presentation_style);
    // A capture pin's drawing covers its full capture, read back from the record's original.
    if (restore.raster_document && restore.raster_document->capture_source) {
        request.capture_source = std::move(restore.capture_source);
        request.capture_metadata = restore.raster_document->capture_source;
    }
    request.visible = !record.hidden;
    request.claimed = std::move(reopened.claimed);
    BRIVANTA_TRY(const auto handle, open_raster_pin(app, std::move(request)));
    (void)handle;
    return core::ok();
}

void take_closed_view_settings(PinViewSetup& setup, const pin::WireState& state) {
    setup.zoom = state.zoom;
    setup.opacity = state.opacity;
    setup.locked = state.locked;
    setup.always_on_top = state.topmost;
    setup.window_shadow = state.show_drop_shadow;
}

// The newest record of the closed-pin store the workspace replaced, for the default group; the
// store never holds a capture's full source.
core::Result<void> restore_legacy_closed_pin(ui::App& app) {
    const auto& context = app.global<PinContext>();
    BRIVANTA_TRY(auto closed, pin::take_newest_closed_pin(pin::closed_pin_folder(context.data_dir)));
    const auto& state = closed.state;
    PinOpenRequest request;
    if (closed.text_document) {
        BRIVANTA_TRY(request, text_pin_request(*closed.text_document, theme::theme_is_light(app)));
        take_closed_view_settings(request.setup, state.state);
    } else {
        request.image = std::make_shared<const image::BgraImage>(std::move(closed.image));
    }
    request.x = state.x;
    request.y = state.y;
    // A text pin carries its text, never a drawing over a picture.
    if (!closed.text_document && !closed.raster_document) {
        if (closed.style || closed.window) {
            return core::Error::bad_input(core::BilingualText::untranslated("旧贴图记录的截图外观与文档不完整"));
        }
    } else if (closed.raster_document) {
        BRIVANTA_TRY(auto document, pin::restore_pin_raster_document(*closed.raster_document, pin::installed_font_family));
        request.annotations = std::move(document);
        auto& setup = request.setup;
        setup.finish = stored_finish(closed.style);
        setup.adjustments = pin::adjustments_of(state.state);
        if (closed.processing_history && closed.processing_history->history) {
            setup.history = PinAdjustmentHistory(*closed.processing_history->history);
        }
        take_closed_view_settings(setup, state.state);
        if (const auto& window = closed.window) {
            request.restored_window = platform::PhysicalRect{window->x, window->y, static_cast<std::int32_t>(window->width),
                                                             static_cast<std::int32_t>(window->height)};
            setup.exact = window->sizing == "exact-capture";
        }
    }
    BRIVANTA_TRY(const auto handle, open_raster_pin(app, std::move(request)));
    (void)handle;
    return pin::consume_restore_lease(std::move(closed.lease));
}

void end_workspace_restore(ui::App& app) {
    app.global<WorkspaceRestoreFlag>().running = false;
    if (pin_process_may_end(app)) app.quit();
}

// One record after the other, each loaded on the background pool and opened here.
void reopen_next(ui::App& app, std::shared_ptr<std::vector<pin::PinRecord>> records, std::size_t at) {
    if (at >= records->size()) {
        end_workspace_restore(app);
        return;
    }
    const std::string id = (*records)[at].id;
    const auto root = workspace_root(app);
    app.background()
        .spawn<core::Result<Reopened>>([root, id] { return load_pin_for_reopen(root, id); },
                                       [&app, records, at, id](core::Result<Reopened> loaded) {
                                           core::Result<void> opened =
                                               loaded ? open_reopened(app, std::move(*loaded))
                                                      : core::Result<void>(std::unexpected(std::move(loaded).error()));
                                           if (!opened) {
                                               write_stderr_line("跳过尚不可恢复的贴图 " + id + "：" +
                                                                 opened.error().message().zh);
                                           }
                                           reopen_next(app, records, at + 1);
                                       })
        .detach();
}

} // namespace

core::Result<void> restore_workspace_pin(ui::App& app, std::string_view record_id) {
    const auto& root = workspace_root(app);
    if (pin::is_pin_in_use(root, record_id)) {
        return core::Error::busy({"贴图窗口仍在使用，无需重复恢复", "The pin window is still open; no restore is needed"});
    }
    BRIVANTA_TRY(auto reopened, load_pin_for_reopen(root, std::string(record_id)));
    return open_reopened(app, std::move(reopened));
}

core::Result<void> restore_last_closed_pin(ui::App& app) {
    const auto& root = workspace_root(app);
    BRIVANTA_TRY(const auto closed, pin::list_restorable_closed_pins(root));
    if (!closed.empty()) return restore_workspace_pin(app, closed.front().id);
    BRIVANTA_TRY(const auto workspace, pin::open_and_load_pin_workspace(root));
    if (workspace.current_group != pin::default_pin_workspace().current_group) {
        return core::Error::not_found(core::BilingualText::untranslated("当前分组没有可恢复的已关闭贴图"));
    }
    return restore_legacy_closed_pin(app);
}

void start_workspace_restore(ui::App& app) {
    if (workspace_restore_running(app)) return;
    app.set_global(WorkspaceRestoreFlag{true});
    const auto root = workspace_root(app);
    using Listed = core::Result<std::vector<pin::PinRecord>>;
    app.background()
        .spawn<Listed>([root] { return pin::list_startup_restore_pins(root); },
                       [&app](Listed listed) {
                           if (!listed) {
                               write_stderr_line("工作区启动恢复失败：" + listed.error().message().zh);
                               end_workspace_restore(app);
                               return;
                           }
                           reopen_next(app, std::make_shared<std::vector<pin::PinRecord>>(std::move(*listed)), 0);
                       })
        .detach();
}

bool workspace_restore_running(ui::App& app) {
    return app.has_global<WorkspaceRestoreFlag>() && app.global<WorkspaceRestoreFlag>().running;
}

} // namespace brivanta::pin_window
