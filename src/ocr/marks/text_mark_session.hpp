#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "ocr/marks/text_mark_objects.hpp"

// The text marks of one shown recognition against its annotation document: marking as a toggle
// with colours (the same mark again removes it, another colour recolours that part, pieces of one
// line become one mark), every action one undo step, and whether the document holds nothing but
// the session's own objects over the state it had before the session first changed it.
namespace brivanta::ocr {

struct TextMarkRecord {
    TextMarkRegion region;
    annotation::ObjectId id = 0;
};

// The document's entries and crop mask before the session first changed it.
struct DocumentBase {
    std::vector<annotation::DocumentEntry> entries;
    std::optional<annotation::LassoMask> crop_mask;
};

struct TextMarkSession {
    std::vector<TextMarkRecord> records;
    std::vector<std::pair<annotation::ObjectId, annotation::AnnotationObject>> layer_log;
    std::optional<DocumentBase> base;
    std::uint64_t revision = 0;
};

struct TextMarkOverlap {
    std::size_t record = 0;  // index into the session's records
    MarkRange range;
};

struct TextMarkGroup {
    TextLineFrame frame;
    std::vector<MarkRange> ranges;  // merged
    std::vector<TextMarkOverlap> overlaps;
    std::vector<MarkRange> covered;  // merged overlaps of the requested colour
};

struct TextMarkPlan {
    std::vector<TextMarkGroup> groups;
    bool all_covered = false;
};

struct TextMarkBatch {
    std::vector<TextMarkRegion> new_regions;
    std::vector<std::pair<annotation::ObjectId, TextMarkRegion>> replacements;
    std::vector<annotation::ObjectId> removed_ids;
    std::optional<DocumentBase> base;
    std::uint64_t document_stamp = 0, document_revision = 0;
    std::uint64_t session_revision = 0;
    std::uint64_t points = 0;
};

inline constexpr std::size_t kMaxSessionRecords = 8192;
inline constexpr std::size_t kMaxSessionPoints = 262'144;

core::Result<TextMarkPlan> plan_text_marks(const TextMarkSession& session, const annotation::AnnotationDocument& document,
                                           TextMarkKind kind, std::span<const OcrQuad> quads,
                                           const annotation::AnnotationStyle& style);
// Whether the next press with these quads removes marks rather than adding them.
core::Result<bool> text_marks_all_covered(const TextMarkSession& session, const annotation::AnnotationDocument& document,
                                          TextMarkKind kind, std::span<const OcrQuad> quads,
                                          const annotation::AnnotationStyle& style);
core::Result<TextMarkBatch> build_text_marks(const TextMarkSession& session,
                                             const annotation::AnnotationDocument& document, TextMarkKind kind,
                                             std::span<const OcrQuad> quads, const annotation::AnnotationStyle& style);
// Applies a current, non-empty batch as one undo step; false (nothing changed) for a stale or
// empty one.
bool apply_text_mark_batch(TextMarkSession& session, annotation::AnnotationDocument& document,
                           const TextMarkBatch& batch);
void reset_text_markup_session(TextMarkSession& session);
// The in-place text layer's own objects, applied without a stamp check.
std::vector<annotation::ObjectId> apply_text_layer_batch(
    TextMarkSession& session, annotation::AnnotationDocument& document,
    std::vector<annotation::AnnotationObject> new_objects,
    const std::vector<std::pair<annotation::ObjectId, annotation::AnnotationObject>>& replacements,
    const std::vector<annotation::ObjectId>& removed_ids);
bool document_matches_mark_base(const TextMarkSession& session, const annotation::AnnotationDocument& document);

}  // namespace brivanta::ocr
