#include <gtest/gtest.h>

#include <vector>

#include "annotation/history.hpp"
#include "ocr/marks/text_mark_session.hpp"

namespace brivanta::ocr {
namespace {

using annotation::AnnotationDocument;
using annotation::Tool;

// Three neighbouring pieces of one line (graphemes or words), 30 px wide and 20 px high.
OcrQuad word(int i) {
    const float x = 10 + 30.0F * float(i);
    return {OcrPoint{x, 10}, OcrPoint{x + 30, 10}, OcrPoint{x + 30, 30}, OcrPoint{x, 30}};
}

annotation::AnnotationStyle colour(std::uint32_t c) {
    annotation::AnnotationStyle style;
    style.color = c;
    style.width = 2;
    return style;
}

constexpr std::uint32_t kAmber = 0xFFD54F;
constexpr std::uint32_t kBlue = 0x3366CC;

bool mark(TextMarkSession& session, AnnotationDocument& document, TextMarkKind kind, std::vector<OcrQuad> quads,
          std::uint32_t c) {
    const auto batch = build_text_marks(session, document, kind, quads, colour(c));
    EXPECT_TRUE(batch.has_value());
    return batch && apply_text_mark_batch(session, document, *batch);
}

// The x extents and colours of the document's objects, in document order.
struct Shown {
    float left, right;
    std::uint32_t colour;
    friend bool operator==(const Shown&, const Shown&) = default;
};
std::vector<Shown> shown(const AnnotationDocument& document) {
    std::vector<Shown> out;
    for (const auto& e : document.entries) {
        out.push_back({e.object.points.front().x, e.object.points.back().x, e.object.style.color});
    }
    return out;
}

TEST(TextMarkSession, SameMarkTogglesAndOneActionIsOneUndoStep) {
    TextMarkSession session;
    AnnotationDocument document;
    // Per-grapheme quads of one line become one mark spanning them.
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(0), word(1), word(2)}, kAmber));
    ASSERT_EQ(shown(document), (std::vector<Shown>{{10, 100, kAmber}}));
    EXPECT_EQ(document.undo_stack.size(), 1u);
    EXPECT_TRUE(*text_marks_all_covered(session, document, TextMarkKind::Highlight, std::vector{word(1)}, colour(kAmber)));

    // Un-highlighting the middle word leaves two marks: the first keeps its id, the second is new.
    const auto first_id = document.entries[0].id;
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(1)}, kAmber));
    ASSERT_EQ(shown(document), (std::vector<Shown>{{10, 40, kAmber}, {70, 100, kAmber}}));
    EXPECT_EQ(document.entries[0].id, first_id);
    EXPECT_EQ(document.undo_stack.size(), 2u);

    // Marking it again adds it back; one undo takes that away.
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(1)}, kAmber));
    EXPECT_EQ(document.entries.size(), 3u);
    ASSERT_TRUE(annotation::document_undo(document));
    EXPECT_EQ(document.entries.size(), 2u);
}

TEST(TextMarkSession, OtherColoursAreCutBackAndKindsNeverInteract) {
    TextMarkSession session;
    AnnotationDocument document;
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(0), word(1)}, kBlue));
    ASSERT_TRUE(mark(session, document, TextMarkKind::Underline, {word(1)}, kBlue));
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(1), word(2)}, kAmber));
    // The blue highlight keeps the part before the request under its id; the underline stays.
    ASSERT_EQ(shown(document), (std::vector<Shown>{{10, 40, kBlue}, {40, 70, kBlue}, {40, 100, kAmber}}));
    EXPECT_EQ(document.entries[1].object.tool, Tool::Pen);

    // Two words of which one is already amber: only the other gets a new mark.
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(0), word(1)}, kAmber));
    const auto objects = shown(document);
    EXPECT_EQ(objects.back(), (Shown{10, 40, kAmber}));
    EXPECT_EQ(objects.size(), 3u);  // the blue rest was removed, the amber one added
}

TEST(TextMarkSession, StaleAndEmptyBatchesAreNotApplied) {
    TextMarkSession session;
    AnnotationDocument document;
    const auto batch = build_text_marks(session, document, TextMarkKind::Strike, std::vector{word(0)}, colour(kBlue));
    ASSERT_TRUE(batch.has_value());
    annotation::document_insert_object(document, annotation::new_annotation_object(Tool::Rectangle, {1, 1}, {}));
    EXPECT_FALSE(apply_text_mark_batch(session, document, *batch));
    EXPECT_EQ(document.entries.size(), 1u);

    const auto later = build_text_marks(session, document, TextMarkKind::Strike, std::vector{word(0)}, colour(kBlue));
    reset_text_markup_session(session);
    EXPECT_FALSE(apply_text_mark_batch(session, document, *later));

    const auto revision = session.revision;
    const auto empty = build_text_marks(session, document, TextMarkKind::Strike, {}, colour(kBlue));
    EXPECT_FALSE(apply_text_mark_batch(session, document, *empty));
    EXPECT_EQ(session.revision, revision);
}

TEST(TextMarkSession, DeletedMarksAreMarkedAfreshAndTheBaseCheck) {
    TextMarkSession session;
    AnnotationDocument document;
    annotation::document_insert_object(document, annotation::new_annotation_object(Tool::Rectangle, {1, 1}, {}));
    EXPECT_FALSE(document_matches_mark_base(session, document));
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(0)}, kAmber));
    EXPECT_TRUE(document_matches_mark_base(session, document));

    annotation::document_remove_object(document, document.entries.back().id);
    EXPECT_TRUE(document_matches_mark_base(session, document));
    ASSERT_TRUE(mark(session, document, TextMarkKind::Highlight, {word(0)}, kAmber));
    EXPECT_EQ(document.entries.size(), 2u);

    const auto ids = apply_text_layer_batch(session, document,
                                            {annotation::new_annotation_object(Tool::Text, {5, 5}, {})}, {}, {});
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_TRUE(document_matches_mark_base(session, document));
    // A drawing of the user's own is not the session's.
    annotation::document_insert_object(document, annotation::new_annotation_object(Tool::Ellipse, {2, 2}, {}));
    EXPECT_FALSE(document_matches_mark_base(session, document));
}

}  // namespace
}  // namespace brivanta::ocr
