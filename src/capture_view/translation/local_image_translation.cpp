/*
 * Turns recognised paragraphs into blocks, has workers translate them and puts the answers on the
 * canvas as annotations. `run_local_image_translation` screens the blocks, fills in cached
 * translations, registers the job and starts the workers. `listen` then waits in the background
 * for one result at a time and passes it on the UI thread to `record_block_result`, which counts
 * down to `finish_local_image_translation`. The job itself stays in `image_translation`; the
 * waiting steps hold only its id and the channel, and stop once that id is no longer found.
 */
#include "capture_view/translation/local_image_translation.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_toast.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "settings/ui_language.hpp"
#include "translate/block_fit.hpp"
#include "translate/chat_transport.hpp"
#include "translate/translation_screening.hpp"

namespace brivanta::capture_view {
namespace {

using Results = core::Channel<translate::BlockResult>::Receiver;

// The waiter looks at the results this often, so a closing window never waits on it.
constexpr std::chrono::milliseconds kListenStep{250};

// The recogniser's lines in canvas pixels, each as the quads it found.
std::vector<translate::RecognisedLine> canvas_lines(const ocr::OcrResult& result, const image::PixelRect& area) {
    // Recognition counts from the corner of its area: with the area at (200, 100), a point at (10,
    // 5) becomes (210, 105).
    const auto shifted = [&](ocr::OcrQuad quad) {
        for (auto& point : quad) {
            point.x += static_cast<float>(area.x);
            point.y += static_cast<float>(area.y);
        }
        return quad;
    };
    std::vector<translate::RecognisedLine> lines;
    lines.reserve(result.lines.size());
    for (const auto& line : result.lines) {
        translate::RecognisedLine quads;
        if (line.quad) {
            quads.push_back(shifted(*line.quad));
        } else if (line.box) {
            // The corners run clockwise from the top left: a box at (10, 20), 30 wide and 8 high,
            // gives (10, 20), (40, 20), (40, 28), (10, 28) before the shift.
            const auto x = static_cast<float>(line.box->x), y = static_cast<float>(line.box->y);
            const auto w = static_cast<float>(line.box->width), h = static_cast<float>(line.box->height);
            quads.push_back(shifted(ocr::OcrQuad{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}}));
        }
        // A line with neither quad nor box still gets an empty entry, because paragraphs refer to
        // lines by index and a gap would shift those after it.
        lines.push_back(std::move(quads));
    }
    return lines;
}

void show_progress(CaptureView& view, CaptureHost& host) {
    const auto& job = *view.image_translation.local_job();
    // With 5 entries and 2 pending this shows 3 of 5. Cached translations count as done from the
    // start; skipped blocks are not in the total.
    set_status(view, translate::block_progress_text(job.entries.size() - job.pending, job.entries.size()));
    host.redraw();
}

void finish_local_image_translation(CaptureView& view, CaptureHost& host);

void listen(CaptureView& view, std::uint64_t job, std::shared_ptr<Results> results) {
    view.image_translation.background()([job, results]() -> ViewStep {
        auto result = results->receive(kListenStep);
        // A timeout still yields a step, which looks the job up again; that is how waiting stops
        // after a cancel even when no result comes in.
        if (!result && result.error().kind() != core::ErrorKind::timeout) return {};  // every worker ended
        return [job, results, result = std::move(result)](CaptureView& live, CaptureHost& host) mutable {
            // Looked up by id, not held by pointer, since the job may have been cancelled or
            // replaced during the wait.
            if (!live.image_translation.local_job(job)) return;
            if (result && record_block_result(live, host, job, std::move(*result))) return;
            listen(live, job, results);
        };
    });
}

void finish_local_image_translation(CaptureView& view, CaptureHost& host) {
    auto& state = view.image_translation;
    // Needs a current job. It is taken out first, so the early returns below leave no job running
    // either.
    LocalImageJob job = std::move(*state.take_local_job());
    const auto area = capture_output_rect(view);
    if (!area || !(*area == job.area)) {
        set_status(view, {"截图范围已改变，已放弃本次图片翻译", "The capture area changed; image translation discarded"});
        host.redraw();
        return;
    }
    std::vector<annotation::AnnotationObject> laid_out;
    std::size_t overflowing = 0, failed = 0;
    core::BilingualText first_failure;
    // Counts each failure but keeps only the first reason for the status text.
    const auto fail = [&](core::BilingualText why) {
        if (failed++ == 0) first_failure = std::move(why);
    };
    for (auto& entry : job.entries) {
        if (entry.status == BlockStatus::pending) {
            fail({"翻译没有返回", "No translation returned"});
        } else if (entry.status == BlockStatus::failed) {
            fail(core::BilingualText::untranslated(entry.text));
        } else if (auto fitted = translate::fit_block_text(entry.block, entry.text, entry.colours.background,
                                                           entry.colours.text)) {
            // Overflowing text is laid out all the same; it is only mentioned in the status and
            // does not count as a failure.
            if (fitted->overflow) ++overflowing;
            laid_out.push_back(std::move(fitted->annotation));
        } else {
            fail(fitted.error().message());
        }
    }
    if (laid_out.empty()) {
        const auto& x = first_failure;
        set_status(view, {"图片翻译失败：" + x.zh, "Image translation failed: " + x.en});
        host.redraw();
        return;
    }
    // Done only once there is something to lay down, so a job that failed throughout leaves the
    // result open.
    close_capture_ocr_result(view);
    annotation::editor_clear_selection(view.editing.writable_editor());
    // One batch: one Ctrl+Z takes every translation away again.
    const std::size_t count = laid_out.size();
    annotation::document_insert_objects(view.editing.writable_editor().document, std::move(laid_out));
    view.scene.invalidate();
    // Skipped blocks do not matter here: 4 laid out, 2 skipped and none failed is complete, while
    // one failure makes it incomplete.
    state.set_last_local_complete(failed == 0);
    set_status(view, translate::blocks_laid_out_text(count, job.skipped, overflowing, failed, first_failure));
    host.redraw();
}

}  // namespace

// Stores the answer in its entry and counts it off. True covers both a job that is gone and one
// this answer finished.
bool record_block_result(CaptureView& view, CaptureHost& host, std::uint64_t job, translate::BlockResult result) {
    auto& state = view.image_translation;
    auto* found = state.local_job(job);
    if (!found) return true;
    auto& current = *found;
    // An index outside the entries is dropped without being counted, and listening goes on.
    if (result.index >= current.entries.size()) return false;
    auto& entry = current.entries[result.index];
    if (result.translation) {
        // Stored before the text is moved out below. It stays available to a later run even if
        // this job is cancelled or its result discarded.
        state.cache().store(current.target_language, entry.block.text, *result.translation);
        entry.status = BlockStatus::translated;
        entry.text = std::move(*result.translation);
    } else {
        entry.status = BlockStatus::failed;
        entry.text = settings::pick_ui_text_pair(result.translation.error().message());
    }
    const std::size_t before = current.pending;
    current.pending = before > 0 ? before - 1 : 0;
    // The answer that finds one pending is the last. Finishing takes the job out of the state, so
    // `current` and `entry` must not be used after that call.
    if (before <= 1) {
        finish_local_image_translation(view, host);
        return true;
    }
    show_progress(view, host);
    return false;
}

void run_local_image_translation(CaptureView& view, CaptureHost& host, const translate::TranslationService& service) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.result) return;
    const auto& shown = view.recognised.ocr()->shown;
    if (current_capture_ocr_table(view)) {
        // A table is not laid over the picture: the panel translates it cell by cell, keeping its
        // structure.
        if (translate_capture_ocr_result(view, host) && view.recognised.ocr()) {
            view.recognised.ocr()->panel.set_view(OcrPanelView::Translation);
            set_status(view, {"表格按单元格翻译，可在译文页复制并保留结构",
                              "Table cells are translated in the Translation tab; copy preserves the structure"});
        }
        host.redraw();
        return;
    }
    const auto lines = canvas_lines(*shown.result, shown.recognised_area);
    std::vector<translate::ImageTextBlock> blocks;
    for (const auto& paragraph : shown.paragraphs) {
        // A paragraph that yields no block is left out altogether and does not count as skipped.
        if (auto block = translate::build_translation_block(lines, paragraph.first_line, paragraph.end_line, paragraph.text))
            blocks.push_back(std::move(*block));
    }
    if (view.switches.settings_places()) {
        if (auto notice = translate::translation_notice_text(*view.switches.settings_places(), service))
            show_capture_quick_toast(view, host, settings::pick_ui_text_pair(*notice));
    }
    const image::PixelRect area = shown.recognised_area;
    // Used only to estimate the block colours; the workers get text. It covers the recognised
    // area, so the pixels match the lines' positions.
    auto picture = render_capture_area(view, area);
    if (!picture) {
        set_status(view, picture.error().message());
        return;
    }
    auto& state = view.image_translation;
    // Has to come before the lookups, which pass only the language and the text and not the
    // service.
    state.cache().use_service(service);

    LocalImageJob job;
    job.target_language = service.target_language;
    job.area = area;
    std::vector<core::BilingualText> reasons;
    for (auto& block : blocks) {
        const auto kind = translate::classify_text_for_translation({block.text, block.rotated}, service.target_language);
        if (kind != translate::TranslationTextKind::Translate) {
            ++job.skipped;
            auto reason = translate::skip_reason_text(static_cast<std::uint8_t>(kind));
            // Each reason is listed once: three skipped blocks with two different reasons give a
            // count of 3 and two texts.
            if (std::ranges::find(reasons, reason) == reasons.end()) reasons.push_back(std::move(reason));
            continue;
        }
        ImageBlockEntry entry;
        entry.colours = translate::estimate_block_colors(picture->image, static_cast<float>(area.x),
                                                         static_cast<float>(area.y), block);
        if (auto cached = state.cache().find(job.target_language, block.text)) {
            entry.status = BlockStatus::translated;
            entry.text = std::move(*cached);
        }
        // Moved last, because the colour estimate and the cache lookup above still read the block.
        entry.block = std::move(block);
        job.entries.push_back(std::move(entry));
    }
    if (job.entries.empty()) {
        // A skipped count above zero means the screening turned down every block; zero means no
        // paragraph yielded one.
        set_status(view, job.skipped > 0 ? translate::nothing_to_translate_text(job.skipped, reasons)
                                         : core::BilingualText{"没有识别到可翻译的文字", "No text found to translate"});
        host.redraw();
        return;
    }
    job.id = state.next_job_id();
    std::vector<std::pair<std::size_t, std::string>> items;
    for (std::size_t i = 0; i < job.entries.size(); ++i) {
        // Each item carries its entry's index: with entry 0 cached and 1 and 2 pending, the items
        // carry 1 and 2, so answers find their entries.
        if (job.entries[i].status == BlockStatus::pending) items.emplace_back(i, job.entries[i].block.text);
    }
    job.pending = items.size();
    // The id and the token are taken here because the next step moves the job into the state.
    const std::uint64_t id = job.id;
    const core::CancelToken cancel = job.cancel.token();
    state.start_local(std::move(job));
    if (items.empty()) {
        // Everything came from the translations kept from an earlier run.
        finish_local_image_translation(view, host);
        return;
    }
    show_progress(view, host);
    // Unbounded, so a worker can hand in its answer without waiting for the listener.
    auto [sender, receiver] = core::Channel<translate::BlockResult>::make(core::Channel<translate::BlockResult>::kUnbounded);
    translate::start_block_workers(translate::chat_client_options(view.recognition.environment()), service,
                                   std::move(items), cancel, std::move(sender));
    // Shared, because each wait and the UI step after it pass the same receiver on to the next.
    listen(view, id, std::make_shared<Results>(std::move(receiver)));
}

}  // namespace brivanta::capture_view
