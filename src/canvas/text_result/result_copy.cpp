/*
 * Runs copies through writers supplied by the caller and turns their outcome into something the
 * panel can show or retry. The plain text functions hand a failure back with its error, the
 * automatic copy records a retry, and the formula copy first checks that the chosen form is ready.
 */
#include "canvas/text_result/result_copy.hpp"

#include "canvas/text_result/result_table.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::canvas {

std::optional<KeptText> copy_text_keeping_result(std::string_view text, const TextCopier& copy) {
    auto copied = copy(text);
    if (copied) return std::nullopt;
    // The text is duplicated because the view does not own its characters and the kept copy may
    // outlive them.
    return KeptText{std::string(text), std::move(copied.error())};
}

core::Result<bool> copy_text_range(std::string_view text, std::size_t start, std::size_t end, bool whole,
                                   const TextCopier& copy) {
    const auto range = text_range_to_copy(text, start, end, whole);
    // Nothing to copy is a plain false, distinct from the error returned when the writer fails.
    if (!range) return false;
    if (auto copied = copy(*range); !copied) return std::move(copied.error());
    return true;
}

void report_text_copy_failure(const core::Error& error, const render::KeyedRequest& request,
                              std::uint64_t shown_result_identity, std::optional<AutoCopyRetry>& auto_copy,
                              std::string& status, std::ostream& diagnostics) {
    diagnostics << "自动文字复制失败，保留结果供重试：" << error.message().zh << '\n';
    // Replaces any retry already held, so only the latest failed request is kept.
    auto_copy = AutoCopyRetry{request, shown_result_identity};
    status = settings::pick_ui_text("文字复制失败，结果已保留", "Copy failed; result kept");
}

std::optional<FormulaCopyNote> copy_formula_result(const FormulaPanelFacts& p, FormulaCopyMode mode,
                                                   const TextCopier& copy_text,
                                                   const std::function<core::Result<void>(const image::BgraImage&)>& copy_image) {
    // These conditions hold for all three modes; the cases below add their own.
    if (!p.has_result || !p.result_current || p.typesetting_pending || p.editor_busy) return std::nullopt;
    core::Result<void> copied;
    switch (mode) {
        case FormulaCopyMode::source:
            if (text_is_blank(p.source_text)) return std::nullopt;
            copied = copy_text(p.source_text);
            break;
        case FormulaCopyMode::latex:
            // Editing the source after the preview was made makes the two texts differ, which
            // blocks copying LaTeX that belongs to the earlier source.
            if (!p.latex || p.reply_pending || !p.preview_ready || p.source_text != p.preview_source) return std::nullopt;
            copied = copy_text(*p.latex);
            break;
        case FormulaCopyMode::image:
            if (!p.preview_image || p.reply_pending || !p.preview_ready) return std::nullopt;
            copied = copy_image(*p.preview_image);
            break;
    }
    if (!copied) return FormulaCopyNote{copied.error().message(), true};
    return FormulaCopyNote{{"已复制", "Copied"}, false};
}

}  // namespace brivanta::canvas
