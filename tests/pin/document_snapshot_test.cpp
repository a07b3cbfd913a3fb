/*
 * Checks how an annotation editor becomes the raster document stored with a pin, and which states
 * and sizes are refused on the way. The fixtures build an AnnotationDocument, calm_editor puts it
 * on a canvas, and the snapshot functions turn it into a wire record whose size is measured by
 * writing it as JSON. History that overruns a budget loses steps, unless the document has a
 * capture source, in which case the snapshot fails. Refusals are compared by their exact message,
 * so rewording one breaks the test that expects it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>

#include "pin/document_snapshot.hpp"
#include "annotation/history.hpp"
#include "annotation/history_rebuild.hpp"
#include "core/json/reader.hpp"
#include "annotation/document_fixtures.hpp"

namespace brivanta::pin {
namespace {

// The snapshot works on the annotation model's documents throughout.
using namespace annotation;

pin::WireRasterDocument capture_backed(std::size_t text_bytes) {
    pin::WireRasterDocument document;
    document.width = 100;
    document.height = 100;
    document.capture_source = pin::CaptureSourceMetadata{};
    pin::WireObject note;
    note.tool = "text";
    note.text = std::string(text_bytes, 'x');
    document.objects.push_back(note);
    return document;
}

TEST(DocumentSnapshot, CaptureBackedDocumentsStopAt480KiB) {
    pin::Writer probe;
    core::json::write_value(probe, capture_backed(0));
    // With empty text this is the size of everything else. An `x` needs no escaping in JSON and
    // adds one byte, so a text of the limit minus the overhead lands exactly on the limit and one
    // more goes over.
    const std::size_t overhead = probe.text().size();
    auto exact = write_capture_backed_document(capture_backed(kCaptureBackedDocumentLimit - overhead));
    ASSERT_TRUE(exact);
    // 480 × 1024 is written out so that a change to kCaptureBackedDocumentLimit shows up here; the
    // text sizes are derived from the constant and would move with it.
    EXPECT_EQ(exact->size(), 491'520u);
    auto over = write_capture_backed_document(capture_backed(kCaptureBackedDocumentLimit - overhead + 1));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().zh, "截图完整文档和两栈超过480 KiB；原截图已保留");
}

TEST(DocumentSnapshot, VersionFollowsRichTextAnywhere) {
    pin::WireRasterDocument document;
    EXPECT_EQ(wire_raster_document_version(document), 1u);
    pin::WireHistoryObject kept;
    // The only rich text sits in a cleared object, inside a batch on the undo stack, while the
    // document has no live objects. Version 2 can only be found by walking into nested commands.
    kept.annotation.rich = pin::WireRichText{};
    pin::WireHistory history;
    history.undo.push_back({pin::WireBatchCommand{{pin::WireCommand{pin::WireClearCommand{{kept}}}}}});
    document.history = history;
    EXPECT_EQ(wire_raster_document_version(document), 2u);
}

using annotation::testing::rectangle;

// A command holds the full order before and after the step, so its cost grows with twice the
// number of objects.
HistoryCommand order(std::vector<ObjectId> before, std::vector<ObjectId> after) {
    return {OrderCommand{std::move(before), std::move(after)}};
}

// `count` objects with ids 1..count; `undo` and `redo` steps that each reverse the layer order, so
// both stacks replay there and back onto the content.
AnnotationDocument toggling_document(std::size_t count, std::size_t undo, std::size_t redo) {
    AnnotationDocument document;
    for (ObjectId id = 1; id <= count; ++id) document.entries.push_back({std::nullopt, rectangle(0), {}, id});
    document.id_clock = count;
    std::vector<ObjectId> forward(count);
    std::iota(forward.begin(), forward.end(), ObjectId{1});
    const std::vector<ObjectId> reversed(forward.rbegin(), forward.rend());
    // The newest undo step ends on the current order; the next redo step starts from it.
    for (std::size_t i = undo; i > 0; --i) {
        // The back of each stack is the step nearest the current order, and i counts down, so the
        // last step pushed has i = 1. With undo = 3 the pushes are reversed to forward, forward to
        // reversed, reversed to forward, each starting where the one before it ended.
        document.undo_stack.push_back(i % 2 == 1 ? order(reversed, forward) : order(forward, reversed));
    }
    for (std::size_t i = redo; i > 0; --i) {
        document.redo_stack.push_back(i % 2 == 1 ? order(forward, reversed) : order(reversed, forward));
    }
    return document;
}

// A calm editor whose canvas is the whole 100 × 50 image.
AnnotationEditor calm_editor(const AnnotationDocument& document) {
    AnnotationEditor editor = new_annotation_editor({0, 0, 100, 50}, std::nullopt);
    editor.document = document;
    return editor;
}

// The prefix makes the kind of error part of the compared text, so a right message without the
// budget mark still fails the test.
std::string outcome(const core::Error& error) {
    return (is_history_budget_exceeded(error) ? "budget:" : "") + error.message().zh;
}

TEST(DocumentSnapshot, KeptHistoryCapsAtStepsThenDropsFromTheLongerSide) {
    struct Case {
        std::size_t objects, undo, redo, kept_undo, kept_redo;
    };
    // Steps go one at a time. From 100/50 to the cap of 128 takes 22 drops, all from undo, which
    // leaves 78. From 128/128 the tie takes undo to 127, redo is then longer and follows, and so
    // on down to 64/64. With 1024 objects 10/10 must lose five steps: 9/10, 9/9, 8/9, 8/8, 7/8.
    const Case cases[] = {
        {2, 3, 1, 3, 1},        // nothing to cut
        {2, 100, 50, 78, 50},   // the cap on counts: undo gives way while it is the longer side
        {2, 128, 128, 64, 64},  // a tie gives way on the undo side
        {2, 0, 130, 0, 128},
        // 1024 objects: a full reversal costs 2048 of the 32768 payload, so 15 steps fit; the
        // longer side gives way first, undo on a tie.
        {1024, 20, 0, 15, 0},
        {1024, 10, 10, 7, 8},
    };
    for (const Case& c : cases) {
        const AnnotationDocument document = toggling_document(c.objects, c.undo, c.redo);
        auto kept = keep_history_for_pin(document, false);
        ASSERT_TRUE(kept) << outcome(kept.error());
        EXPECT_EQ(kept->undo_stack.size(), c.kept_undo) << c.undo << "/" << c.redo;
        EXPECT_EQ(kept->redo_stack.size(), c.kept_redo) << c.undo << "/" << c.redo;
        // The kept steps are the newest undo steps and the redo steps next in line.
        if (c.kept_undo > 0) {
            EXPECT_TRUE(history_command_equals(kept->undo_stack.back(), document.undo_stack.back()));
        }
        // back() on an empty vector is undefined, so cases that keep nothing on a side skip the
        // check.
        if (c.kept_redo > 0) {
            EXPECT_TRUE(history_command_equals(kept->redo_stack.back(), document.redo_stack.back()));
        }
    }
    // A capture-backed history is never trimmed: the whole of it passes or the snapshot fails.
    auto whole = keep_history_for_pin(toggling_document(1024, 20, 0), true);
    // The same 20 steps were cut to 15 above with the flag false; with it true the overrun is an
    // error.
    ASSERT_FALSE(whole);
    EXPECT_EQ(outcome(whole.error()), "budget:文档历史载荷引用超过上限");
}

TEST(DocumentSnapshot, RefusesUnfinishedEditorsLongClipsAndStrayAreas) {
    AnnotationDocument document;
    document_insert_object(document, rectangle(0));
    // The unchanged editor must pass first, or a refusal below could come from the fixture and not
    // from the one change a case makes to its own copy.
    const AnnotationEditor calm = calm_editor(document);
    ASSERT_TRUE(snapshot_capture_document(calm, 100, 50));

    const char* draft = "截图贴图工作区快照需要完成内容草稿";
    const char* clip = "当前持久化格式尚不支持长图剪辑，请先导出图片";
    const auto changed = [&](auto change) {
        AnnotationEditor editor = calm;
        change(editor);
        return editor;
    };
    HistoryCommand deep{LongClipCommand{std::nullopt, LongClip{}}};
    // Each round copies the command into a new batch before assigning it back, so the clip ends up
    // under three batches. Its case puts it on the redo stack only, where a check of the current
    // clip or of top-level commands would miss it.
    for (int i = 0; i < 3; ++i) deep = HistoryCommand{BatchCommand{{deep}}};
    struct Case {
        const char* name;
        AnnotationEditor editor;
        const char* want;
    };
    const Case cases[] = {
        {"canvas not at the origin", changed([](AnnotationEditor& e) { e.canvas.x = 1; }), draft},
        {"canvas of another size", changed([](AnnotationEditor& e) { e.canvas.width = 99; }), draft},
        {"half-drawn arrow", changed([](AnnotationEditor& e) { e.gesture = DrawGesture{rectangle(0)}; }), draft},
        {"text edit open", changed([](AnnotationEditor& e) { e.text_edit = TextEdit{}; }), draft},
        {"lasso outline pending", changed([](AnnotationEditor& e) { e.lasso_result = LassoMask{}; }), draft},
        {"watermark input active", changed([](AnnotationEditor& e) { e.watermark.input_text = "水印"; }), draft},
        {"long clip", changed([](AnnotationEditor& e) { e.document.long_clip = LongClip{}; }), clip},
        {"long-clip step three batches deep", changed([&](AnnotationEditor& e) { e.document.redo_stack.push_back(deep); }), clip},
        {"capture area past the canvas", changed([](AnnotationEditor& e) { e.area = EditorRect{-1, 0, 50, 50}; }),
         "截图贴图文档选区超出内容画布"},
    };
    for (const Case& c : cases) {
        auto result = snapshot_capture_document(c.editor, 100, 50);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message().zh, c.want) << c.name;
    }
}

TEST(DocumentSnapshot, BuildsTheStoredDocument) {
    AnnotationDocument document;
    const ObjectId first = document_insert_object(document, rectangle(0));
    document_insert_object(document, rectangle(20));
    document_replace_object(document, first, rectangle(5));
    // Two inserts and a replace make three undo steps. Undoing the replace moves it to redo, so
    // the record must hold two undo steps, one redo step and the first object as rectangle(0)
    // again.
    document_undo(document);
    LassoMask mask;
    mask.points = std::make_shared<std::vector<Point>>(std::vector<Point>{{0, 0}, {40, 0}, {40, 40}});
    document.crop_mask = mask;

    AnnotationEditor editor = calm_editor(document);
    editor.area = EditorRect{10, 5, 60, 30};
    auto record = snapshot_capture_document(editor, 100, 50);
    ASSERT_TRUE(record) << outcome(record.error());
    EXPECT_EQ(record->version, 1u);
    EXPECT_EQ(record->crop, (std::array<std::uint32_t, 4>{10, 5, 60, 30}));
    EXPECT_EQ(record->mask, (pin::WirePolygon{{0, 0}, {40, 0}, {40, 40}}));
    ASSERT_EQ(record->objects.size(), 2u);
    EXPECT_EQ(record->objects[0].tool, "rectangle");
    EXPECT_EQ(record->objects[0].points, (std::vector<std::array<float, 2>>{{0, 0}, {10, 10}}));
    ASSERT_TRUE(record->history);
    EXPECT_EQ(record->history->ids, (std::vector<std::uint64_t>{1, 2}));
    // next_id is the last id given out, not one past it: the two inserts used ids 1 and 2.
    EXPECT_EQ(record->history->next_id, 2u);
    EXPECT_EQ(record->history->undo.size(), 2u);
    EXPECT_EQ(record->history->redo.size(), 1u);
    EXPECT_FALSE(record->capture_source);

    // The stored text reads back as the same record.
    pin::Writer writer;
    core::json::write_value(writer, *record);
    auto read = core::json::read_document<pin::WireRasterDocument>(writer.text(), core::json::InputKind::text,
                                                              core::json::read_value<pin::WireRasterDocument>);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *record);

    // Rich text kept only by an undone clear still makes the document version 2.
    AnnotationDocument cleared;
    DocumentEntry rich{std::nullopt, rectangle(0), {}, 1};
    rich.object.rich = std::make_shared<const RichText>();
    cleared.id_clock = 1;
    cleared.undo_stack.push_back({ClearCommand{{rich}}});
    auto versioned = snapshot_capture_document(calm_editor(cleared), 100, 50);
    ASSERT_TRUE(versioned) << outcome(versioned.error());
    EXPECT_EQ(versioned->version, 2u);
}

// One insert step per object; the first object carries `bytes` of text.
AnnotationDocument with_text(std::size_t bytes, std::size_t objects = 1) {
    AnnotationDocument document;
    AnnotationObject noted = rectangle(0);
    noted.text = std::string(bytes, 'x');
    document_insert_object(document, noted);
    for (std::size_t i = 1; i < objects; ++i) document_insert_object(document, rectangle(1));
    return document;
}

std::size_t stored_size(const pin::WireRasterDocument& record) {
    pin::Writer writer;
    core::json::write_value(writer, record);
    return writer.text().size();
}

TEST(DocumentSnapshot, CaptureBackedSnapshotStopsAt480KiB) {
    const auto snapshot_with_text = [](std::size_t bytes) {
        const AnnotationDocument document = with_text(bytes);
        return snapshot_capture_document_with_source(calm_editor(document), 100, 50, pin::CaptureSourceMetadata{});
    };
    auto small = snapshot_with_text(0);
    ASSERT_TRUE(small) << outcome(small.error());
    // The text appears twice: in the object and in its insert step.
    const std::size_t room = (kCaptureBackedDocumentLimit - stored_size(*small)) / 2;
    // Each byte of text adds two to the stored size, so sizes move in twos. The even limit can be
    // hit exactly only if the fixed part is even too, which a renamed field or a new default could
    // change.
    const std::size_t odd = (kCaptureBackedDocumentLimit - stored_size(*small)) % 2;
    ASSERT_EQ(odd, 0u) << "the fixture's fixed part has an even length";

    auto exact = snapshot_with_text(room);
    ASSERT_TRUE(exact) << outcome(exact.error());
    EXPECT_EQ(stored_size(*exact), 491'520u);
    auto over = snapshot_with_text(room + 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().zh, "截图完整文档和两栈超过480 KiB；原截图已保留");

    // Without a capture source the oldest steps give way instead, until the text fits.
    const AnnotationDocument trimmed_source = with_text(room + 1, 2);
    // Of the two insert steps the older one holds the second copy of the text. Dropping it leaves
    // the text stored once, which fits, so one step remains.
    auto trimmed = snapshot_capture_document(calm_editor(trimmed_source), 100, 50);
    ASSERT_TRUE(trimmed) << outcome(trimmed.error());
    EXPECT_EQ(trimmed->history->undo.size(), 1u);
    EXPECT_LE(stored_size(*trimmed), 491'520u);
}

TEST(DocumentSnapshot, StoredBudgetDropsTheFewestOldSteps) {
    // Steps of uneven sizes on both sides (points, so that the JSON limit binds before the stored
    // object budget); some carry rich text, so versions change as they go.
    pin::WireRasterDocument document;
    document.width = 100;
    document.height = 50;
    document.history = pin::WireHistory{};
    for (std::size_t i = 0; i < 40; ++i) {
        pin::WireHistoryObject kept;
        kept.id = i + 1;
        kept.annotation.tool = "pen";
        // 7919 leaves 119 when divided by 1300, so step 1 has 319 points and step 2 has 438; no
        // count repeats within the 40 steps.
        for (std::size_t k = 0; k < 200 + (i * 7919) % 1300; ++k) {
            kept.annotation.points.push_back({static_cast<float>(k) * 1.25F, 1000.0F / static_cast<float>(k + 3)});
        }
        if (i % 9 == 0) kept.annotation.rich = pin::WireRichText{};
        auto& side = i % 3 == 0 ? document.history->redo : document.history->undo;
        side.push_back({pin::WireInsertCommand{i, kept}});
    }
    document.version = wire_raster_document_version(document);

    // A document that already fits would be left whole by both routes below and prove nothing.
    ASSERT_GT(stored_size(document), kCaptureBackedDocumentLimit);

    // The plain rule: drop one step at a time until the written text fits.
    pin::WireRasterDocument expected = document;
    while (stored_size(expected) > kCaptureBackedDocumentLimit) ASSERT_TRUE(trim_wire_history_step(expected));

    // The function edits the document in place and must stop at the same step as the slow loop,
    // which writes the whole document again after each drop.
    ASSERT_TRUE(fit_pin_document_budget(document));
    EXPECT_EQ(document.history->undo.size(), expected.history->undo.size());
    EXPECT_EQ(document.history->redo.size(), expected.history->redo.size());
    EXPECT_TRUE(document == expected);
    EXPECT_FALSE(document.history->undo.empty() || document.history->redo.empty()) << "steps are left on both sides";
}

TEST(DocumentSnapshot, ProbeRefusesBatchesWithoutNetEffect) {
    AnnotationDocument working;
    working.entries.push_back({std::nullopt, rectangle(0), {}, 1});
    working.id_clock = 1;
    LassoMask mask;
    mask.points = std::make_shared<std::vector<Point>>(std::vector<Point>{{0, 0}, {9, 0}, {9, 9}});
    const HistoryCommand there{ReplaceCommand{rectangle(0), rectangle(5), 0}};
    const HistoryCommand back{ReplaceCommand{rectangle(5), rectangle(0), 0}};
    const HistoryCommand masked{CropMaskCommand{std::nullopt, mask}};

    struct Case {
        const char* name;
        HistoryCommand command;
        Direction direction;
        std::string want;
    };
    // There and back returns the object to rectangle(0) and is refused, but the added mask goes
    // from none to a value, so that batch changes something and passes. Run backward, `there`
    // expects rectangle(5) while the document holds rectangle(0), so the step does not connect.
    const Case cases[] = {
        {"move there", there, Direction::forward, ""},
        {"move there and back", {BatchCommand{{there, back}}}, Direction::forward, "矢量文字原始历史包含净零批次"},
        {"there and back with a mask", {BatchCommand{{there, back, masked}}}, Direction::forward, ""},
        {"undoing a move that is not there", there, Direction::backward, "文档历史命令与当前对象或遮罩不连续"},
    };
    for (const Case& c : cases) {
        AnnotationDocument copy = working;
        std::uint64_t nodes = 0;
        auto result = probe_batch_net_effect(copy, c.command, c.direction, 1, 0, nodes, 0);
        EXPECT_EQ(result ? "" : result.error().message().zh, c.want) << c.name;
    }

    // The walk stops at its node limit.
    AnnotationDocument copy = working;
    // The caller's count is carried into the walk. The same command passed above from zero, so
    // starting at 8192 leaves the node limit as the only cause of the refusal.
    std::uint64_t nodes = 8192;
    auto result = probe_batch_net_effect(copy, there, Direction::forward, 1, 0, nodes, 0);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "矢量文字批次探针节点或深度超出上限");
}

}  // namespace
}  // namespace brivanta::pin
