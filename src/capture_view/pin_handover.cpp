#include "capture_view/pin_handover.hpp"

#include "capture/selection_gates.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/selection_gate_facts.hpp"
#include "capture_view/style_persistence.hpp"
#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "render/scene_paint.hpp"
#include "settings/ui_language.hpp"
#include "ui/render_image.hpp"

namespace brivanta::capture_view {

namespace {

core::Result<std::shared_ptr<const pin::PinCaptureSource>> shared_capture_source(const CaptureView& view) {
    if (view.frozen.source().images.size() != view.frozen.screens().size()) {
        return core::Error::internal("截图 CPU 平面与原始屏幕数量不匹配");
    }
    std::vector<pin::SamplingPlane> planes;
    for (const auto& layer : view.frozen.source().images) {
        if (!layer.image) return core::Error::internal("截图 CPU 平面与原始屏幕数量不匹配");
        // Plane rectangles are in the domain's own coordinates: the canvas's.
        planes.push_back({ui::RenderImage::create({layer.image}), layer.rect});
    }
    return pin::build_pin_capture_source(view.frozen.desktop_origin().x, view.frozen.desktop_origin().y, canvas_width(view),
                                         canvas_height(view), std::nullopt, std::move(planes));
}

// Whether the pin can hold the drawing as a document over the capture's own pixels and still
// show what the capture showed: a crop or lasso cut, a captured pointer or an image laid over the
// capture would be lost, and then the pin gets the picture as rendered. The finish frame is not
// lost: the pin draws it around either.
bool drawing_can_stay_editable(const CaptureView& view) {
    const auto& document = view.editing.editor().document;
    const bool drawn = !document.entries.empty() || !document.undo_stack.empty() || !document.redo_stack.empty();
    const bool pointer = view.frozen.include_cursor() && view.frozen.cursor_overlay();
    return drawn && !pointer && !view.frozen.source().base && !output_mask(view);
}

// The capture's document with the description of its source, for an editable pin; none when it
// cannot be stored (a drawing under way, a history too large to keep whole).
std::optional<pin::WireRasterDocument> editable_document(const CaptureView& view, const pin::PinCaptureSource& source,
                                                         const PixelRect& area) {
    auto metadata = pin::describe_capture_source(source, area, std::nullopt);
    if (!metadata) return std::nullopt;
    auto document =
        pin::snapshot_capture_document_with_source(view.editing.editor(), canvas_width(view), canvas_height(view), *metadata);
    if (!document) return std::nullopt;
    return std::move(*document);
}

// The captured pointer a pin shows over the area: it must lie on the canvas at its own size and
// stay within the 64 KiB a pin keeps for it.
core::Result<void> check_separate_cursor(const CaptureView& view) {
    if (!view.frozen.include_cursor() || !view.frozen.cursor_overlay()) return core::ok();
    const auto& cursor = *view.frozen.cursor_overlay();
    const bool valid = cursor.image && core::fits_within(cursor.rect, canvas_width(view), canvas_height(view)) &&
                       cursor.image->width == cursor.rect.width && cursor.image->height == cursor.rect.height &&
                       std::uint64_t{cursor.rect.width} * cursor.rect.height <= pin::kMaxCursorPixels &&
                       cursor.image->pixels.size() == std::size_t{cursor.rect.width} * cursor.rect.height * 4;
    if (!valid) return core::Error::internal("截图独立光标无效或超出64 KiB预算");
    return core::ok();
}

double milliseconds_since(std::int64_t from_qpc, std::int64_t to_qpc) {
    return static_cast<double>(to_qpc - from_qpc) / 1'000'000.0;
}

// The capture's side of the answer: a failure keeps the capture and says why; a shown pin is
// taken while this window still waits for it, and a plain capture then ends.
bool accept_pin_report(CaptureView& view, const CaptureWindowIdentity& current, const PinHandoffRequest& request,
                       const PinFirstShowReport& report, CaptureHost& host) {
    const bool same_window = current == request.capture_window;
    if (report.failure) {
        if (same_window && view.jobs.handing_over()) {
            view.jobs.drop_handover();
            set_status(view, {"贴图创建失败：" + *report.failure + "；截图已保留。",
                              "Failed to create the pin: " + *report.failure + "; the capture is kept."});
            host.redraw();
        }
        return false;
    }
    if (!same_window || !view.jobs.handing_over()) return false;
    view.jobs.complete_handover();
    host.remember_last_region(request.content.area);
    view.output.clear_status();
    if (request.remove_capture_after_visible) {
        if (view.session.lock()) view.session.lock()->release();
        view.session.close();
        host.close_window();
    }
    host.redraw();
    return true;
}

}  // namespace

core::Result<PinContent> build_capture_pin_content(CaptureView& view, const PixelRect& area) {
    BRIVANTA_TRY_VOID(check_separate_cursor(view));
    const auto scene = current_capture_scene(view);
    BRIVANTA_TRY(auto source, shared_capture_source(view));
    BRIVANTA_TRY(auto pixels, render::compose_source_region(pin::capture_source_layers(*source), area));
    BRIVANTA_TRY(auto output, render_selection_output(capture_scene_source(view), *scene, area, output_mask(view)));
    std::optional<pin::WireRasterDocument> document;
    if (drawing_can_stay_editable(view)) document = editable_document(view, *source, area);
    const core::DesktopRect global{view.frozen.desktop_origin().x + static_cast<std::int32_t>(area.x),
                                   view.frozen.desktop_origin().y + static_cast<std::int32_t>(area.y), area.width, area.height};
    return PinContent{global,           std::move(source),   std::move(pixels), std::move(output.image),
                      std::move(document), output_finish_style(view)};
}

void hand_capture_to_pin(CaptureView& view, const CaptureWindowIdentity& identity, CaptureHost& host) {
    if (view.jobs.recognising() || view.jobs.saving() || view.jobs.handing_over()) return;
    const auto trigger = view.switches.pin_handoff_traced() ? std::optional(core::qpc_now()) : std::nullopt;
    // The pin takes the capture's styles along; they are saved as for any output.
    persist_tool_styles(view);
    // The pin shows what the user typed: an open text edit is committed first, as for every output.
    if (!ensure_output_ready(view)) return;
    auto area = capture_output_rect(view);
    if (!area) {
        set_status(view, area.error().message());
        return;
    }
    // The pin is built from a snapshot of the selection as it stands now: a selection that a
    // gesture or popup is still changing, or that reaches past the frozen desktop, is none.
    if (!capture::selection_snapshot_fits(selection_gate_facts(view))) {
        set_status(view, {"选区尚未确定或超出冻结画面，请重新框选", "The selection is not settled or reaches past the capture; select again"});
        return;
    }
    if (identity.native_window == 0 || identity.thread_id == 0) {
        set_status(view, {"截图窗口身份已变化，请重新截图", "The capture window changed; please capture again"});
        return;
    }
    view.jobs.start_handover();
    auto content = build_capture_pin_content(view, *area);
    if (!content) {
        view.jobs.drop_handover();
        set_status(view, content.error().message());
        return;
    }
    PinHandoffRequest request{std::move(*content), identity, !view.jobs.handed_over(), true, trigger, std::nullopt};
    if (trigger) request.image_ready_ms = milliseconds_since(*trigger, core::qpc_now());
    if (auto opened = host.open_pin(request); !opened) {
        view.jobs.drop_handover();
        set_status(view, opened.error().message());
    }
}

nlohmann::ordered_json pin_handoff_trace_record(const PinHandoffRequest& request, const PinFirstShowReport& report,
                                                bool accepted, std::int64_t now_qpc) {
    nlohmann::ordered_json record;
    record["phase"] = "capture_pin_handoff";
    if (report.failure) {
        record["ok"] = false;
        record["error"] = *report.failure;
        record["capture_removed_after_visible"] = false;
        return record;
    }
    const auto or_null = [](const std::optional<double>& value) {
        return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
    };
    record["ok"] = accepted;
    record["trigger_to_visible_ms"] =
        or_null(request.trigger_qpc ? std::optional(milliseconds_since(*request.trigger_qpc, now_qpc)) : std::nullopt);
    record["image_ready_ms"] = or_null(request.image_ready_ms);
    record["capture_hwnd"] = request.capture_window.native_window;
    record["capture_tid"] = request.capture_window.thread_id;
    record["pin_hwnd"] = report.pin_window.native_window;
    record["pin_tid"] = report.pin_window.thread_id;
    record["presented_serial"] = report.presented_serial;
    // X has no compositor flush to wait for: the pin's start-up waits for its frame to be shown.
    record["dwm_flushed"] = false;
    record["first_show_timing"] = nullptr;
    record["capture_removed_after_visible"] = accepted && request.remove_capture_after_visible;
    return record;
}

bool finish_capture_pin_handoff(CaptureView& view, const CaptureWindowIdentity& current, const PinHandoffRequest& request,
                                const PinFirstShowReport& report, CaptureHost& host) {
    const bool accepted = accept_pin_report(view, current, request, report, host);
    if (request.trigger_qpc) grab::emit_startup_trace_line(pin_handoff_trace_record(request, report, accepted, core::qpc_now()));
    return accepted;
}

}  // namespace brivanta::capture_view
