#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/history.hpp"
#include "core/error.hpp"
#include "pin/raster_document.hpp"

namespace brivanta::pin {

// The largest compact JSON a document that carries its full capture source may have (480 KiB).
inline constexpr std::size_t kCaptureBackedDocumentLimit = 491'520;

// Whether a stored history command keeps an object with rich text: the object of an insert or
// remove, either side of a replace, an object of a clear, or any of these inside a batch. Serves
// the raster and the text command families alike.
template <class Command>
bool command_keeps_rich_text(const Command& command) {
    return std::visit(
        [](const auto& c) -> bool {
            if constexpr (requires { c.object.annotation.rich; }) {
                return c.object.annotation.rich.has_value();
            } else if constexpr (requires { c.before.rich; }) {
                return c.before.rich.has_value() || c.after.rich.has_value();
            } else if constexpr (requires { c.objects; }) {
                for (const auto& o : c.objects) {
                    if (o.annotation.rich) return true;
                }
                return false;
            } else if constexpr (requires { c.commands; }) {
                for (const auto& inner : c.commands) {
                    if (command_keeps_rich_text(inner)) return true;
                }
                return false;
            } else {
                return false;
            }
        },
        command.kind);
}

// Whether any object of the document or of its history carries rich text.
template <class Document>
bool document_keeps_rich_text(const Document& document) {
    for (const auto& object : document.objects) {
        if (object.rich) return true;
    }
    if (!document.history) return false;
    for (const auto* stack : {&document.history->undo, &document.history->redo}) {
        for (const auto& command : *stack) {
            if (command_keeps_rich_text(command)) return true;
        }
    }
    return false;
}

// 2 when any object of the record, or any object an insert, replace, remove or clear of its
// history keeps (batches searched at any depth), carries rich text; else 1.
std::uint32_t wire_raster_document_version(const WireRasterDocument& document);

// The compact JSON of a capture-backed document, refused when it is longer than 480 KiB: such a
// document is never trimmed, and the capture as taken is kept instead.
core::Result<std::string> write_capture_backed_document(const WireRasterDocument& document);

// At most this many undo and redo steps together are kept before the restore check runs.
inline constexpr std::size_t kMaxKeptSteps = 128;

// What a kept state must pass before a pin stores it; the state to store, which may differ (its
// stacks mapped), or the failure. A failure on a size limit costs the state one step.
using KeptHistoryAttempt = std::function<core::Result<annotation::DocumentHistoryState>(annotation::DocumentHistoryState)>;

// The document's content (its state checked first) with the newest undo steps and the redo steps
// next in line, at most 128 together (the longer stack cut first, undo on a tie), as `attempt`
// makes it. While the attempt fails on a size limit, the step farthest from the current content
// goes from the longer stack (undo on a tie) and the attempt runs again on the shortened state;
// with no step left, or on any other failure, that failure is the result.
core::Result<annotation::DocumentHistoryState> keep_newest_history(const annotation::AnnotationDocument& document,
                                                                   const KeptHistoryAttempt& attempt);

// The state a pin stores of the document: its content, no long clip, and the newest undo steps and
// the redo steps next in line. Without a capture source the history is cut to 128 steps and then,
// while the restore check fails on a size limit, one step at a time from the longer side (undo on
// a tie), the step farthest from the current content first. With one nothing is dropped: the
// whole history passes the restore check or the snapshot is refused.
core::Result<annotation::DocumentHistoryState> keep_history_for_pin(const annotation::AnnotationDocument& document, bool capture_backed);

// Turns an editor's document into a stored pin document without changing either; the editor must
// be calm and its canvas the whole image (at the origin, of the given size). A capture source
// (the full frozen capture kept behind the pin) forbids trimming and caps the JSON at 480 KiB;
// without one the oldest history steps give way to the stored-document budget.
core::Result<WireRasterDocument> snapshot_document_for_pin(const annotation::AnnotationEditor& editor, std::uint32_t width,
                                                                std::uint32_t height,
                                                                std::optional<CaptureSourceMetadata> source);
// What a pin's stored document says when it cannot be fitted to what a pin keeps.
inline constexpr const char* kPinDocumentOverBudget = "贴图当前文档超过关闭记录容量";

// The stored document of a kept state (see keep_history_for_pin) on a canvas of the given size,
// with the selected area as its crop; fitted and checked as snapshot_document_for_pin does, with
// `over_budget` as the refusal when it cannot be fitted.
core::Result<WireRasterDocument> stored_document_from_state(const annotation::DocumentHistoryState& kept, std::uint32_t width,
                                                            std::uint32_t height,
                                                            std::optional<std::array<std::uint32_t, 4>> crop,
                                                            std::optional<CaptureSourceMetadata> source,
                                                            const char* over_budget = kPinDocumentOverBudget);
core::Result<WireRasterDocument> snapshot_capture_document(const annotation::AnnotationEditor& editor, std::uint32_t width,
                                                                std::uint32_t height);
core::Result<WireRasterDocument> snapshot_capture_document_with_source(const annotation::AnnotationEditor& editor,
                                                                            std::uint32_t width, std::uint32_t height,
                                                                            CaptureSourceMetadata source);

// Drops the stored step farthest from the current content (the first redo step when undo is
// shorter, else the first undo step) and sets the versions again; false when the document keeps
// its capture source, has no history or no step is left.
bool trim_wire_history_step(WireRasterDocument& document);

// Drops the oldest stored steps until the objects of the document and of its history fit the
// stored-object budget and its compact JSON fits 480 KiB, else refuses with `over_budget`. For
// documents without a capture source.
core::Result<void> fit_pin_document_budget(WireRasterDocument& document, const char* over_budget = kPinDocumentOverBudget);

// Whether a stored document, as it stands, fits what a pin keeps: the stored-object budget of its
// objects and history together, and 480 KiB of compact JSON. Trims nothing.
core::Result<void> check_pin_document_budget(const WireRasterDocument& document);

// The rules a finished stored document obeys: its version, canvas sides and area, object count,
// a history beside any capture source, and a crop inside the canvas.
core::Result<void> check_raster_wire_document(const WireRasterDocument& document);

// Applies one stored step alone (backward: as its only undo step, forward: as its only redo step)
// to the working document once a document of the working content and that step rebuilds soundly.
core::Result<void> probe_history_step(annotation::AnnotationDocument& working, const annotation::HistoryCommand& command, annotation::Direction direction,
                                      std::uint64_t id_clock, std::uint64_t group_clock);

// Walks a command over the working document, batches member by member (forward in order, backward
// from the last), at most 8192 commands per walk and 8 batch levels below the top. A batch that
// leaves the entries and the crop mask as they were is refused: a stored history has no batch
// without net effect.
core::Result<void> probe_batch_net_effect(annotation::AnnotationDocument& working, const annotation::HistoryCommand& command,
                                          annotation::Direction direction, std::uint64_t id_clock, std::uint64_t group_clock,
                                          std::uint64_t& node_counter, std::size_t depth);

}  // namespace brivanta::pin
