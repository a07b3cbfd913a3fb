/*
 * Starts an image translation by one of two routes and brings the outcome back to the view. With
 * Baidu credentials the rendered area goes out as a picture from a background step, and a good
 * answer opens as a picture of its own and ends the capture. Otherwise the configured service
 * translates the recognised text, after a recognition if there is no current result. The job id
 * kept in `image_translation` ties a late answer to the job that asked for it.
 */
#include "capture_view/translation/capture_image_translate.hpp"

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition/ocr_toolbar_start.hpp"
#include "capture_view/translation/local_image_translation.hpp"
#include "settings/preferences.hpp"
#include "translate/baidu_picture.hpp"
#include "translate/chat_transport.hpp"

namespace brivanta::capture_view {
namespace {

settings::Settings current_settings(const CaptureView& view) {
    // A view without a settings file (a test's) works with the defaults.
    return view.switches.settings_places() ? settings::load_settings(*view.switches.settings_places()) : settings::Settings{};
}

bool has_current_result(const CaptureView& view) {
    return view.recognised.ocr() && view.recognised.ocr()->shown.result && ocr_result_is_current(view);
}

// Travels by value through the background step into the UI step. `area` is the rectangle at the
// start, kept to be compared with the one at delivery.
struct PictureJob {
    std::uint64_t id = 0;
    image::PixelRect area;
    core::CancelSource cancel;
};

void apply_picture_result(CaptureView& view, CaptureHost& host, const PictureJob& job,
                          core::Result<image::BgraImage> result) {
    auto& state = view.image_translation;
    // The id is tested before `end_picture`, so a late answer from an old job cannot end the one
    // that replaced it.
    if (!state.picture_is_current(job.id)) return;  // cancelled or replaced
    state.end_picture();
    host.redraw();
    const auto area = capture_output_rect(view);
    // The whole rectangle has to match: a selection moved by one pixel in the meantime drops even
    // a successful picture.
    if (!area || !(*area == job.area)) {
        set_status(view, {"截图范围已改变，已放弃本次图片翻译", "The capture area changed; image translation discarded"});
        return;
    }
    if (!result) {
        set_status(view, result.error().message());
        return;
    }
    // Canvas offsets become desktop coordinates: with the desktop origin at (-1920, 0) and the
    // area at (100, 50), the picture opens at (-1820, 50).
    const core::DesktopRect placement{view.frozen.desktop_origin().x + static_cast<std::int32_t>(area->x),
                                      view.frozen.desktop_origin().y + static_cast<std::int32_t>(area->y), area->width,
                                      area->height};
    if (auto opened = host.open_translated_picture(std::move(*result), placement); !opened) {
        set_status(view, opened.error().message());
        return;
    }
    remember_capture_region(view, host);
    set_status(view, core::BilingualText::untranslated(""));
    end_capture(view, host);
}

void start_picture_translation(CaptureView& view, CaptureHost& host, const translate::BaiduCredentials& credentials,
                               const settings::Settings& settings) {
    if (view.jobs.busy()) return;
    if (!ensure_output_ready(view)) return;
    auto area = capture_output_rect(view);
    if (!area) return set_status(view, area.error().message());
    // The selection with its annotations, without the finish's corners, shadow or border.
    auto picture = render_capture_area(view, *area);
    if (!picture) return set_status(view, picture.error().message());
    auto& state = view.image_translation;
    PictureJob job{state.next_job_id(), *area, core::CancelSource{}};
    // Registered before the work is handed over, so the id is already current when the answer is
    // checked against it.
    state.start_picture(job.id, job.cancel);
    set_status(view, {"正在用百度图片翻译…  Esc 取消", "Translating with Baidu…  Esc cancels"});
    host.redraw();
    // The work runs off the UI thread, so it takes its own values and does not touch `view`; the
    // view is reached again only through the step it returns.
    state.background()([options = translate::chat_client_options(view.recognition.environment()), credentials,
                      image = std::move(picture->image), target = settings.translate_target, job]() -> ViewStep {
        auto result = translate::translate_picture_with_baidu(options, translate::kBaiduPictureHost, credentials, image,
                                                              target, job.cancel.token());
        // A cancelled job answers with an empty step. A cancel that comes after this test is
        // caught by the id check in `apply_picture_result`.
        if (job.cancel.is_cancelled()) return {};
        return [job, result = std::move(result)](CaptureView& live, CaptureHost& live_host) mutable {
            apply_picture_result(live, live_host, job, std::move(result));
        };
    });
}

}  // namespace

void start_capture_image_translation(CaptureView& view, CaptureHost& host) {
    auto& state = view.image_translation;
    if (state.running()) {
        set_status(view, {"正在翻译图片…", "Translating image…"});
        host.redraw();
        return;
    }
    const settings::Settings settings = current_settings(view);
    // Baidu credentials take precedence: with them the picture route is used even when a
    // recognition result is at hand.
    if (const auto credentials = translate::read_baidu_credentials(settings))
        return start_picture_translation(view, host, *credentials, settings);

    const auto service = translate::resolve_translation_service(settings);
    if (!service) {
        return set_status(view, {"翻译服务未配置；请在 设置 ▸ 翻译 中填写接口地址",
                                 "Translation is not configured; set it in Settings ▸ Translation"});
    }
    // Checked before any recognition starts, so a key problem is reported without making the user
    // wait for one.
    if (auto key = translate::check_translation_key(*service); !key) return set_status(view, key.error().message());
    if (has_current_result(view)) return run_local_image_translation(view, host, *service);
    // The text is recognised first; the translation follows when the result arrives.
    if (!view.image_translation.background() || view.editing.editor().document.long_clip) {
        return set_status(view, {"这里暂不支持图片翻译", "Image translation is not available here"});
    }
    (void)start_toolbar_recognition(view, CaptureAction{CaptureActionKind::RecognizeText, 0}, host);
    // Taken from the state after the start: if no recognition got under way the flag is false, and
    // a later, unrelated one does not set off a translation.
    state.set_translate_after_recognition(view.jobs.recognising());
}

void continue_translation_after_recognition(CaptureView& view, CaptureHost& host) {
    auto& state = view.image_translation;
    if (!state.take_translate_after_recognition()) return;
    if (has_current_result(view)) {
        // The settings are read again, so a service changed while the recognition ran is the one
        // used. If none resolves any more, the request ends without a status.
        if (const auto service = translate::resolve_translation_service(current_settings(view)))
            return run_local_image_translation(view, host, *service);
        return;
    }
    // A status already showing, such as one set during the recognition, is kept.
    if (view.output.status_message().empty()) set_status(view, {"没有识别到可翻译的文字", "No text found to translate"});
}

bool cancel_picture_translation(CaptureView& view) { return view.image_translation.cancel_picture(); }

bool cancel_image_translation(CaptureView& view) {
    // The local job is tried only when no picture job was cancelled.
    return cancel_picture_translation(view) || view.image_translation.cancel_local();
}

}  // namespace brivanta::capture_view
