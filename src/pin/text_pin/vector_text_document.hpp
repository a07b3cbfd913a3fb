#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/history.hpp"
#include "core/error.hpp"
#include "pin/raster_document.hpp"
#include "pin/rich_text_conversion.hpp"

// The vector document of a mixed text pin: a pin's stored annotation document whose canvas is the
// whole text pin (crop equal to the canvas, no lasso) and which always carries its history. A
// stored history never holds a batch that adds up to no change; writing drops such batches, and
// reading refuses them.
namespace brivanta::pin {

// The restorable content of a live document, stacks as they stand.
annotation::DocumentHistoryState document_history_state(const annotation::AnnotationDocument& document);

// The raw checks of one live command before it is written, sharing `counter` over both stacks:
// no long clip or crop mask, no step that changes nothing, at most 8192 commands and 8 batch
// levels below the top.
core::Result<void> check_raw_vector_command(const annotation::HistoryCommand& command, std::uint64_t& counter,
                                            std::size_t depth);

// Walks a command over `working` (forward applies, backward reverts); a batch after which the
// entries and the crop mask are what they were is dropped (nothing), and so are such batches
// inside one. Shares `counter` over both stacks: at most 8192 commands, 8 batch levels.
core::Result<std::optional<annotation::HistoryCommand>> map_command_dropping_net_zero(
    annotation::AnnotationDocument& working, const annotation::HistoryCommand& command, annotation::Direction direction,
    std::uint64_t id_clock, std::uint64_t group_clock, std::uint64_t& counter, std::size_t depth);

// The state without its net-zero batches; refused with a long clip or when it does not rebuild,
// before and after.
core::Result<annotation::DocumentHistoryState> normalize_snapshot_history(annotation::DocumentHistoryState state);

// Refuses a state one of whose batches, at any depth, adds up to no change.
core::Result<void> probe_snapshot_batches(const annotation::DocumentHistoryState& state);

// The vector document of a text pin's editor on a canvas of the given size.
core::Result<WireRasterDocument> vector_text_document_from_editor(const annotation::AnnotationEditor& editor,
                                                                  std::uint32_t width, std::uint32_t height);

// The live document of a stored vector document, once its shape, its font names, its history and
// its batches have proven sound; the reading limits are those of a pin's stored documents.
core::Result<annotation::AnnotationDocument> restore_vector_text_document(const WireRasterDocument& document,
                                                                          const FontNameResolver& resolve_font);

// Whether a stored vector document restores; at most 512 KiB of compact JSON.
core::Result<void> check_vector_text_document(const WireRasterDocument& document);

}  // namespace brivanta::pin
