/*
 * Checks how lines excluded from a recognition result are erased from the picture by one fill
 * object in the annotation document, and how that is undone. Work goes in two steps: a plan is
 * made while the document stays as it is, then committed with a flag saying whether a trial render
 * succeeded. The state remembers the fill object's id and the erased lines, so later exclusions
 * extend the same object. Undo goes back one committed step at a time, as long as that step is the
 * newest in the document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "annotation/history.hpp"
#include "ocr/line_filter/line_erase_plan.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::ocr {
namespace {

using annotation::AnnotationDocument;

OcrQuad quad(float x, float y, float w, float h) {
    return {OcrPoint{x, y}, OcrPoint{x + w, y}, OcrPoint{x + w, y + h}, OcrPoint{x, y + h}};
}

std::vector<LineEraseBox> regions_of(const AnnotationDocument& document) {
    std::vector<LineEraseBox> out;
    // Takes the last entry and reads its regions unchecked, so the document must have a fill
    // object with regions on top.
    for (const auto& r : *document.entries.back().object.fill_geometry.regions) out.push_back({r.x, r.y, r.width, r.height});
    return out;
}

// Excludes `lines` as the filter's step would and commits the erasure after a good trial render.
LineErasePlan exclude(LineEraseState& state, AnnotationDocument& document, std::vector<ExcludedLine> lines) {
    auto plan = plan_exclude_lines(state, document, lines);
    commit_line_erase(state, plan, document, true);
    return plan;
}

TEST(LineErasePlan, BoxesGrowByTwoPixelsAndUnlocatedLinesAreCounted) {
    const std::vector<OcrQuad> glyphs = {quad(10, 20, 8, 12), quad(18, 21, 9, 12)};
    // The two boxes join to x 10–27 and y 20–33; two pixels more on each side give a corner at (8,
    // 18) and a size of 21 × 17. Without glyph quads, or without height, there is no box.
    EXPECT_EQ(line_erase_box(glyphs), (LineEraseBox{8, 18, 21, 17}));
    EXPECT_FALSE(line_erase_box({}).has_value());
    const std::vector<OcrQuad> flat = {quad(5, 5, 10, 0)};
    EXPECT_FALSE(line_erase_box(flat).has_value());

    LineEraseState state;
    AnnotationDocument document;
    const auto plan = exclude(state, document, {{0, {quad(10, 10, 50, 10)}}, {1, {}}, {4, {quad(10, 50, 30, 10)}}});
    EXPECT_EQ(plan.kind, LineErasePlanKind::Insert);
    EXPECT_EQ(plan.affected, 3u);
    EXPECT_EQ(plan.unlocated, 1u);
    EXPECT_EQ(line_filter_message(3, 1).en, "Excluded 3 lines; 1 without reliable location were not erased");
    EXPECT_EQ(line_filter_message(2, 0).zh, "已排除 2 行并抹去原图文字；Ctrl+Z 撤销");
    ASSERT_EQ(document.entries.size(), 1u);
    EXPECT_EQ(document.entries[0].object.tool, annotation::Tool::LocalFill);
    EXPECT_EQ(regions_of(document), (std::vector<LineEraseBox>{{8, 8, 54, 14}, {8, 48, 34, 14}}));
    EXPECT_EQ(document.entries[0].object.points.front(), (annotation::Point{8, 8}));
}

TEST(LineErasePlan, OneObjectGrowsAndUndoTakesBackEachStep) {
    LineEraseState state;
    AnnotationDocument document;
    exclude(state, document, {{0, {quad(10, 10, 50, 10)}}});
    // Read before the second exclusion, to prove that Replace keeps the entry's id.
    const auto id = *state.erase_object;
    const auto second = exclude(state, document, {{2, {quad(10, 40, 20, 10)}}});
    EXPECT_EQ(second.kind, LineErasePlanKind::Replace);
    ASSERT_EQ(document.entries.size(), 1u);
    EXPECT_EQ(document.entries[0].id, id);
    EXPECT_EQ(regions_of(document).size(), 2u);

    EXPECT_EQ(filter_undo_state(state, document, true), 1);
    EXPECT_EQ(filter_undo_state(state, document, false), 2);
    ASSERT_TRUE(undo_line_erase(state, document));
    EXPECT_EQ(regions_of(document).size(), 1u);
    EXPECT_EQ(state.erase_map.size(), 1u);
    ASSERT_TRUE(undo_line_erase(state, document));
    EXPECT_TRUE(document.entries.empty());
    // The undone steps are dropped rather than moved to the redo stack, so a redo cannot bring
    // back a fill the state no longer knows.
    EXPECT_TRUE(document.redo_stack.empty());
    EXPECT_FALSE(state.erase_object.has_value());
    EXPECT_EQ(filter_undo_state(state, document, true), 0);
}

TEST(LineErasePlan, ANewerDocumentStepMeansAnOrdinaryUndo) {
    LineEraseState state;
    AnnotationDocument document;
    exclude(state, document, {{0, {quad(10, 10, 50, 10)}}});
    annotation::document_insert_object(document, annotation::new_annotation_object(annotation::Tool::Rectangle, {1, 1}, {}));
    // The rectangle is now the newest step. An undo of the document here would take back the
    // rectangle instead of the erasure, so undo_line_erase returns false and both objects stay.
    EXPECT_EQ(filter_undo_state(state, document, true), 4);
    // Popping the entry then leaves the document alone.
    ASSERT_FALSE(undo_line_erase(state, document));
    EXPECT_EQ(document.entries.size(), 2u);
}

TEST(LineErasePlan, RestoringTheLastLineRemovesTheObjectAndRestoresFilterOnlyWithout) {
    LineEraseState state;
    AnnotationDocument document;
    exclude(state, document, {{0, {quad(10, 10, 50, 10)}}, {3, {quad(10, 40, 50, 10)}}});
    const std::vector<std::uint64_t> still = {3};
    auto plan = plan_restore_lines(state, document, still, 1);
    EXPECT_EQ(plan.kind, LineErasePlanKind::Replace);
    ASSERT_TRUE(commit_line_erase(state, plan, document, true));
    plan = plan_restore_lines(state, document, {}, 1);
    EXPECT_EQ(plan.kind, LineErasePlanKind::Remove);
    // The plan can be previewed: applied to the object list it leaves nothing, while the document
    // keeps its entry until the commit.
    EXPECT_TRUE(objects_with_line_erase(plan, document).empty());
    ASSERT_TRUE(commit_line_erase(state, plan, document, true));
    EXPECT_TRUE(document.entries.empty());

    // Lines without location change the filter only; a failed trial render changes nothing.
    plan = plan_exclude_lines(state, document, std::vector<ExcludedLine>{{5, {}}});
    EXPECT_EQ(plan.kind, LineErasePlanKind::FilterOnly);
    EXPECT_FALSE(commit_line_erase(state, plan, document, true));
    plan = plan_exclude_lines(state, document, std::vector<ExcludedLine>{{6, {quad(0, 0, 5, 5)}}});
    EXPECT_FALSE(commit_line_erase(state, plan, document, false));
    EXPECT_TRUE(document.entries.empty());
    EXPECT_TRUE(state.erase_map.empty());
}

TEST(LineErasePlan, TheErasedLineIsGoneFromTheRenderedImageUntilUndo) {
    auto image = std::make_shared<image::BgraImage>();
    image->width = 80;
    image->height = 40;
    image->pixels.assign(80 * 40 * 4, 0);
    for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
        image->pixels[i] = 200, image->pixels[i + 1] = 170, image->pixels[i + 2] = 90, image->pixels[i + 3] = 255;
    }
    // A dark "line of text" across the middle.
    for (std::uint32_t y = 16; y < 22; ++y) {
        // Every second pixel from 10 to 58 is dark, 25 in each of 6 rows. The erased quad grows to
        // x 8–62 and y 14–24, which covers all 150.
        for (std::uint32_t x = 10; x < 60; x += 2) {
            auto* p = image->pixels.data() + (std::size_t{y} * 80 + x) * 4;
            p[0] = 20, p[1] = 30, p[2] = 60;
        }
    }
    render::SceneSource source;
    source.canvas = {0, 0, 80, 40};
    source.images.push_back({image, source.canvas});
    const auto dark_pixels = [&](const AnnotationDocument& document) {
        const auto objects = annotation::document_objects(document);
        auto out = render::render_region_direct(*render::build_scene(nullptr, objects, source), source, source.canvas);
        EXPECT_TRUE(out.has_value());
        std::size_t dark = 0;
        // Blue alone tells ink from ground: 20 against 200. If the render fails, the loop counts
        // nothing, but the check above has already failed the test.
        for (std::size_t i = 0; out && i < out->pixels.size(); i += 4) dark += out->pixels[i] < 100 ? 1U : 0U;
        return dark;
    };
    LineEraseState state;
    AnnotationDocument document;
    exclude(state, document, {{0, {quad(10, 16, 50, 6)}}});
    EXPECT_EQ(dark_pixels(document), 0u);
    ASSERT_TRUE(undo_line_erase(state, document));
    EXPECT_EQ(dark_pixels(document), 25u * 6);
}

}  // namespace
}  // namespace brivanta::ocr
