#include "capture_view/translation/panel_translation.hpp"

#include <chrono>
#include <memory>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "translate/chat_transport.hpp"
#include "translate/partial_text_sink.hpp"
#include "translate/translation_run.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::capture_view {
namespace {

using Partials = core::Channel<std::string>::Receiver;

constexpr std::chrono::milliseconds kListenStep{250};

PanelTranslation* live_request(CaptureView& view, std::uint64_t request) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->translation || view.recognised.ocr()->translation->request != request) return nullptr;
    auto& translation = *view.recognised.ocr()->translation;
    if (translation.status != PanelTranslationStatus::pending) return nullptr;
    if (!view.recognised.ocr()->shown.result || translation.result != view.recognised.ocr()->shown.result.get()) return nullptr;
    return &translation;
}

// Shows what the stream gave so far, for as long as the request is pending.
void follow_partials(CaptureView& view, std::uint64_t request, std::shared_ptr<Partials> partials) {
    view.image_translation.background()([request, partials]() -> ViewStep {
        auto partial = partials->receive(kListenStep);
        if (!partial && partial.error().kind() != core::ErrorKind::timeout) return {};  // the run ended
        return [request, partials, partial = std::move(partial)](CaptureView& live, CaptureHost& host) mutable {
            auto* translation = live_request(live, request);
            if (!translation) return;
            if (partial) {
                translation->partial = std::move(*partial);
                host.redraw();
            }
            follow_partials(live, request, partials);
        };
    });
}

void start_capture_translation(CaptureView& view, CaptureHost& host, std::string text) {
    const auto settings = view.switches.settings_places() ? settings::load_settings(*view.switches.settings_places()) : settings::Settings{};
    const auto service = translate::resolve_translation_service(settings);
    if (!service) {
        set_status(view, {"翻译服务未配置", "Translation service is not configured"});
        return;
    }
    if (auto key = translate::check_translation_key(*service); !key) return set_status(view, key.error().message());
    if (view.switches.settings_places()) {
        if (auto notice = translate::translation_notice_text(*view.switches.settings_places(), *service))
            set_status(view, *notice);
    }
    if (view.recognised.ocr()->translation) view.recognised.ocr()->translation->cancel.cancel_and_drop();
    PanelTranslation translation;
    translation.request = view.image_translation.next_job_id();
    translation.result = view.recognised.ocr()->shown.result.get();
    const std::uint64_t request = translation.request;
    const core::CancelToken cancel = translation.cancel.token();
    view.recognised.ocr()->translation = std::move(translation);

    auto [chunks, receiver] = core::Channel<std::string>::make(core::Channel<std::string>::kUnbounded);
    view.image_translation.background()(
        [options = translate::chat_client_options(view.recognition.environment()), service = *service,
         text = std::move(text), sender = std::move(chunks), cancel, request]() -> ViewStep {
            translate::PartialTextSink sink(sender);
            auto outcome = translate::translate_text_streaming(options, service, text, sink);
            if (cancel.is_cancelled()) return {};
            return [request, outcome = std::move(outcome)](CaptureView& live, CaptureHost& live_host) mutable {
                auto* done = live_request(live, request);
                if (!done) return;
                done->partial.clear();
                if (outcome) {
                    done->status = PanelTranslationStatus::done;
                    done->text = std::move(*outcome);
                } else {
                    done->status = PanelTranslationStatus::failed;
                    done->text = settings::pick_ui_text_pair(outcome.error().message());
                }
                live_host.redraw();
            };
        });
    follow_partials(view, request, std::make_shared<Partials>(std::move(receiver)));
    host.redraw();
}

}  // namespace

const PanelTranslation* current_panel_translation(const CaptureView& view) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->translation || !view.recognised.ocr()->shown.result) return nullptr;
    const auto& translation = *view.recognised.ocr()->translation;
    return translation.result == view.recognised.ocr()->shown.result.get() ? &translation : nullptr;
}

bool translate_capture_ocr_result(CaptureView& view, CaptureHost& host) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.result || !ocr_result_is_current(view)) return false;
    if (!view.image_translation.background()) {
        set_status(view, {"此窗口无法在后台翻译", "This window cannot translate in the background"});
        return false;
    }
    const auto& shown = view.recognised.ocr()->shown;
    std::string text;
    if (const auto& range = view.recognised.ocr()->selection.range(); range && range->end > range->start &&
                                                         range->end <= shown.result->text.size()) {
        text = shown.result->text.substr(range->start, range->end - range->start);
    } else if (const auto& edited = view.recognised.ocr()->full_text.edited_text()) {
        // The text as the user corrected it in the full-text editor.
        text = *edited;
    } else {
        for (const auto& paragraph : shown.paragraphs) {
            if (!text.empty()) text += "\n\n";
            text += paragraph.text;
        }
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    start_capture_translation(view, host, std::move(text));
    return current_panel_translation(view) != nullptr;
}

}  // namespace brivanta::capture_view
