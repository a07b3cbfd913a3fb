/*
 * Enforces the size limits of plain text pins. check_plain_text_document judges a stored
 * document's canvas and current objects, while check_text_history_budget replays a history and
 * measures the states it passes through. Both allow 64 objects and 65,536 bytes of text, but the
 * first answers with a refusal and the second with budget errors of fixed wording.
 * is_text_history_budget_exceeded recognises that wording, which lets a caller tell an oversized
 * history from a broken one.
 */
#include "pin/plain_text_document.hpp"

#include <algorithm>

#include "pin/document_snapshot.hpp"
#include "annotation/history.hpp"
#include "annotation/history_rebuild.hpp"
#include "annotation/model_error.hpp"
#include "pin/rich_text_conversion.hpp"
#include "core/checked_math.hpp"

namespace brivanta::pin {

namespace {

constexpr std::uint64_t kMaxCanvasArea = 32'000'000;
constexpr std::size_t kMaxObjects = 64;
constexpr std::uint64_t kMaxText = 65'536;


// The budget of one state a text history can reach.
core::Result<void> check_text_state(const annotation::AnnotationDocument& document) {
    std::uint64_t total = 0;
    for (const annotation::DocumentEntry& entry : document.entries) {
        const auto sum = core::checked_add<std::uint64_t>(total, entry.object.text.size());
        // A wrapped sum would look small and pass the limit below, so overflow is its own failure.
        if (!sum) return annotation::model_budget_error(kTextHistoryLengthOverflow);
        total = *sum;
    }
    if (document.entries.size() > kMaxObjects || total > kMaxText) return annotation::model_budget_error(kTextHistoryOverBudget);
    return core::ok();
}

}  // namespace

std::uint32_t expected_plain_text_version(const WireTextDocument& document) {
    return document_keeps_rich_text(document) ? 3 : 1;
}

core::Result<void> check_plain_text_document(const WireTextDocument& document) {
    // Widened before multiplying, because the side limits are tested only afterwards. 8000 × 4000
    // is exactly 32,000,000 and passes; 8000 × 4001 does not.
    const std::uint64_t area = std::uint64_t{document.width} * document.height;
    // The version must be the one the content calls for, so version 3 without any rich text is
    // refused too. An empty object list is accepted only when there is a history.
    if (document.version != expected_plain_text_version(document) || document.width < 1 || document.width > 65535 ||
        document.height < 1 || document.height > 65535 || area > kMaxCanvasArea ||
        document.objects.size() > kMaxObjects || (document.objects.empty() && !document.history)) {
        return annotation::model_refusal("纯文字贴图来源版本、尺寸或内容超过限制");
    }
    std::uint64_t total = 0;
    for (const WireTextObject& object : document.objects) {
        BRIVANTA_TRY_VOID(check_wire_text_object(object));
        const auto sum = core::checked_add<std::uint64_t>(total, object.text.size());
        if (!sum) return annotation::model_refusal("纯文字贴图来源版本、尺寸或内容超过限制");
        total = *sum;
    }
    if (total > kMaxText) return annotation::model_refusal("纯文字贴图来源版本、尺寸或内容超过限制");
    return core::ok();
}

bool is_text_history_budget_exceeded(const core::Error& error) {
    const std::string& text = error.message().zh;
    if (error.kind() != core::ErrorKind::budget) return false;
    // The error's text is its identity here. A new budget text must be added to this list, or it
    // will not be recognised as a budget failure.
    const char* const texts[] = {kTextHistoryLengthOverflow,       kTextHistoryOverBudget,
                                 kTextHistoryNodesOverflow,        kTextHistoryNodesOverBudget,
                                 kTextHistoryReferencesOverflow,   kTextHistoryTextOverflow,
                                 kTextHistoryReferencesOverBudget, kTextHistoryNestedOverflow,
                                 kTextHistoryNestedOverBudget,     kTextHistoryPayloadOverBudget,
                                 kTextHistoryStepsOverBudget};
    return std::ranges::any_of(texts, [&](const char* known) { return text == known; });
}

core::Result<void> check_text_history_budget(const annotation::DocumentHistoryState& state) {
    BRIVANTA_TRY(annotation::AnnotationDocument undo_walk, annotation::rebuild_document_from_history(state));
    BRIVANTA_TRY_VOID(check_text_state(undo_walk));
    while (annotation::document_undo(undo_walk)) BRIVANTA_TRY_VOID(check_text_state(undo_walk));

    // The undo walk ends at the oldest state, so redo starts from a fresh rebuild at the current
    // one, which has already been measured.
    BRIVANTA_TRY(annotation::AnnotationDocument redo_walk, annotation::rebuild_document_from_history(state));
    while (!redo_walk.redo_stack.empty()) {
        annotation::document_redo(redo_walk);
        BRIVANTA_TRY_VOID(check_text_state(redo_walk));
    }
    return core::ok();
}

}  // namespace brivanta::pin
