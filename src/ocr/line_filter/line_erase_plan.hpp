#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "annotation/document.hpp"
#include "core/bilingual_text.hpp"
#include "ocr/ocr_result.hpp"

// Lines filtered out of a recognition are also wiped off the image: their boxes are the regions
// of one local-fill object in the annotation document. This keeps that object in step with the
// filter: the plan of one exclude or restore, its commit as one document step, and the undo that
// takes back the filter step together with its erasure.
namespace brivanta::ocr {

// Image pixels of the layer's text layout; the erase object uses them as they are.
struct LineEraseBox {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LineEraseBox&, const LineEraseBox&) = default;
};

using LineEraseMap = std::map<std::uint64_t, LineEraseBox>;

struct LineEraseUndoEntry {
    // The step the document recorded for this filter step, if any.
    std::optional<annotation::HistoryCommand> command;
    LineEraseMap map_before;
    std::uint64_t affected = 0, unlocated = 0;
};

struct LineEraseState {
    std::optional<annotation::ObjectId> erase_object;
    LineEraseMap erase_map;
    std::vector<LineEraseUndoEntry> undo;
};

enum class LineErasePlanKind : std::uint8_t { Insert, Replace, Remove, FilterOnly, NoChange };

struct LineErasePlan {
    LineErasePlanKind kind = LineErasePlanKind::NoChange;
    std::optional<annotation::AnnotationObject> object;  // Insert and Replace
    std::optional<annotation::ObjectId> id;              // Replace and Remove
    LineEraseMap map;
    std::uint64_t affected = 0, unlocated = 0;
};

// A line that the filter has just excluded and the quads of its whole text (none: not located).
struct ExcludedLine {
    std::uint64_t index = 0;
    std::vector<OcrQuad> quads;
};

// The bounds of the quads grown by 2 px on every side; none when not finite or empty.
std::optional<LineEraseBox> line_erase_box(std::span<const OcrQuad> quads);

// A LocalFill object with the boxes as its regions, anchored at the first box's corner, in the
// default style.
annotation::AnnotationObject new_line_erase_object(std::span<const LineEraseBox> boxes);

// The plan after an exclude step: each located line's box joins the erase map.
LineErasePlan plan_exclude_lines(const LineEraseState& state, const annotation::AnnotationDocument& document,
                                 std::span<const ExcludedLine> lines);
// The plan after a restore step of `affected` lines: the map keeps only lines still excluded.
LineErasePlan plan_restore_lines(const LineEraseState& state, const annotation::AnnotationDocument& document,
                                 std::span<const std::uint64_t> still_excluded, std::uint64_t affected);

// The document's objects with the plan applied, for the trial render before committing.
std::vector<annotation::AnnotationObject> objects_with_line_erase(const LineErasePlan& plan,
                                                                  const annotation::AnnotationDocument& document);

// Applies the plan as one document step when the trial render succeeded, and records the undo
// entry in every case (without a command when the image did not change). True when the document
// recorded a step.
bool commit_line_erase(LineEraseState& state, const LineErasePlan& plan, annotation::AnnotationDocument& document,
                       bool render_succeeded);

// 2: the filter has no step to undo; 0: no erasure to take back with it; 1: the last erasure is
// the document's newest step; 4: the document changed after it (an ordinary undo applies).
std::uint8_t filter_undo_state(const LineEraseState& state, const annotation::AnnotationDocument& document,
                               bool filter_has_step);

// Pops the last erase entry with the map before it, and undoes its document step when that is
// still the newest (the erasure cannot be redone). True when the document changed.
bool undo_line_erase(LineEraseState& state, annotation::AnnotationDocument& document);

// "已排除 3 行并抹去原图文字；Ctrl+Z 撤销" or, with unlocated lines, the form that says how many
// were not erased.
core::BilingualText line_filter_message(std::uint64_t affected, std::uint64_t unlocated);

}  // namespace brivanta::ocr
