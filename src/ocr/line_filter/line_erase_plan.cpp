/*
 * Keeps one local-fill annotation in step with the lines the filter excludes. The planning
 * functions work out the next box map and object change without touching the state or the
 * document, and the resulting object list can be built from a plan before it is committed.
 * Committing applies the plan and pushes an undo entry; undoing pops that entry and reverses the
 * document step only while it is still on top of the document's history. The box map, the object
 * id and the undo list in the state tie these steps together.
 */
#include "ocr/line_filter/line_erase_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "annotation/history.hpp"

namespace brivanta::ocr {

namespace {

using annotation::AnnotationDocument;
using annotation::AnnotationObject;
using annotation::HistoryCommand;

// The remembered id counts only while the document still holds that object as a local fill.
// Otherwise the next plan with boxes inserts a new object.
const AnnotationObject* erase_object_of(const LineEraseState& state, const AnnotationDocument& document) {
    if (!state.erase_object) return nullptr;
    const auto* object = annotation::document_find_object(document, *state.erase_object);
    return object && object->tool == annotation::Tool::LocalFill ? object : nullptr;
}

LineErasePlan plan_line_erase(const LineEraseState& state, const AnnotationDocument& document, LineEraseMap map,
                              std::uint64_t affected, std::uint64_t unlocated) {
    std::vector<LineEraseBox> boxes;
    // The boxes are copied out first because the map is moved into the plan right after.
    for (const auto& [line, box] : map) boxes.push_back(box);
    LineErasePlan plan{LineErasePlanKind::FilterOnly, std::nullopt, std::nullopt, std::move(map), affected, unlocated};
    const auto* existing = erase_object_of(state, document);
    if (existing && boxes.empty()) {
        plan.kind = LineErasePlanKind::Remove;
        plan.id = state.erase_object;
    } else if (existing) {
        auto object = new_line_erase_object(boxes);
        // An equal object leaves the plan at FilterOnly, so no document step is made that changes
        // nothing.
        if (!annotation::annotation_equals(object, *existing)) {
            plan.kind = LineErasePlanKind::Replace;
            plan.id = state.erase_object;
            plan.object = std::move(object);
        }
    } else if (!boxes.empty()) {
        plan.kind = LineErasePlanKind::Insert;
        plan.object = new_line_erase_object(boxes);
    }
    return plan;
}

// The same step: the same kind of command over the same object at the same place.
bool same_command(const HistoryCommand& a, const HistoryCommand& b) {
    using namespace annotation;
    // Equal indexes guarantee that the std::get calls below find the same alternative and cannot
    // throw.
    if (a.kind.index() != b.kind.index()) return false;
    if (const auto* x = std::get_if<InsertCommand>(&a.kind)) {
        const auto& y = std::get<InsertCommand>(b.kind);
        return x->index == y.index && x->entry.id == y.entry.id && annotation_equals(x->entry.object, y.entry.object);
    }
    if (const auto* x = std::get_if<ReplaceCommand>(&a.kind)) {
        const auto& y = std::get<ReplaceCommand>(b.kind);
        return x->index == y.index && annotation_equals(x->before, y.before) && annotation_equals(x->after, y.after);
    }
    if (const auto* x = std::get_if<RemoveCommand>(&a.kind)) {
        const auto& y = std::get<RemoveCommand>(b.kind);
        return x->index == y.index && x->entry.id == y.entry.id && annotation_equals(x->entry.object, y.entry.object);
    }
    return false;
}

}  // namespace

// Takes the bounds of all corners and adds 2 pixels on every side: corners spanning x 10 to 50 and
// y 20 to 30 give a box at (8, 18) sized 44 by 14.
std::optional<LineEraseBox> line_erase_box(std::span<const OcrQuad> quads) {
    if (quads.empty()) return std::nullopt;
    float left = std::numeric_limits<float>::infinity(), top = left;
    float right = -left, bottom = -left;
    for (const auto& quad : quads) {
        for (const auto& p : quad) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    const float width = right - left, height = bottom - top;
    // Refuses non-finite bounds and flat shapes before the margin is added, since the extra 4
    // pixels would make a zero width look usable.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) || !std::isfinite(height) ||
        !(width > 0) || !(height > 0))
        return std::nullopt;
    return LineEraseBox{left - 2, top - 2, width + 4, height + 4};
}

AnnotationObject new_line_erase_object(std::span<const LineEraseBox> boxes) {
    const annotation::Point anchor = boxes.empty() ? annotation::Point{} : annotation::Point{boxes[0].x, boxes[0].y};
    auto object = annotation::new_annotation_object(annotation::Tool::LocalFill, anchor, {});
    std::vector<annotation::RegionRect> regions;
    for (const auto& b : boxes) regions.push_back({b.x, b.y, b.width, b.height});
    object.fill_geometry.regions = std::make_shared<const std::vector<annotation::RegionRect>>(std::move(regions));
    return object;
}

LineErasePlan plan_exclude_lines(const LineEraseState& state, const AnnotationDocument& document,
                                 std::span<const ExcludedLine> lines) {
    // Starts from the current map, so lines excluded earlier keep their boxes. A line without a
    // usable box adds nothing, and a line already present has its box overwritten.
    LineEraseMap map = state.erase_map;
    std::uint64_t unlocated = 0;
    for (const auto& line : lines) {
        if (const auto box = line_erase_box(line.quads)) {
            map[line.index] = *box;
        } else {
            ++unlocated;
        }
    }
    // The affected count includes the unlocated lines: three lines with one lacking a box give 3
    // and 1.
    return plan_line_erase(state, document, std::move(map), lines.size(), unlocated);
}

// Keeps only the boxes of lines that are still excluded. When none remain and the erase object
// exists, the plan becomes a removal.
LineErasePlan plan_restore_lines(const LineEraseState& state, const AnnotationDocument& document,
                                 std::span<const std::uint64_t> still_excluded, std::uint64_t affected) {
    LineEraseMap map;
    for (const auto& [line, box] : state.erase_map) {
        if (std::ranges::find(still_excluded, line) != still_excluded.end()) map.emplace(line, box);
    }
    return plan_line_erase(state, document, std::move(map), affected, 0);
}

// A replacement takes the old object's place in the order, a removal leaves it out, and an
// insertion goes at the end. The document itself is not changed.
std::vector<AnnotationObject> objects_with_line_erase(const LineErasePlan& plan, const AnnotationDocument& document) {
    std::vector<AnnotationObject> objects;
    for (const auto& entry : document.entries) {
        if (plan.id && entry.id == *plan.id) {
            if (plan.kind == LineErasePlanKind::Replace) objects.push_back(*plan.object);
            continue;
        }
        objects.push_back(entry.object);
    }
    if (plan.kind == LineErasePlanKind::Insert) objects.push_back(*plan.object);
    return objects;
}

// Returns true only when the document gained a history step that undo_line_erase can later match.
bool commit_line_erase(LineEraseState& state, const LineErasePlan& plan, AnnotationDocument& document,
                       bool render_succeeded) {
    LineEraseUndoEntry entry{std::nullopt, state.erase_map, plan.affected, plan.unlocated};
    const bool touches_image = plan.kind == LineErasePlanKind::Insert || plan.kind == LineErasePlanKind::Replace ||
                               plan.kind == LineErasePlanKind::Remove;
    // Each commit pushes an undo entry, even when the plan leaves the image alone or rendering
    // failed. After a failed render the map and the document stay as they were, and the entry
    // carries no command.
    if (!touches_image || !render_succeeded) {
        if (!touches_image) state.erase_map = plan.map;
        state.undo.push_back(std::move(entry));
        return false;
    }
    const auto revision = document.revision;
    switch (plan.kind) {
    case LineErasePlanKind::Insert:
        state.erase_object = annotation::document_insert_object(document, *plan.object);
        break;
    case LineErasePlanKind::Replace:
        annotation::document_replace_object(document, *plan.id, *plan.object);
        break;
    // Only Remove gets here, because FilterOnly has already returned above.
    default:
        annotation::document_remove_object(document, *plan.id);
        state.erase_object.reset();
        break;
    }
    state.erase_map = plan.map;
    // The top of the undo stack is taken as this commit's step only if the revision moved;
    // otherwise it would belong to some earlier edit.
    const bool recorded = document.revision != revision && !document.undo_stack.empty();
    if (recorded) entry.command = document.undo_stack.back();
    state.undo.push_back(std::move(entry));
    return recorded;
}

// Returns 2 when the filter has no step, 1 when the last erase is the document's newest step, 4
// when it lies beneath newer ones, and 0 when the last commit recorded no command or the stack no
// longer holds it.
std::uint8_t filter_undo_state(const LineEraseState& state, const AnnotationDocument& document, bool filter_has_step) {
    if (!filter_has_step) return 2;
    if (state.undo.empty() || !state.undo.back().command) return 0;
    const auto& command = *state.undo.back().command;
    const auto& stack = document.undo_stack;
    if (!stack.empty() && same_command(stack.back(), command)) return 1;
    const bool deeper = std::any_of(stack.begin(), stack.end(), [&](const HistoryCommand& c) { return same_command(c, command); });
    return deeper ? 4 : 0;
}

bool undo_line_erase(LineEraseState& state, AnnotationDocument& document) {
    if (state.undo.empty()) return false;
    auto entry = std::move(state.undo.back());
    state.undo.pop_back();
    // The earlier map comes back even if the document step cannot be undone, for example because a
    // newer edit sits on top.
    state.erase_map = std::move(entry.map_before);
    if (!entry.command || document.undo_stack.empty() || !same_command(document.undo_stack.back(), *entry.command))
        return false;
    // Undoing an insertion takes the object away, so its id is forgotten; undoing a removal brings
    // it back, so its id is remembered again. A replacement keeps the same id.
    if (const auto* insert = std::get_if<annotation::InsertCommand>(&entry.command->kind)) {
        if (state.erase_object == insert->entry.id) state.erase_object.reset();
    } else if (const auto* remove = std::get_if<annotation::RemoveCommand>(&entry.command->kind)) {
        state.erase_object = remove->entry.id;
    }
    annotation::document_undo(document);
    // With redo emptied, no step remains that could reapply the erase after its entry has left the
    // state's undo list.
    document.redo_stack.clear();
    return true;
}

// `affected` is the full count, so 3 and 1 reads as three lines excluded, one of them not erased.
core::BilingualText line_filter_message(std::uint64_t affected, std::uint64_t unlocated) {
    const auto n = std::to_string(affected);
    if (unlocated == 0) {
        return {"已排除 " + n + " 行并抹去原图文字；Ctrl+Z 撤销",
                "Excluded " + n + " lines and erased them from the image; Ctrl+Z undoes"};
    }
    const auto u = std::to_string(unlocated);
    return {"已排除 " + n + " 行；" + u + " 行无可靠定位，未抹去",
            "Excluded " + n + " lines; " + u + " without reliable location were not erased"};
}

}  // namespace brivanta::ocr
