/*
 * Recognises text, a table or a QR code in the image a pin shows. A start checks that the pin is
 * free, takes a signature of its content, registers a task and sends a copy of the pixels to the
 * background pool. The completion compares the task and the signature with the pin's present state
 * before it installs the layer and caches, reports and optionally copies. The busy flag and
 * progress display set at the start have to be ended on each path that drops or finishes the
 * current task, which `stop_progress` does.
 */
#include "pin_window/pin_recognition.hpp"

#include "annotation/document.hpp"
#include "barcode/code_reading.hpp"
#include "ocr/recognition.hpp"
#include "ocr/table/copy_payload.hpp"
#include "ocr/table/recognition.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_ocr_blur.hpp"
#include "pin_window/pin_text_actions.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/preferences.hpp"

namespace brivanta::pin_window {

namespace {

enum class PinOcrKind : std::uint8_t { text, table, qr };

const core::BilingualText kContentChanged{"内容已改变，请重新识别文字", "Content changed; recognize text again"};

// What a worker hands back: the recognised text (a QR job: the decoded text as its only text),
// and the table a table job found.
struct PinOcrFound {
    ocr::OcrResult result;
    std::optional<ocr::TableGrid> table;
    // Filled by table jobs only, and passed on with `table` when the copy payload is built.
    std::optional<std::vector<std::uint64_t>> table_lines;
    std::optional<core::BilingualText> note;
};

// Owns its inputs by value, so the worker needs nothing from the pin, which may close while the
// job runs.
struct PinOcrJob {
    image::BgraImage image;
    PinOcrKind kind = PinOcrKind::text;
    ocr::OcrProfile profile = ocr::OcrProfile::Tiny;
    core::Environment environment;
    core::CancelToken token;
};

// Runs on the background pool and touches nothing of the pin.
core::Result<PinOcrFound> run_pin_ocr_job(PinOcrJob job) {
    // A job cancelled while it waited in the pool ends here, before any recognition work.
    BRIVANTA_TRY_VOID(job.token.check());
    PinOcrFound found;
    switch (job.kind) {
    case PinOcrKind::qr: {
        auto text = barcode::recognize_code_text(std::move(job.image), job.token);
        // Checked before `text` is looked at, so a cancellation during decoding is reported as
        // one, whatever the decoder returned.
        BRIVANTA_TRY_VOID(job.token.check());
        if (!text) return std::unexpected(std::move(text).error());
        found.result.text = std::move(*text);
        break;
    }
    case PinOcrKind::table: {
        BRIVANTA_TRY(auto table, ocr::recognize_table(std::move(job.image), job.profile, job.environment, job.token));
        found.result = std::move(table.ocr);
        found.table = std::move(table.table);
        found.table_lines = std::move(table.covered_lines);
        found.note = std::move(table.note);
        break;
    }
    case PinOcrKind::text:
        BRIVANTA_TRY(found.result, ocr::recognize_text(std::move(job.image), ocr::OcrProvider::Ppocr, job.profile,
                                                       job.environment, job.token));
        break;
    }
    return found;
}

core::BilingualText cancelled_notice(PinOcrKind kind) {
    switch (kind) {
    case PinOcrKind::qr: return {"二维码识别已取消", "QR scanning cancelled"};
    case PinOcrKind::table: return {"表格识别已取消", "Table recognition cancelled"};
    default: return {"文字识别已取消", "Text recognition cancelled"};
    }
}

core::BilingualText started_notice(PinOcrKind kind) {
    switch (kind) {
    case PinOcrKind::qr: return {"正在识别二维码…", "Scanning QR code…"};
    case PinOcrKind::table: return {"正在识别表格，首次使用需下载依赖…", "Recognizing table; first use downloads required files…"};
    default: return {"正在本机识别文字…", "Recognizing text locally…"};
    }
}

core::BilingualText result_notice(PinOcrKind kind, const ocr::OcrResult& result) {
    // Comes first for each kind, so an empty QR result never becomes a bare copy hint. A decoded
    // "abc" gives "abc  · Ctrl+Shift+C copies".
    if (result.text.empty()) return {"未识别到文字", "No text recognized"};
    if (kind == PinOcrKind::qr) return {result.text + "  · Ctrl+Shift+C 复制", result.text + "  · Ctrl+Shift+C copies"};
    return pin_text_selection_hint();
}

// Ends both halves of what the start switched on. The busy flag is shared with other background
// work, so call this only when a recognition held it.
void stop_progress(PinView& view) {
    view.ocr().job().stop_progress();
    view.jobs().end_background();
}

// Puts a current result into the pin: the text layer, the caches of this generation, the source.
void install_pin_result(PinView& view, PinOcrKind kind, PinOcrFound found, const PinOcrSignature& signature) {
    // Shared because the installed result keeps it while the layer, the paragraphs and the table
    // copy below are still built from it.
    auto result = std::make_shared<const ocr::OcrResult>(std::move(found.result));
    PinOcrResult installed;
    installed.result = result;
    installed.source = kind == PinOcrKind::qr ? PinOcrSource::qr : PinOcrSource::local_text;
    installed.signature = signature;
    // A QR result has only its decoded text, so it gets neither a selectable layer nor a paragraph
    // cache.
    if (kind != PinOcrKind::qr) {
        if (auto layer = ocr::build_ocr_text_layer(*result)) installed.layer = std::make_shared<const ocr::OcrTextLayer>(std::move(*layer));
        view.ocr().result().keep_paragraphs(PinParagraphCache{signature, view.ocr().generation(), result->text,
                                                ocr::build_ocr_text_layout(*result)});
    }
    if (kind == PinOcrKind::table) {
        auto copy = ocr::make_table_copy(*result, found.table, found.table_lines);
        view.ocr().result().keep_table(PinTableCache{signature, view.ocr().generation(), result->text, std::move(copy.tsv),
                                       std::move(copy.table)});
    }
    view.ocr().result().install(std::move(installed));
    // Text selection goes on for text and tables and off for a QR code, and a range selected in an
    // earlier result is cleared because it referred to other text.
    view.ocr().text().set_on(kind != PinOcrKind::qr);
    view.ocr().text().set_range(std::nullopt);
    view.ocr().text().show_tools(false);
    if (auto* window = view.window()) view.ocr().result().watch_blur(watch_pin_ocr_blur(view, *window));
}

// `job` serves as an identity to compare, and `generation` and `started` are the values captured
// when the job began.
void finish_pin_recognition(PinView& view, PinOcrKind kind, bool copy, const void* job, std::uint64_t generation,
                            const PinOcrSignature& started, core::Result<PinOcrFound> outcome) {
    const PinOcrSignature now = pin_ocr_content_signature(view);
    switch (view.ocr().take_task(now, job, generation)) {
    // The outcome belongs to a task the pin no longer holds. The progress display is left alone,
    // since it may now belong to a newer job.
    case PinTaskVerdict::foreign: return;
    case PinTaskVerdict::stale:
        // The text layer of an earlier result stays as it was; only this outcome is dropped.
        stop_progress(view);
        view.show_status(kContentChanged);
        return;
    case PinTaskVerdict::current: break;
    }
    stop_progress(view);
    if (!outcome) {
        view.ocr().text().set_on(false);
        // A cancellation arrives as an error too, but is shown as a notice for its kind instead of
        // the error's own message.
        view.show_status(core::is_cancelled_error(outcome.error()) ? cancelled_notice(kind) : outcome.error().message());
        return;
    }
    // Built before the install, which moves the result out of `outcome`.
    core::BilingualText notice = result_notice(kind, outcome->result);
    if (outcome->note) {
        notice.zh += "；" + outcome->note->zh;
        notice.en += "; " + outcome->note->en;
    }
    install_pin_result(view, kind, std::move(*outcome), started);
    view.show_status(std::move(notice));
    if (!copy) return;
    if (kind == PinOcrKind::table) {
        copy_pin_table(view);
    } else {
        // Read back from the installed result, since `outcome` was moved from above.
        copy_pin_text(view, view.ocr().result().installed()->result->text, false);
    }
}

} // namespace

// Cheap enough to take before every action, because it compares no pixels: the image is
// represented by its address and the drawing by its document revision. Replacing the frame or
// editing the drawing therefore gives a different signature.
PinOcrSignature pin_ocr_content_signature(const PinView& view) {
    PinOcrSignature signature;
    const auto* layer = view.annotations().layer();
    signature.session = layer != nullptr;
    if (layer) signature.revision = layer->editor.document.revision;
    signature.image = view.current_frame().get();
    signature.annotations_visible = view.annotations().shown() ? 1 : 0;
    return signature;
}

void start_pin_recognition(PinView& view, ui::Window& window, bool qr, bool copy, bool table) {
    // Background work without a recognition task is something else, such as a file load, and
    // blocks the start. A running recognition does not: the reset below drops it and the new job
    // takes its place.
    if (view.jobs().background() && !view.ocr().job().task()) return;
    const PinAnnotationLayer* layer = view.annotations().layer();
    // Hidden annotations block the start only when the layer holds objects; an empty layer has
    // nothing to show.
    const bool drawn = layer && !annotation::document_objects(layer->editor.document).empty();
    if (!view.annotations().shown() && drawn) {
        view.show_status({"请先显示标注再识别文字", "Show annotations before recognizing text"});
        return;
    }
    if (view.mode().is<PinDrawing>()) {
        view.show_status({"请先结束当前输入或编辑", "Finish the current input or edit"});
        return;
    }
    if (view.jobs().image_processing()) {
        view.show_status(core::BilingualText::untranslated("贴图图像正在处理，请稍后再试"));
        return;
    }
    // The pointer selects text from here, not draws.
    leave_pin_annotation_toolbar(view, window);
    const auto image = view.shown_frame();
    if (!image) return;
    // QR wins when both flags are set, so `qr` and `table` together start a QR job.
    const PinOcrKind kind = qr ? PinOcrKind::qr : table ? PinOcrKind::table : PinOcrKind::text;
    const auto profile = settings::load_settings(view.context().places).ocr_profile == settings::OcrProfile::small
                             ? ocr::OcrProfile::Small
                             : ocr::OcrProfile::Tiny;
    // Taken after the toolbar is left, so that changes made by leaving it do not count against the
    // new job.
    const PinOcrSignature signature = pin_ocr_content_signature(view);
    // Has to precede `register_task`, or it would clear the task just registered.
    view.ocr().reset();
    end_pin_colour_pick(view);
    const PinOcrTask& task = view.ocr().register_task(signature);
    view.jobs().start_background();
    view.ocr().job().start_progress(std::chrono::steady_clock::now());
    view.show_status(started_notice(kind));

    // Copies the pixels, so the worker reads its own image whatever the pin shows later.
    PinOcrJob job{*image, kind, profile, view.context().environment, task.token};
    // Weak, so a pending job does not keep a closed pin alive; the completion then finds no view
    // and returns.
    std::weak_ptr<PinView> weak = view.weak_from_this();
    view.app()
        .background()
        .spawn<core::Result<PinOcrFound>>(
            [job = std::move(job)]() mutable { return run_pin_ocr_job(std::move(job)); },
            [weak, kind, copy, identity = task.job, generation = task.generation,
             signature](core::Result<PinOcrFound> outcome) {
                auto live = weak.lock();
                if (!live) return;
                // The captured `identity` keeps the job object alive until here, so a later job
                // cannot reuse its address and pass for this one.
                finish_pin_recognition(*live, kind, copy, identity.get(), generation, signature, std::move(outcome));
                if (auto* w = live->window()) w->refresh();
            })
        .detach();
    window.refresh();
}

void check_pin_recognition_current(PinView& view) {
    // Read before the check, which may itself drop the task; afterwards nothing would tell that a
    // progress display was left to end.
    const bool had_task = view.ocr().job().task().has_value();
    if (view.ocr().check_content_unchanged(pin_ocr_content_signature(view))) {
        stop_progress(view);
        view.show_status(kContentChanged);
    } else if (had_task && !view.ocr().job().task()) {
        stop_progress(view);
    }
}

void reset_pin_recognition(PinView& view) {
    // Tested before the reset clears the task. Without one the busy flag may belong to other work
    // and must stay.
    if (view.ocr().job().task()) stop_progress(view);
    view.ocr().reset();
}

} // namespace brivanta::pin_window
