/*
 * Follows stored raster documents back into live annotation documents with history. Live objects
 * and steps are converted to wire form, restored and compared, and damaged copies must fail with a
 * given message. Other tests call the parts of a restore directly: single commands, which share a
 * budget passed by reference, and the budget's own counters. The last group covers
 * rebuild_giving_way, which drops history steps when there are too many to rebuild.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotation/document_fixtures.hpp"
#include "annotation/history.hpp"
#include "annotation/history_rebuild.hpp"
#include "pin/document_wire.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/wire_read.hpp"

namespace brivanta::pin {
namespace {

using annotation::testing::rectangle;

// Accepts any font name, so none of the refusals below can come from a missing font.
const FontNameResolver kAnyFont = [](std::string_view) { return annotation::FontFamily{}; };

// Success is the empty string, which lets a case table list accepted commands beside refused ones.
std::string error_text(const auto& result) { return result ? "" : result.error().message().zh; }

WireObject stored_rectangle(float x, std::optional<std::uint64_t> group = std::nullopt) {
    WireObject object = wire_object_from_annotation(rectangle(x), std::nullopt, {});
    object.group = group;
    return object;
}

TEST(RasterDocumentRestore, AWrittenHistoryComesBackAsItWas) {
    annotation::AnnotationDocument live;
    for (const float x : {0.0f, 20.0f, 40.0f}) annotation::document_insert_object(live, rectangle(x));
    // Takes back the third insert: two objects stay in the content and one step waits in redo, so
    // both stacks are tested.
    ASSERT_TRUE(annotation::document_undo(live));
    const auto state = annotation::testing::history_state_of(live);

    WireRasterDocument stored;
    stored.width = 100;
    stored.height = 100;
    for (const auto& entry : live.entries) stored.objects.push_back(document_entry_to_wire_object(entry));
    // value() throws if the history cannot be converted, which ends the test before the restore.
    stored.history = history_state_to_wire(state).value();

    auto restored = restore_pin_raster_document(stored, kAnyFont);
    ASSERT_TRUE(restored) << error_text(restored);
    ASSERT_EQ(restored->entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(annotation::document_entry_equals(restored->entries[i], live.entries[i]));
    EXPECT_EQ(restored->undo_stack.size(), live.undo_stack.size());
    EXPECT_EQ(restored->redo_stack.size(), 1u);
    // The clock must survive even though the object with the highest id is now undone; a lower
    // clock could hand that id out again while redo still holds it.
    EXPECT_EQ(restored->id_clock, live.id_clock);
    EXPECT_TRUE(check_restorable_raster_document(stored));

    auto miscounted = stored;
    // Leaves one id for two objects, so ids and content can no longer be paired.
    miscounted.history->ids.pop_back();
    EXPECT_EQ(error_text(restore_pin_raster_document(miscounted, kAnyFont)), "贴图历史版本、对象身份或步骤数量无效");
    auto misversioned = stored;
    misversioned.history->version = 2;  // no nested payload anywhere
    EXPECT_EQ(error_text(restore_pin_raster_document(misversioned, kAnyFont)), "贴图历史版本与嵌套载荷不匹配");
}

TEST(RasterDocumentRestore, TheStoredTextIsRefusedOneByteBeyond512KiB) {
    WireRasterDocument stored;
    stored.width = 100;
    stored.height = 100;
    stored.objects = {stored_rectangle(0)};
    // Plain ASCII letters in the object's text: each adds one byte to the JSON.
    const auto with_text_of = [&](std::size_t bytes) {
        auto padded = stored;
        padded.objects[0].text = std::string(bytes, 'x');
        return padded;
    };
    Writer writer;
    // Measures everything except the text: the size with one letter, less that letter. Text of the
    // limit minus base then lands exactly on the limit.
    core::json::write_value(writer, with_text_of(1));
    const std::size_t base = writer.text().size() - 1;
    const auto at_limit = with_text_of(kMaxRestoredDocumentBytes - base);
    Writer check;
    core::json::write_value(check, at_limit);
    // Guards the arithmetic above. If the padding stopped adding one byte a letter, the checks
    // below would not test the limit.
    ASSERT_EQ(check.text().size(), kMaxRestoredDocumentBytes);
    // At the limit the size passes and the text budget of the objects refuses instead.
    EXPECT_NE(error_text(restore_pin_raster_document(at_limit, kAnyFont)), "贴图恢复文档超过字节容量");
    EXPECT_FALSE(error_text(restore_pin_raster_document(at_limit, kAnyFont)).empty());
    // A single further letter changes which check answers: the size of the whole document now
    // refuses it.
    EXPECT_EQ(error_text(restore_pin_raster_document(with_text_of(kMaxRestoredDocumentBytes - base + 1), kAnyFont)),
              "贴图恢复文档超过字节容量");
}

TEST(RasterDocumentRestore, AFlatDocumentNumbersIdsAndGroupsAfresh) {
    WireRasterDocument stored;
    stored.width = 100;
    stored.height = 100;
    // Without a history there are no stored ids, so objects are numbered 1, 2, 3 in order. Groups
    // are renumbered by first appearance: 40, 40, 9 becomes 1, 1, 2. Both clocks end at the
    // highest number given out.
    stored.objects = {stored_rectangle(0, 40), stored_rectangle(20, 40), stored_rectangle(40, 9)};
    auto restored = restore_pin_raster_document(stored, kAnyFont);
    ASSERT_TRUE(restored) << error_text(restored);
    std::vector<std::pair<annotation::ObjectId, std::optional<annotation::GroupId>>> got;
    for (const auto& entry : restored->entries) got.emplace_back(entry.id, entry.group);
    EXPECT_EQ(got, (decltype(got){{1, 1}, {2, 1}, {3, 2}}));
    EXPECT_EQ(restored->id_clock, 3u);
    EXPECT_EQ(restored->group_clock, 2u);
    EXPECT_TRUE(restored->undo_stack.empty());
}

TEST(RasterDocumentRestore, BatchesNestEightLevelsBelowTheTop) {
    const auto nested = [](int levels) {
        WireCommand command{WireOrderCommand{{1, 2}, {2, 1}}};
        // Each turn wraps the command in one more batch. Starting at depth 0, nested(8) puts the
        // order command at depth 8, which is accepted, and nested(9) puts it one deeper.
        for (int i = 0; i < levels; ++i) command = WireCommand{WireBatchCommand{{command}}};
        return command;
    };
    PinHistoryBudget budget;
    EXPECT_TRUE(restore_history_command(nested(8), budget, 0, kAnyFont));
    // A new budget, so that what the first command used up cannot cause this refusal.
    PinHistoryBudget fresh;
    EXPECT_EQ(error_text(restore_history_command(nested(9), fresh, 0, kAnyFont)), "贴图历史命令过深或过多");
}

TEST(RasterDocumentRestore, StoredCommandsAndMasksAreCheckedAsTheyAreBuilt) {
    struct Case {
        const char* name;
        WireCommand command;
        const char* error;
    };
    const WirePolygon square{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    // The cases include valid commands next to the broken ones. In the last, group 7 also stands
    // among its own ancestors {3, 7}, which would make the path a loop.
    const Case cases[] = {
        {"replace carrying a group", {WireReplaceCommand{0, stored_rectangle(0, 3), stored_rectangle(5)}}, "贴图替换历史混入组字段"},
        {"replace", {WireReplaceCommand{0, stored_rectangle(0), stored_rectangle(5)}}, ""},
        {"mask", {WireCropMaskCommand{std::nullopt, square}}, ""},
        {"mask with a NaN", {WireCropMaskCommand{WirePolygon{{0, 0}, {40, std::nanf("")}, {0, 40}}, std::nullopt}},
         "贴图历史套索坐标无效"},
        {"mask of two points", {WireCropMaskCommand{WirePolygon{{0, 0}, {40, 40}}, std::nullopt}}, "贴图历史套索轮廓无效"},
        {"membership with a repeated ancestor",
         {WireNestedGroupsCommand{{{1, WireGroupMembership{7, {3, 7}}}}, {}}},
         "贴图嵌套组路径包含重复祖先"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A budget for each case keeps the cases independent of their order.
        PinHistoryBudget budget;
        EXPECT_EQ(error_text(restore_history_command(c.command, budget, 0, kAnyFont)), c.error);
    }
}

TEST(RasterDocumentRestore, OneBudgetBoundsEverythingARestoreBuilds) {
    PinHistoryBudget budget;
    // 65,534 and the rectangle's two points reach 65,536, which is allowed. The same object again
    // would make 65,538. The count stays in the budget between calls.
    budget.points = 65'534;
    WireObject two_points = stored_rectangle(0);
    ASSERT_EQ(two_points.points.size(), 2u);
    EXPECT_TRUE(add_object_to_history_budget(budget, two_points));  // exactly 65536
    EXPECT_EQ(error_text(add_object_to_history_budget(budget, two_points)), "贴图历史超过对象、点数、文字或效果区域容量");

    PinHistoryBudget links;
    links.nested_references = 32'767;
    // The same membership fits once and not twice, so links to ancestor groups add up across calls
    // too.
    EXPECT_TRUE(add_membership_to_history_budget(links, {5, {6}}));
    EXPECT_EQ(error_text(add_membership_to_history_budget(links, {5, {6}})), "贴图历史超过对象、点数、文字或效果区域容量");
}

}  // namespace
}  // namespace brivanta::pin

namespace brivanta::pin {
namespace {

// Objects 1 … current are drawn, each by its own insert step; the steps of current + 1 … last
// were undone and wait in redo, the newest undone (the last object) farthest from the content.
annotation::DocumentHistoryState inserts(std::uint64_t current, std::uint64_t last) {
    annotation::DocumentHistoryState state;
    const auto entry = [](std::uint64_t id) {
        annotation::DocumentEntry e;
        e.object = annotation::testing::rectangle(static_cast<float>(id * 12));
        e.id = id;
        return e;
    };
    for (std::uint64_t id = 1; id <= current; ++id) {
        state.entries.push_back(entry(id));
        // Objects are appended, so the one with id n goes in at index n - 1.
        state.undo_stack.push_back({annotation::InsertCommand{entry(id), id - 1}});
    }
    // Runs downwards because the back of the stack is redone first. inserts(2, 4) pushes 4 and
    // then 3, so 3 returns before 4 and each index fits the content at that moment.
    for (std::uint64_t id = last; id > current; --id) {
        state.redo_stack.push_back({annotation::InsertCommand{entry(id), id - 1}});
    }
    // Ids waiting in redo are taken as well, so the clock stands at last and not at current.
    state.id_clock = last;
    return state;
}

std::uint64_t inserted_id(const annotation::HistoryCommand& command) {
    // std::get throws for any other kind of command, so a wrong step cannot pass as an id.
    return std::get<annotation::InsertCommand>(command.kind).entry.id;
}

TEST(RasterDocumentRestore, AHistoryOverTheRebuildBudgetGivesWayFarthestStepsFirst) {
    // 70 undo and 65 redo steps, 7 over the 128 a rebuild takes: five from undo bring it to a tie,
    // the tie takes one more from undo, then redo is the longer.
    ASSERT_FALSE(annotation::rebuild_document_from_history(inserts(70, 135)));
    const auto rebuilt = rebuild_giving_way(inserts(70, 135));
    ASSERT_TRUE(rebuilt) << rebuilt.error().message().zh;
    EXPECT_EQ(rebuilt->entries.size(), 70u) << "the content is never cut";
    ASSERT_EQ(rebuilt->undo_stack.size(), 64u);
    ASSERT_EQ(rebuilt->redo_stack.size(), 64u);
    // The front of a stack is the step farthest from the content. Undo lost the inserts of 1 to 6
    // and now begins at 7; redo lost 135 and now begins at 134.
    EXPECT_EQ(inserted_id(rebuilt->undo_stack.front()), 7u);
    EXPECT_EQ(inserted_id(rebuilt->redo_stack.front()), 134u);
    // Within the budget nothing goes.
    const auto kept = rebuild_giving_way(inserts(70, 128));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->undo_stack.size() + kept->redo_stack.size(), 128u);
}

}  // namespace
}  // namespace brivanta::pin
