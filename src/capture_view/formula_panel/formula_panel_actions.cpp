#include "capture_view/formula_panel/formula_panel_actions.hpp"

#include <memory>
#include <utility>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_toast.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "formula/formula_recognition.hpp"
#include "formula/upload_notice.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "translate/chat_transport.hpp"

namespace brivanta::capture_view {
namespace {

bool is_blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The panel of this opening, while the content it was opened for still stands.
FormulaPanelState* current_panel(CaptureView& view, std::uint64_t instance) {
    auto& panel = view.formula.panel();
    if (!panel || panel->instance() != instance || formula_content_key(view) != panel->content_key()) return nullptr;
    return &*panel;
}

void apply_formula_result(CaptureView& view, CaptureHost& host, std::uint64_t instance,
                          core::Result<formula::FormulaResult> outcome) {
    auto* panel = current_panel(view, instance);
    if (!panel || !panel->finish_recognition()) return;
    if (!outcome) {
        panel->set_status(outcome.error().message(), true);
    } else {
        std::string shown = outcome->source.empty() ? outcome->reply_text : outcome->source;
        auto note = outcome->note;
        panel->receive_source(std::move(shown), note);
        // A note says why the source wants a look before use; it stays until the source changes.
        panel->set_status(note.value_or(core::BilingualText{}), note.has_value());
    }
    host.redraw();
}

}  // namespace

std::optional<FormulaContentKey> formula_content_key(const CaptureView& view) {
    const auto area = capture_output_rect(view);
    if (!area) return std::nullopt;
    return FormulaContentKey{*area, view.frozen.source_stamp(), view.editing.editor().document.revision};
}

void open_formula_panel(CaptureView& view, CaptureHost& host) {
    if (view.jobs.busy() || !ensure_output_ready(view)) return;
    const auto key = formula_content_key(view);
    if (!key) return set_status(view, capture_output_rect(view).error().message());
    // The formula panel takes the place beside the selection from a shown text result.
    close_capture_ocr_result(view);
    view.formula.open(*key);
    start_formula_recognition(view, host);
}

void start_formula_recognition(CaptureView& view, CaptureHost& host) {
    auto& slot = view.formula.panel();
    if (!slot || slot->recognising() || formula_content_key(view) != slot->content_key()) return;
    auto& panel = *slot;
    const auto settings = view.switches.settings_places() ? settings::load_settings(*view.switches.settings_places()) : settings::Settings{};
    const auto service = translate::resolve_service(settings, settings.formula_profile);
    if (!service) {
        panel.set_status({"公式识别已关闭；请在 设置 ▸ 翻译 中选择服务",
                          "Formula recognition is off; choose a service in Settings ▸ Translation"},
                         true);
        return host.redraw();
    }
    if (auto key = translate::check_translation_key(*service); !key) {
        panel.set_status(key.error().message(), true);
        return host.redraw();
    }
    auto picture = render_capture_area(view, panel.content_key().area);
    if (!picture) {
        panel.set_status(picture.error().message(), true);
        return host.redraw();
    }
    if (!view.recognition.worker) {
        panel.set_status({"此功能尚未构建", "This feature is not built yet"}, true);
        return host.redraw();
    }
    // The picture leaves the machine: the first time, the user learns where it goes, on the
    // capture's own status line when no resident shows the toast.
    if (view.switches.settings_places()) {
        if (auto notice = formula::formula_upload_notice_text(view.switches.settings_places()->data_dir, *service)) {
            if (!host.show_quick_toast(settings::pick_ui_text_pair(*notice), capture_toast_screen(view))) set_status(view, *notice);
        }
    }
    panel.set_status({"正在识别选区… Esc 取消", "Recognizing selection… Esc cancels"}, false);
    auto outcome = std::make_shared<core::Result<formula::FormulaResult>>(core::Error::cancelled());
    view.recognition.worker(
        [options = translate::chat_client_options(view.recognition.environment), service = *service,
         image = std::move(picture->image), cancel = panel.start_recognition(), outcome]() -> RecognitionOutcome {
            *outcome = formula::recognize_formula(options, service, image, cancel);
            return RecognitionFound{};
        },
        [instance = panel.instance(), outcome](CaptureView& live, CaptureHost& live_host, RecognitionOutcome) {
            apply_formula_result(live, live_host, instance, std::move(*outcome));
        });
    host.redraw();
}

void copy_formula_source(CaptureView& view, CaptureHost& host) {
    auto& slot = view.formula.panel();
    if (!slot || slot->recognising() || formula_content_key(view) != slot->content_key() || is_blank(slot->source())) return;
    if (auto copied = host.copy_text(slot->source()); !copied) {
        slot->set_status(copied.error().message(), true);
    } else {
        slot->set_status_text({"已复制", "Copied"});
    }
    host.redraw();
}

bool close_stale_formula_panel(CaptureView& view) {
    const auto& panel = view.formula.panel();
    if (!panel || formula_content_key(view) == panel->content_key()) return false;
    return view.formula.close();
}

}  // namespace brivanta::capture_view
