#include "capture_view/recognition/capture_recognition.hpp"

#include <memory>
#include <utility>

#include "capture_view/capture_output.hpp"
#include "core/environment.hpp"
#include "ocr/recognition.hpp"
#include "ocr/table/recognition.hpp"
#include "settings/preferences.hpp"
#include "ui/app.hpp"

namespace brivanta::capture_view {

namespace {

ocr::OcrProfile chosen_profile(const CaptureView& view) {
    if (!view.settings_places) return ocr::OcrProfile::Tiny;
    return settings::load_settings(*view.settings_places).ocr_profile == settings::OcrProfile::small
               ? ocr::OcrProfile::Small
               : ocr::OcrProfile::Tiny;
}

}  // namespace

void start_capture_recognition(CaptureView& view, RecognitionKind kind,
                               std::function<void(CaptureView&, core::Result<ocr::OcrResult>)> on_result) {
    // Without the UI application there is no thread to read on and none to come back to.
    if (!ui::App::exists()) {
        on_result(view, std::unexpected(core::Error::unavailable({"文字识别需要界面程序", "Recognition needs the GUI program"})));
        return;
    }
    auto output = capture_output_image(view);
    if (!output) {
        on_result(view, std::unexpected(std::move(output).error()));
        return;
    }
    auto token = std::make_shared<const int>(0);
    view.recognition_run = OcrRecognitionRun{token, kind == RecognitionKind::Table};
    std::weak_ptr<const int> weak = token;
    CaptureView* target = &view;
    const ocr::OcrProfile profile = chosen_profile(view);
    ui::App::current()
        .background()
        .spawn<core::Result<ocr::OcrResult>>(
            [image = std::move(output->image), kind, profile]() mutable -> core::Result<ocr::OcrResult> {
                const auto environment = core::Environment::from_process();
                const core::CancelSource never;
                if (kind == RecognitionKind::Table) {
                    BRIVANTA_TRY(auto table, ocr::recognize_table(std::move(image), profile, environment, never));
                    return std::move(table.ocr);
                }
                return ocr::recognize_text(std::move(image), ocr::OcrProvider::Ppocr, profile, environment, never);
            },
            [weak, target, on_result = std::move(on_result)](core::Result<ocr::OcrResult> outcome) {
                // The view keeps the token while it waits for this run; a gone view took it along.
                const auto held = weak.lock();
                if (!held || !target->recognition_run || target->recognition_run->token != held) return;
                target->recognition_run.reset();
                on_result(*target, std::move(outcome));
            })
        .detach();
}

}  // namespace brivanta::capture_view
