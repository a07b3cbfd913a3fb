/*
 * Translates the text or table in the result panel through background jobs and keeps the reply
 * with the recognition result it belongs to. A start checks the service, cancels the request
 * before it, stores a new one under a fresh id and posts a job that works on captured copies. The
 * job returns a step that runs with the live view and looks its request up again by id, status and
 * result before writing. Plain text also has a second job that relays partial replies from a
 * channel, while a table arrives whole. Readers compare the stored result pointer with the shown
 * one before using the translation.
 */
#include "capture_view/translation/panel_translation.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "ocr/table/export.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "translate/chat_transport.hpp"
#include "translate/partial_text_sink.hpp"
#include "translate/table_cells.hpp"
#include "translate/translation_run.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::capture_view {
namespace {

using Partials = core::Channel<std::string>::Receiver;

// The longest single wait for partial text. The timeout brings the listener back to the view even
// in a silent stretch, where it can notice that its request has been replaced.
constexpr std::chrono::milliseconds kListenStep{250};

// Finds the translation a step may still write to, or null. The id turns away a replaced request
// and the pointer one whose result is no longer shown, so steps look it up anew instead of keeping
// a pointer.
PanelTranslation* live_request(CaptureView& view, std::uint64_t request) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->translation || view.recognised.ocr()->translation->request != request) return nullptr;
    auto& translation = *view.recognised.ocr()->translation;
    // A listener step can arrive after the final text was stored. Without this test it would bring
    // a partial text back and keep the listener going.
    if (translation.status != PanelTranslationStatus::pending) return nullptr;
    if (!view.recognised.ocr()->shown.result || translation.result != view.recognised.ocr()->shown.result.get()) return nullptr;
    return &translation;
}

// Shows what the stream gave so far, for as long as the request is pending.
void follow_partials(CaptureView& view, std::uint64_t request, std::shared_ptr<Partials> partials) {
    // One round of a loop: the job waits in the background, its step stores the text and posts the
    // next round. Only one round is under way per receiver, so texts are applied in the order
    // received.
    view.image_translation.background()([request, partials]() -> ViewStep {
        auto partial = partials->receive(kListenStep);
        if (!partial && partial.error().kind() != core::ErrorKind::timeout) return {};  // the run ended
        return [request, partials, partial = std::move(partial)](CaptureView& live, CaptureHost& host) mutable {
            auto* translation = live_request(live, request);
            if (!translation) return;
            if (partial) {
                // Each message replaces the one before, so it has to carry the whole reply so far
                // and not just the newest piece.
                translation->partial = std::move(*partial);
                host.redraw();
            }
            // Posted after a timeout too, or a pause longer than the listen step would end the
            // live text.
            follow_partials(live, request, partials);
        };
    });
}

// The service the panel translates with, its key checked; none says why on the status line.
std::optional<translate::TranslationService> panel_service(CaptureView& view) {
    const auto settings = view.switches.settings_places() ? settings::load_settings(*view.switches.settings_places()) : settings::Settings{};
    auto service = translate::resolve_translation_service(settings);
    if (!service) {
        set_status(view, {"翻译服务未配置", "Translation service is not configured"});
        return std::nullopt;
    }
    // Callers check the service before begin_request, so a refused key leaves the earlier
    // translation and its job as they were.
    if (auto key = translate::check_translation_key(*service); !key) {
        set_status(view, key.error().message());
        return std::nullopt;
    }
    // A notice is only shown; the service is still returned and the translation goes on.
    if (view.switches.settings_places()) {
        if (auto notice = translate::translation_notice_text(*view.switches.settings_places(), *service))
            set_status(view, *notice);
    }
    return service;
}

// A new request in the place of the one before, which is cancelled; its id and cancel token.
std::pair<std::uint64_t, core::CancelToken> begin_request(CaptureView& view, std::optional<std::vector<std::size_t>> paragraphs) {
    // Needs the OCR state to be set, which translate_capture_ocr_result tests before it starts
    // anything.
    auto& state = *view.recognised.ocr();
    // Comes before the assignment below, which destroys the old cancel source. The old job sees
    // the cancellation through its own token.
    if (state.translation) state.translation->cancel.cancel_and_drop();
    PanelTranslation translation;
    translation.request = view.image_translation.next_job_id();
    translation.result = state.shown.result.get();
    translation.paragraphs = std::move(paragraphs);
    // Id and token are read before the move below, after which the local must not be relied on.
    const std::uint64_t request = translation.request;
    core::CancelToken cancel = translation.cancel.token();
    state.translation = std::move(translation);
    return {request, std::move(cancel)};
}

// Joins two jobs by one channel: the first makes the request and feeds the sender, the second
// relays partial texts. They end independently, and live_request sorts out steps that come late.
void start_capture_translation(CaptureView& view, CaptureHost& host, std::string text,
                               std::optional<std::vector<std::size_t>> paragraphs) {
    const auto service = panel_service(view);
    if (!service) return;
    const auto [request, cancel] = begin_request(view, std::move(paragraphs));

    auto [chunks, receiver] = core::Channel<std::string>::make(core::Channel<std::string>::kUnbounded);
    // The options are read from the view before the job starts, and the captures are values, so
    // the job does not reach into the view from the background.
    view.image_translation.background()(
        [options = translate::chat_client_options(view.recognition.environment()), service = *service,
         text = std::move(text), sender = std::move(chunks), cancel, request]() -> ViewStep {
            translate::PartialTextSink sink(sender);
            auto outcome = translate::translate_text_streaming(options, service, text, sink);
            // A cancelled job posts nothing, so a cancellation does not appear as a failure. A
            // replacement after this test is caught by the id in the step.
            if (cancel.is_cancelled()) return {};
            return [request, outcome = std::move(outcome)](CaptureView& live, CaptureHost& live_host) mutable {
                auto* done = live_request(live, request);
                if (!done) return;
                // The status set below also stops the listener, whose next step finds no pending
                // request.
                done->partial.clear();
                if (outcome) {
                    done->status = PanelTranslationStatus::done;
                    done->text = std::move(*outcome);
                } else {
                    done->status = PanelTranslationStatus::failed;
                    // Only one language of the message is stored, so a failure already shown does
                    // not follow a later language change.
                    done->text = settings::pick_ui_text_pair(outcome.error().message());
                }
                live_host.redraw();
            };
        });
    // The receiver is shared because each round's job and step both hold it and pass it on.
    follow_partials(view, request, std::make_shared<Partials>(std::move(receiver)));
    host.redraw();
}

core::BilingualText table_structure_lost() {
    return {"表格结构未完整保留，已保留原表格，请重试", "Table structure was not preserved. The original table is retained; retry"};
}

// The outcome of a table's translation: the translated copy with its tab-separated text, or why
// not; the shown grid stays as it was either way.
void apply_table_translation(PanelTranslation& translation, core::Result<ocr::TableGrid> outcome) {
    translation.partial.clear();
    translation.grid.reset();
    std::optional<std::string> tsv;
    // A translated grid counts as done only if it can be written as tab-separated text too, since
    // copying hands out both forms. Otherwise the status is failed with the lost-structure
    // message, while a failed request keeps its own message.
    if (outcome) tsv = ocr::table_to_tsv(*outcome);
    if (outcome && tsv) {
        translation.status = PanelTranslationStatus::done;
        translation.text = std::move(*tsv);
        translation.grid = std::move(*outcome);
        return;
    }
    translation.status = PanelTranslationStatus::failed;
    translation.text = settings::pick_ui_text_pair(outcome ? table_structure_lost() : outcome.error().message());
}

// Owns its grid, so the shown table may change while the job runs. The token goes into the call as
// well, so a cancellation can be noticed before the outcome is back.
void start_table_translation(CaptureView& view, CaptureHost& host, ocr::TableGrid grid) {
    const auto service = panel_service(view);
    if (!service) return;
    const auto [request, cancel] = begin_request(view, std::nullopt);
    view.image_translation.background()(
        [options = translate::chat_client_options(view.recognition.environment()), service = *service,
         grid = std::move(grid), cancel, request]() -> ViewStep {
            auto outcome = translate::translate_table_cells(options, service, grid, cancel);
            if (cancel.is_cancelled()) return {};
            return [request, outcome = std::move(outcome)](CaptureView& live, CaptureHost& live_host) mutable {
                auto* done = live_request(live, request);
                if (!done) return;
                apply_table_translation(*done, std::move(outcome));
                live_host.redraw();
            };
        });
    host.redraw();
}

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

}  // namespace

// Walks the text once and returns views into it, so the caller must keep the text alive.
// "A\r\nB\r\n\r\nC" gives "A\r\nB" and "C": the blank line closes the first piece, the end of the
// text the second.
std::optional<std::vector<std::string_view>> aligned_translation_paragraphs(const PanelTranslation& translation,
                                                                            std::string_view text, bool finished) {
    if (!translation.paragraphs) return std::nullopt;
    // Pieces are runs of lines that are not blank, each without its last line's carriage return.
    std::vector<std::string_view> pieces;
    std::optional<std::size_t> piece_start;
    std::size_t piece_end = 0;
    for (std::size_t at = 0; at <= text.size();) {
        // On the last line find gives npos, which min turns into the text's end. Without that,
        // feed + 1 would wrap to 0 and the loop would not end.
        const std::size_t feed = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, feed - at);
        if (blank_line(line)) {
            if (piece_start) pieces.push_back(text.substr(*piece_start, piece_end - *piece_start));
            piece_start.reset();
        } else {
            if (!piece_start) piece_start = at;
            piece_end = line.ends_with('\r') ? feed - 1 : feed;
        }
        at = feed + 1;
    }
    if (piece_start) pieces.push_back(text.substr(*piece_start, piece_end - *piece_start));
    const std::size_t wanted = translation.paragraphs->size();
    // With three paragraphs, two pieces pass while streaming but not once finished, and four never
    // pass, because pieces would be paired with the wrong originals.
    if (finished ? pieces.size() != wanted : pieces.size() > wanted) return std::nullopt;
    return pieces;
}

bool copy_panel_translation(CaptureView& view, CaptureHost& host) {
    const auto* translation = ocr_result_is_current(view) ? current_panel_translation(view) : nullptr;
    if (!translation || translation->status != PanelTranslationStatus::done) return false;
    core::Result<void> copied = core::ok();
    if (translation->grid) {
        // A grid that gives no HTML stops the copy before the clipboard is touched.
        const auto html = ocr::table_to_html_fragment(*translation->grid);
        if (!html) return false;
        copied = host.copy_text_and_html(translation->text, *html);
    } else {
        copied = host.copy_text(translation->text);
    }
    if (!copied) {
        set_status(view, {"复制失败：" + copied.error().message().zh, "Copy failed: " + copied.error().message().en});
        return false;
    }
    set_status(view, {"已复制译文", "Translation copied"});
    return true;
}

// Unlike live_request this takes any status, as it answers what to show and not who may write. The
// pointer holds only until the translation is replaced.
const PanelTranslation* current_panel_translation(const CaptureView& view) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->translation || !view.recognised.ocr()->shown.result) return nullptr;
    const auto& translation = *view.recognised.ocr()->translation;
    return translation.result == view.recognised.ocr()->shown.result.get() ? &translation : nullptr;
}

bool translate_capture_ocr_result(CaptureView& view, CaptureHost& host, bool whole) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.result || !ocr_result_is_current(view)) return false;
    if (!view.image_translation.background()) {
        set_status(view, {"此窗口无法在后台翻译", "This window cannot translate in the background"});
        return false;
    }
    const auto& state = *view.recognised.ocr();
    const auto& shown = state.shown;
    // A table alone keeps its structure: its cells are translated into a copy of the grid.
    if (const auto* table = current_capture_ocr_table(view); table && !table_lies_in_text(view)) {
        // Tested before a request is spent, as the translated copy needs the same form.
        if (!ocr::table_to_tsv(table->grid)) return false;
        start_table_translation(view, host, table->grid);
        // Also true when the service check failed but an earlier translation of this result is
        // still there.
        return current_panel_translation(view) != nullptr;
    }
    std::string text;
    std::optional<std::vector<std::size_t>> paragraphs;
    if (const auto& range = state.selection.range();
        !whole && range && range->end > range->start && range->end <= shown.result->text.size()) {
        text = shown.result->text.substr(range->start, range->end - range->start);
    } else if (const auto& edited = state.full_text.edited_text()) {
        // The text as the user corrected it in the full-text editor.
        text = *edited;
    } else if (auto with_table = ocr_text_with_table_tsv(view)) {
        text = std::move(*with_table);
    } else {
        // Only this source fills the list. Blank paragraphs are skipped but indices stay those of
        // the result: if paragraph 1 of 0 to 2 is blank, the list holds 0 and 2 and two pieces are
        // expected back.
        paragraphs.emplace();
        for (std::size_t i = 0; i < shown.paragraphs.size(); ++i) {
            if (blank_line(shown.paragraphs[i].text)) continue;
            if (!text.empty()) text += "\n\n";
            text += shown.paragraphs[i].text;
            paragraphs->push_back(i);
        }
    }
    start_capture_translation(view, host, std::move(text), std::move(paragraphs));
    return current_panel_translation(view) != nullptr;
}

}  // namespace brivanta::capture_view
