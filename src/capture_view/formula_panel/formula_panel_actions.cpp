/*
 * Runs the formula panel from opening to copying. Opening it starts recognition on a worker; the
 * result becomes the panel's source, which is typeset locally into a preview, LaTeX and a picture.
 * Edits of the source enter at the typesetting step. Results arrive later, when the panel may have
 * been closed, reopened or edited, so they are matched by panel instance, and also by content key
 * (recognition) or generation (typesetting). Stale results are dropped without a message.
 */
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

// A burst of keystrokes typesets once, this long after the last one.
constexpr int kFormulaTypesetDelayMs = 150;

// An empty string counts as blank too, since the search then also returns npos.
bool is_blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The panel of this opening, while the content it was opened for still stands.
FormulaPanelState* current_panel(CaptureView& view, std::uint64_t instance) {
    auto& panel = view.formula.panel();
    // The key is an optional: when the view no longer has an output area it is empty, differs from
    // the panel's key, and the panel counts as stale.
    if (!panel || panel->instance() != instance || formula_content_key(view) != panel->content_key()) return nullptr;
    return &*panel;
}

void apply_formula_result(CaptureView& view, CaptureHost& host, std::uint64_t instance,
                          core::Result<formula::FormulaResult> outcome) {
    auto* panel = current_panel(view, instance);
    // The panel is checked first, so an outcome for a closed or reopened panel changes nothing. A
    // failed recognition sets just the status and starts no typesetting.
    if (!panel || !panel->finish_recognition()) return;
    if (!outcome) {
        panel->set_status(outcome.error().message(), true);
    } else {
        // When no source was extracted, the raw reply is shown instead, so the user can still edit
        // it.
        std::string shown = outcome->source.empty() ? outcome->reply_text : outcome->source;
        panel->receive_source(std::move(shown), outcome->note);
        typeset_formula_locally(view, host);
    }
    host.redraw();
}

void apply_typeset_result(CaptureView& view, CaptureHost& host, std::uint64_t instance, std::uint64_t generation,
                          FormulaTypesetOutput output) {
    auto& slot = view.formula.panel();
    // A run started as generation 5 is dropped once an edit has made it 6. The content key isn't
    // needed here, since typesetting depends on the text and the theme alone.
    if (!slot || slot->instance() != instance || slot->typeset_generation() != generation) return;
    auto& panel = *slot;
    // A failed preview returns before store_output(), so this run's LaTeX and picture are not
    // stored. The source tab is chosen because that is where the text can be corrected.
    if (const auto* message = std::get_if<core::BilingualText>(&output.preview)) {
        panel.set_status(*message, true);
        panel.choose_tab(FormulaTab::Source);
        panel.set_typeset_task(ui::Task());
        return host.redraw();
    }
    auto& preview = std::get<markdown::MarkdownPreview>(output.preview);
    const bool has_notes = !preview.notes.empty();
    // The review message wins over the first note, and a note over the plain hint. A note has one
    // text, which therefore serves for both languages. A picture error set below replaces
    // whichever was chosen.
    if (panel.review()) panel.set_status(panel.review()->second, true);
    else if (has_notes) panel.set_status({preview.notes.front(), preview.notes.front()}, true);
    else panel.set_status({"编辑源码只在本机排版；复制前请核对公式", "Edits stay local; check formulas before copying"}, false);
    std::optional<image::BgraImage> picture;
    if (const auto* message = std::get_if<core::BilingualText>(&output.image)) panel.set_status(*message, true);
    // A failed picture leaves this empty, while the preview and the LaTeX are still stored.
    if (auto* made = std::get_if<image::BgraImage>(&output.image)) picture = std::move(*made);
    FormulaPanelShown shown;
    // Must run before the preview is moved, as the move may empty its image list. The raw pointers
    // serve as keys and stay valid because the preview that holds the images is stored beside
    // them.
    for (const auto& formula : preview.images) shown.images.emplace_back(formula.get(), ui::RenderImage::create({formula}));
    shown.preview = std::move(preview);
    panel.store_output(std::move(shown), std::move(output.latex), std::move(picture));
    host.redraw();
}

}  // namespace

std::optional<FormulaContentKey> formula_content_key(const CaptureView& view) {
    // The key joins the area, the source stamp and the document revision, so moving the selection,
    // a new source or an annotation edit each make an open panel stale.
    const auto area = capture_output_rect(view);
    if (!area) return std::nullopt;
    return FormulaContentKey{*area, view.frozen.source_stamp(), view.editing.editor().document.revision};
}

void open_formula_panel(CaptureView& view, CaptureHost& host) {
    if (view.jobs.busy() || !ensure_output_ready(view)) return;
    // Taken after ensure_output_ready(), so that an edit committed by that call is already counted
    // in the revision and does not make the new panel stale at once.
    const auto key = formula_content_key(view);
    if (!key) return set_status(view, capture_output_rect(view).error().message());
    // The formula panel takes the place beside the selection from a shown text result.
    close_capture_ocr_result(view);
    toolbar::TextFieldOwner owner;
    // The callback holds references to the view and the host, so both must outlive the text field.
    owner.on_event = [&view, &host](toolbar::TextFieldEvent event) { refresh_formula_preview(view, host, event); };
    view.formula.open(*key, toolbar::TextField::create(toolbar::TextFieldModel::multiline("", ""), std::move(owner)));
    start_formula_recognition(view, host);
}

void start_formula_recognition(CaptureView& view, CaptureHost& host) {
    auto& slot = view.formula.panel();
    // Refuses a second recognition while one is running, and a panel whose content has changed.
    if (!slot || slot->recognising() || formula_content_key(view) != slot->content_key()) return;
    auto& panel = *slot;
    // Without settings places the default settings decide which service is used.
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
    // The service, the key, the picture and the worker are all checked before the upload notice,
    // so the notice isn't shown for a request that could not be sent.
    auto picture = render_capture_area(view, panel.content_key().area);
    if (!picture) {
        panel.set_status(picture.error().message(), true);
        return host.redraw();
    }
    if (!view.recognition.worker()) {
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
    // Shared by the job, which writes it, and the completion, which reads it. It starts as
    // cancelled, so a completion whose job wrote nothing still finds an error and not an empty
    // result.
    auto outcome = std::make_shared<core::Result<formula::FormulaResult>>(core::Error::cancelled());
    // The job captures its own options, service and picture and does not touch the view.
    // start_recognition() runs while these captures are built, before the worker receives the job,
    // and supplies the cancel handle that recognize_formula() gets.
    view.recognition.worker()(
        [options = translate::chat_client_options(view.recognition.environment()), service = *service,
         image = std::move(picture->image), cancel = panel.start_recognition(), outcome]() -> RecognitionOutcome {
            *outcome = formula::recognize_formula(options, service, image, cancel);
            // This value just satisfies the worker's signature: the real result travels in
            // outcome, and the completion ignores its RecognitionOutcome argument.
            return RecognitionFound{};
        },
        [instance = panel.instance(), outcome](CaptureView& live, CaptureHost& live_host, RecognitionOutcome) {
            apply_formula_result(live, live_host, instance, std::move(*outcome));
        });
    host.redraw();
}

void copy_formula_output(CaptureView& view, CaptureHost& host, FormulaCopyKind kind) {
    auto& slot = view.formula.panel();
    // Nothing is copied while recognition runs, while the source is disabled, or once the panel no
    // longer matches the view.
    if (!slot || slot->recognising() || !slot->source_enabled() || formula_content_key(view) != slot->content_key()) return;
    auto& panel = *slot;
    const bool preview_clean = panel.preview() && panel.preview()->preview.notes.empty();
    core::Result<void> copied = core::ok();
    switch (kind) {
    case FormulaCopyKind::Source:
        if (is_blank(panel.source())) return;
        copied = host.copy_text(panel.source());
        break;
    case FormulaCopyKind::Latex:
        // The LaTeX comes from an earlier typesetting run, so it is refused once the preview is no
        // longer current with the source, or while a review message stands.
        if (!panel.latex() || panel.review() || !panel.preview_is_current()) return;
        copied = host.copy_text(*panel.latex());
        break;
    case FormulaCopyKind::Image: {
        // Even one note on the preview blocks copying the picture.
        if (!panel.image() || panel.review() || !preview_clean) return;
        const auto& picture = *panel.image();
        // The picture stands at the selection's corner, where a pin made from it would open.
        const auto& area = panel.content_key().area;
        // The area is relative to the canvas, so the desktop origin is added: origin (-1920, 0)
        // and area corner (100, 50) give (-1820, 50). The size is the picture's own, since a
        // typeset formula need not be as large as the selection.
        copied = host.copy_image(picture, core::DesktopRect{view.frozen.desktop_origin().x + static_cast<std::int32_t>(area.x),
                                                            view.frozen.desktop_origin().y + static_cast<std::int32_t>(area.y),
                                                            picture.width, picture.height});
        break;
    }
    }
    if (!copied) panel.set_status(copied.error().message(), true);
    else panel.set_status_text({"已复制", "Copied"});
    host.redraw();
}

void typeset_formula_locally(CaptureView& view, CaptureHost& host) {
    auto& slot = view.formula.panel();
    if (!slot) return;
    auto& panel = *slot;
    // The generation is renewed before any early return, so a run still under way is outdated even
    // when no new one starts, for example after the source was cleared.
    const auto generation = panel.restart_typesetting();
    if (!panel.source_enabled()) return;
    // The theme is taken first, so a blank source does not ask again at every frame.
    const bool dark = view.formula.dark;
    panel.set_dark(dark);
    if (is_blank(panel.source())) {
        if (panel.review()) panel.set_status(panel.review()->second, true);
        else panel.set_status({}, false);
        return host.redraw();
    }
    if (!view.formula.typesetter) {
        panel.set_status({"此功能尚未构建", "This feature is not built yet"}, true);
        return host.redraw();
    }
    panel.set_status({"正在本机排版…", "Typesetting locally…"}, false);
    // The job works on copies of the text and the theme, so later edits cannot change it while it
    // runs. Storing the new task replaces the panel's previous one.
    panel.set_typeset_task(view.formula.typesetter(
        kFormulaTypesetDelayMs, [text = panel.source(), dark] { return run_formula_typesetting(text, dark); },
        [instance = panel.instance(), generation](CaptureView& live, CaptureHost& live_host, FormulaTypesetOutput output) {
            apply_typeset_result(live, live_host, instance, generation, std::move(output));
        }));
    host.redraw();
}

void refresh_formula_preview(CaptureView& view, CaptureHost& host, toolbar::TextFieldEvent event) {
    auto& slot = view.formula.panel();
    if (!slot) return;
    // Just a real change marks the source as edited; the other field events still lead to a new
    // typesetting run.
    if (event == toolbar::TextFieldEvent::Changed) slot->source_edited();
    typeset_formula_locally(view, host);
}

void follow_formula_theme(CaptureView& view, CaptureHost& host, bool dark) {
    // Stored before the checks, so a theme change during recognition isn't lost: a successful
    // result is typeset with this value afterwards. An unchanged theme returns early and costs no
    // new run.
    view.formula.dark = dark;
    auto& slot = view.formula.panel();
    if (!slot || slot->recognising() || slot->dark() == dark) return;
    typeset_formula_locally(view, host);
}

bool close_stale_formula_panel(CaptureView& view) {
    const auto& panel = view.formula.panel();
    // An empty key, when the view has lost its output area, also differs from the panel's and
    // closes it.
    if (!panel || formula_content_key(view) == panel->content_key()) return false;
    return view.formula.close();
}

}  // namespace brivanta::capture_view
