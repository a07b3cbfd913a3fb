/*
 * Plans, builds and applies text marks, keeping session records of the objects it placed.
 * plan_text_marks groups quads that continue one line and finds live marks of the same kind over
 * them; build_text_marks turns the plan into a batch without changing session or document;
 * apply_text_mark_batch writes it if neither has changed since. A request already covered in its
 * colour erases instead of adding. Records, layer log and base snapshot let
 * document_matches_mark_base recognise a document that differs from the base by the session's own
 * objects.
 */
#include "ocr/marks/text_mark_session.hpp"

#include <map>
#include <set>

namespace brivanta::ocr {

namespace {

using annotation::AnnotationDocument;
using annotation::AnnotationObject;
using annotation::ObjectId;

core::Error mark_error(const char* zh) { return core::Error::internal(zh); }

DocumentBase base_of(const AnnotationDocument& document) { return {document.entries, document.crop_mask}; }

// The newest record of each id whose object the document still holds unchanged, newest first.
std::vector<std::size_t> live_records(const TextMarkSession& session, const AnnotationDocument& document,
                                      TextMarkKind kind) {
    std::map<ObjectId, const AnnotationObject*> objects;
    for (const auto& entry : document.entries) objects.emplace(entry.id, &entry.object);
    std::set<ObjectId> seen;
    std::vector<std::size_t> out;
    for (std::size_t i = session.records.size(); i-- > 0;) {
        const auto& record = session.records[i];
        if (record.region.kind != kind || seen.contains(record.id)) continue;
        const auto found = objects.find(record.id);
        if (found == objects.end() || !annotation::annotation_equals(*found->second, record.region.object)) continue;
        // An id counts as seen only after a match, so when its newest record no longer equals the
        // document's object, an older one still can, for instance after a replacement was undone.
        seen.insert(record.id);
        out.push_back(i);
    }
    return out;
}

bool overlaps_any(const MarkRange& r, const std::vector<MarkRange>& ranges) {
    // Marks that merely touch within the merge distance do not overlap: (0, 50) and (49.99, 80)
    // stay independent.
    return std::ranges::any_of(ranges, [&](const MarkRange& m) { return r.first < m.second - 0.02F && r.second > m.first + 0.02F; });
}

core::Result<void> push_mark_region(TextMarkBatch& batch, TextMarkRegion region) {
    // Points are added before the check, so a batch is unusable after an error; build_text_marks
    // returns the error and drops it.
    batch.points += region.object.points.size();
    if (batch.points > kMaxMarkPoints) return mark_error("文字标记超出点数预算");
    if (batch.new_regions.size() + batch.replacements.size() >= kMaxMarkQuads)
        return mark_error("一次文字标记最多4096个区域");
    batch.new_regions.push_back(std::move(region));
    return core::ok();
}

// Cuts an overlapping record back to its parts outside the request.
core::Result<void> cut_record(TextMarkBatch& batch, const TextMarkRecord& record, const TextMarkGroup& group,
                              const MarkRange& range) {
    // Range is the record's span on the group's line. A mark over 0 to 100 with 30 to 60 requested
    // leaves 0 to 30 and 60 to 100; leftovers under 0.25 px vanish, which can remove the whole
    // mark.
    const auto rest = subtract_mark_ranges(range.first, range.second, group.ranges);
    if (rest.empty()) {
        if (batch.removed_ids.size() >= kMaxMarkQuads) return mark_error("一次文字标记最多4096个区域");
        batch.removed_ids.push_back(record.id);
        return core::ok();
    }
    BRIVANTA_TRY(const auto frame, build_text_line_frame(record.region.quad));
    const bool both_affine = group.frame.kind == LineFrameKind::Affine && frame.kind == LineFrameKind::Affine;
    // Under perspective the record's own frame measures different pixels than the group's. A span
    // of 50 in the group over a record frame 40 long gives 0.8, so position 25 becomes 20.
    const float factor = both_affine ? 1.0F : frame.length / (range.second - range.first);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const float a = (rest[i].first - range.first) * factor;
        const float b = (rest[i].second - range.first) * factor;
        BRIVANTA_TRY(auto clipped, clip_mark_region(record.region, frame, a, b));
        // The first remaining piece keeps the record's id as a replacement; later pieces become
        // new objects.
        if (i > 0) {
            BRIVANTA_TRY_VOID(push_mark_region(batch, std::move(clipped)));
            continue;
        }
        // An unchanged piece needs no replacement and costs no points.
        if (annotation::annotation_equals(clipped.object, record.region.object)) continue;
        batch.points += clipped.object.points.size();
        if (batch.points > kMaxMarkPoints) return mark_error("文字标记超出点数预算");
        if (batch.new_regions.size() + batch.replacements.size() >= kMaxMarkQuads)
            return mark_error("一次文字标记最多4096个区域");
        batch.replacements.emplace_back(record.id, std::move(clipped));
    }
    return core::ok();
}

}  // namespace

core::Result<TextMarkPlan> plan_text_marks(const TextMarkSession& session, const AnnotationDocument& document,
                                           TextMarkKind kind, std::span<const OcrQuad> quads,
                                           const annotation::AnnotationStyle& style) {
    BRIVANTA_TRY(const auto frames, prepare_mark_frames(kind, quads, style));
    TextMarkPlan plan;
    for (const auto& frame : frames) {
        bool joined = false;
        // A group measures in the frame of its first quad. If that is 100 long and the next quad
        // starts 20 px after it with length 50, the second range is (120, 170). The first group
        // that fits takes the quad.
        for (auto& group : plan.groups) {
            if (const auto range = line_frame_continuation(group.frame, frame)) {
                group.ranges.push_back(*range);
                joined = true;
                break;
            }
        }
        if (!joined) plan.groups.push_back({frame, {{0.0F, frame.length}}, {}, {}});
    }
    // Merging comes before the overlap search and the subtractions below, which need sorted
    // ranges.
    for (auto& group : plan.groups) group.ranges = merge_mark_ranges(std::move(group.ranges));

    for (const std::size_t index : live_records(session, document, kind)) {
        BRIVANTA_TRY(const auto frame, build_text_line_frame(session.records[index].region.quad));
        for (auto& group : plan.groups) {
            const auto range = line_frame_continuation(group.frame, frame);
            if (!range || !overlaps_any(*range, group.ranges)) continue;
            group.overlaps.push_back({index, *range});
            // A record joins one group at most, so it is cut only once in a batch.
            break;
        }
    }
    for (auto& group : plan.groups) {
        std::vector<MarkRange> same_colour;
        for (const auto& overlap : group.overlaps) {
            if (session.records[overlap.record].region.object.style.color == style.color) same_colour.push_back(overlap.range);
        }
        group.covered = merge_mark_ranges(std::move(same_colour));
    }
    // An empty request must not count as covered, though all_of is true for no groups. Gaps under
    // 0.25 px count as covered, because the subtraction drops them.
    plan.all_covered = !plan.groups.empty() && std::ranges::all_of(plan.groups, [](const TextMarkGroup& g) {
        return std::ranges::all_of(g.ranges, [&](const MarkRange& r) {
            return subtract_mark_ranges(r.first, r.second, g.covered).empty();
        });
    });
    return plan;
}

core::Result<bool> text_marks_all_covered(const TextMarkSession& session, const AnnotationDocument& document,
                                          TextMarkKind kind, std::span<const OcrQuad> quads,
                                          const annotation::AnnotationStyle& style) {
    BRIVANTA_TRY(const auto plan, plan_text_marks(session, document, kind, quads, style));
    return plan.all_covered;
}

core::Result<TextMarkBatch> build_text_marks(const TextMarkSession& session, const AnnotationDocument& document,
                                             TextMarkKind kind, std::span<const OcrQuad> quads,
                                             const annotation::AnnotationStyle& style) {
    TextMarkBatch batch;
    // Taken before the batch changes the document, and stored in the session only when the batch
    // is applied.
    if (!session.base) batch.base = base_of(document);
    batch.document_stamp = document.change_stamp;
    batch.document_revision = document.revision;
    batch.session_revision = session.revision;
    BRIVANTA_TRY(const auto plan, plan_text_marks(session, document, kind, quads, style));
    for (const auto& group : plan.groups) {
        for (const auto& overlap : group.overlaps) {
            const auto& record = session.records[overlap.record];
            const bool same_colour = record.region.object.style.color == style.color;
            // When everything is covered, marks of the requested colour are cut and other colours
            // stay. Otherwise the other colours are cut to make room, and marks of the requested
            // colour stay and are filled up below.
            if (same_colour != plan.all_covered) continue;
            BRIVANTA_TRY_VOID(cut_record(batch, record, group, overlap.range));
        }
        if (plan.all_covered) continue;
        for (const auto& [a, b] : group.ranges) {
            // Only the gaps are built: a request for 0 to 100 with 0 to 40 covered adds one region
            // from 40 to 100.
            for (const auto& [p0, p1] : subtract_mark_ranges(a, b, group.covered)) {
                BRIVANTA_TRY(auto region, build_mark_region(kind, group.frame, p0, p1, style));
                BRIVANTA_TRY_VOID(push_mark_region(batch, std::move(region)));
            }
        }
    }
    // Superseded records count too, since applying a batch appends records and never drops old
    // ones.
    std::uint64_t session_points = 0;
    for (const auto& record : session.records) session_points += record.region.object.points.size();
    if (session.records.size() + batch.new_regions.size() + batch.replacements.size() > kMaxSessionRecords ||
        session_points + batch.points > kMaxSessionPoints)
        return mark_error("文字标记历史或点数超出预算，请重新开始识别");
    return batch;
}

bool apply_text_mark_batch(TextMarkSession& session, AnnotationDocument& document, const TextMarkBatch& batch) {
    // The batch refers to ids and ranges found in one particular state, so a change to the
    // document or session since then makes it stale.
    if (batch.document_stamp != document.change_stamp || batch.document_revision != document.revision ||
        batch.session_revision != session.revision)
        return false;
    // An empty batch must not reach the document or raise the session revision.
    if (batch.new_regions.empty() && batch.replacements.empty() && batch.removed_ids.empty()) return false;
    std::vector<annotation::ObjectReplacement> replacements;
    for (const auto& [id, region] : batch.replacements) replacements.emplace_back(id, region.object);
    std::vector<AnnotationObject> objects;
    for (const auto& region : batch.new_regions) objects.push_back(region.object);
    const auto ids = annotation::document_apply_object_changes(document, replacements, batch.removed_ids, std::move(objects));
    // Functions here that set or clear the base also raise the session revision, so if the base is
    // still missing, this batch carries one.
    if (!session.base) session.base = batch.base;
    // The older record of the same id stays: live_records prefers the newer one but can fall back
    // to it.
    for (const auto& [id, region] : batch.replacements) session.records.push_back({region, id});
    for (std::size_t i = 0; i < ids.size(); ++i) session.records.push_back({batch.new_regions[i], ids[i]});
    ++session.revision;
    return true;
}

void reset_text_markup_session(TextMarkSession& session) {
    session.records.clear();
    session.layer_log.clear();
    session.base.reset();
    // Raised rather than reset to zero, so batches built before the reset no longer match.
    ++session.revision;
}

std::vector<ObjectId> apply_text_layer_batch(TextMarkSession& session, AnnotationDocument& document,
                                             std::vector<AnnotationObject> new_objects,
                                             const std::vector<std::pair<ObjectId, AnnotationObject>>& replacements,
                                             const std::vector<ObjectId>& removed_ids) {
    if (!session.base) session.base = base_of(document);
    // The call below consumes new_objects, and the log needs the same objects once their ids are
    // known.
    const std::vector<AnnotationObject> added = new_objects;
    const auto ids = annotation::document_apply_object_changes(document, replacements, removed_ids, std::move(new_objects));
    for (const auto& pair : replacements) session.layer_log.push_back(pair);
    for (std::size_t i = 0; i < ids.size(); ++i) session.layer_log.emplace_back(ids[i], added[i]);
    ++session.revision;
    return ids;
}

bool document_matches_mark_base(const TextMarkSession& session, const AnnotationDocument& document) {
    if (!session.base || !annotation::optional_lasso_mask_equals(session.base->crop_mask, document.crop_mask))
        return false;
    // A multimap, because one id can have several recorded states and the document may hold an
    // earlier one.
    std::multimap<ObjectId, const AnnotationObject*> own;
    for (const auto& record : session.records) own.emplace(record.id, &record.region.object);
    for (const auto& [id, object] : session.layer_log) own.emplace(id, &object);
    const auto& base = session.base->entries;
    std::size_t next = 0;
    for (const auto& entry : document.entries) {
        const auto [from, to] = own.equal_range(entry.id);
        if (std::any_of(from, to, [&](const auto& p) { return annotation::annotation_equals(*p.second, entry.object); }))
            continue;
        // Entries that are not the session's own must repeat the base in order. With base A, B, a
        // document A, M, B matches if M is a recorded mark.
        if (next >= base.size()) return false;
        const auto& b = base[next++];
        if (b.id != entry.id || !annotation::annotation_equals(b.object, entry.object) || b.group != entry.group ||
            b.nested_groups != entry.nested_groups)
            return false;
    }
    // Catches base entries missing from the end: with B deleted, next stops at 1 of 2.
    return next == base.size();
}

}  // namespace brivanta::ocr
