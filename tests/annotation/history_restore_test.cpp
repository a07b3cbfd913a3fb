/*
 * Tests the checks on a restored annotation history at three levels: a whole document state, a
 * single command, and a command applied to a live document. The helpers build small documents
 * whose ids agree with their clock, and each test then breaks one property at a time. Results are
 * compared as text, so a failure must match in both message and kind. Command checks also take a
 * budget object that carries state from one call to the next, which makes the order of those calls
 * matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/history_restore.hpp"

namespace brivanta::annotation {
namespace {

AnnotationObject rectangle(float x) {
    AnnotationObject object = new_annotation_object(Tool::Rectangle, {x, 0}, {});
    object.points.push_back({x + 10, 10});
    return object;
}

DocumentEntry entry(ObjectId id) {
    DocumentEntry e;
    e.object = rectangle(0);
    e.id = id;
    return e;
}

// "" for success, else the message with a "budget:" prefix for the budget kind.
std::string outcome(const core::Result<void>& result) {
    if (result) return "";
    const std::string prefix = result.error().kind() == core::ErrorKind::budget ? "budget:" : "";
    return prefix + result.error().message().zh;
}

// Ids run from 1 to count and the clock equals the last one, so the result is consistent until a
// test alters it. A count of 0 gives no entries and a clock of 0.
AnnotationDocument with_objects(std::size_t count) {
    AnnotationDocument document;
    for (std::size_t i = 1; i <= count; ++i) document.entries.push_back(entry(i));
    document.id_clock = count;
    return document;
}

TEST(HistoryRestore, StateLimits) {
    EXPECT_EQ(outcome(check_document_state(with_objects(1024))), "");
    EXPECT_EQ(outcome(check_document_state(with_objects(1025))), "budget:文档历史对象数量超过1024");

    auto ids = with_objects(2);
    EXPECT_EQ(outcome(check_document_state(ids)), "");
    // The clock is 2, so id 3 was never handed out. Id 0 gets the same message, and id 1 repeats
    // the first entry.
    ids.entries[1].id = 3;
    EXPECT_EQ(outcome(check_document_state(ids)), "文档历史对象ID超出分配时钟");
    ids.entries[1].id = 0;
    EXPECT_EQ(outcome(check_document_state(ids)), "文档历史对象ID超出分配时钟");
    ids.entries[1].id = 1;
    EXPECT_EQ(outcome(check_document_state(ids)), "文档历史对象ID重复");

    auto clocks = with_objects(0);
    clocks.id_clock = kMaxClock + 1;
    EXPECT_EQ(outcome(check_document_state(clocks)), "文档历史分配时钟超过恢复上限");

    // Objects + inner links + long-clip cuts + 1 at exactly 32768 pass; one more fails.
    auto total = with_objects(1024);
    // Covers the group numbers 1 to 16 used below. The sum is 1024 objects + 1024 × 15 inner links
    // + 16383 cuts + 1 = 32768.
    total.group_clock = 16;
    for (auto& e : total.entries) {
        e.group = 1;
        e.nested_groups = GroupPath{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    }
    LongClip clip{{}, 0, 10, 10, 100000, false};
    for (std::uint32_t i = 0; i < 16383; ++i) clip.cuts.push_back({2 * i, 2 * i + 1});
    total.long_clip = clip;
    EXPECT_EQ(document_state_total(total), 32768u);
    EXPECT_EQ(outcome(check_document_state(total)), "");
    // Starts after the last generated cut, which ends at 32765, so the count is what changes the
    // result.
    total.long_clip->cuts.push_back({40000, 40001});
    EXPECT_EQ(outcome(check_document_state(total)), "budget:文档组合内链引用超过上限");
}

TEST(HistoryRestore, CommandChecks) {
    // A new budget for each call keeps the cases independent; ids above 10 are beyond the default
    // clock.
    const auto check = [](const HistoryCommand& command, std::uint64_t id_clock = 10) {
        HistoryBudget budget;
        return outcome(check_history_command(id_clock, 4, command, budget, 0));
    };
    EXPECT_EQ(check({ReplaceCommand{rectangle(0), rectangle(1), 1023}}), "");
    EXPECT_EQ(check({ReplaceCommand{rectangle(0), rectangle(1), 1024}}), "budget:文档历史替换序位超出上限");
    EXPECT_EQ(check({InsertCommand{entry(1), 1024}}), "");
    EXPECT_EQ(check({InsertCommand{entry(11), 0}}), "文档历史对象ID超出分配时钟");
    EXPECT_EQ(check({BatchCommand{}}), "文档历史包含空批次");
    // The two sides list the same objects in different orders, 1, 2 against 2, 1, and that is
    // enough to be refused.
    EXPECT_EQ(check({GroupsCommand{{{1, 1}, {2, 1}}, {{2, 2}, {1, 2}}}}), "文档历史分组对象ID不连续或重复");
    EXPECT_EQ(check({OrderCommand{{1, 2}, {2, 1}}}), "");
    EXPECT_EQ(check({OrderCommand{{1, 2}, {2, 2}}}), "文档历史层序不是同组唯一对象ID");
    EXPECT_EQ(check({OrderCommand{{}, {}}}), "文档历史层序载荷数量无效");

    // The same id inserted twice in one history fails; a remove then an insert of it passes.
    HistoryBudget shared;
    EXPECT_EQ(outcome(check_history_command(10, 0, {InsertCommand{entry(3), 0}}, shared, 0)), "");
    EXPECT_EQ(outcome(check_history_command(10, 0, {InsertCommand{entry(3), 0}}, shared, 0)), "文档历史重复分配对象ID");
    HistoryBudget fresh;
    EXPECT_EQ(outcome(check_history_command(10, 0, {RemoveCommand{entry(3), 0}}, fresh, 0)), "");
    EXPECT_EQ(outcome(check_history_command(10, 0, {InsertCommand{entry(3), 0}}, fresh, 0)), "");

    // Batches nested eight deep pass; nine fail.
    const auto nested = [](int depth) {
        HistoryCommand command{OrderCommand{{1}, {1}}};
        for (int i = 0; i < depth; ++i) command = HistoryCommand{BatchCommand{{command}}};
        return command;
    };
    EXPECT_EQ(check(nested(8)), "");
    EXPECT_EQ(check(nested(9)), "budget:文档历史命令节点或嵌套深度超过上限");
}

TEST(HistoryRestore, ContinuityApply) {
    AnnotationDocument document = with_objects(2);
    const auto mask = [] {
        LassoMask m;
        m.points = std::make_shared<std::vector<Point>>(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}});
        return m;
    };
    // Going forward, the command expects its first mask to be in place, but this document has
    // none. The clear below fails the other way round: undoing it does not fit while the entries
    // are still present.
    EXPECT_EQ(outcome(apply_command_checked(document, {CropMaskCommand{mask(), std::nullopt}}, Direction::forward)),
              "文档历史命令与当前对象或遮罩不连续");
    EXPECT_EQ(outcome(apply_command_checked(document, {ClearCommand{document.entries}}, Direction::backward)),
              "文档历史命令与当前对象或遮罩不连续");

    // A batch whose second member does not fit leaves the document as it was.
    const auto before = document_content_copy(document);
    // The first member turns 1, 2 into 2, 1, so the second no longer finds the order it starts
    // from. The first change must then be taken back as well.
    const HistoryCommand batch{BatchCommand{{HistoryCommand{OrderCommand{{1, 2}, {2, 1}}},
                                             HistoryCommand{OrderCommand{{1, 2}, {2, 1}}}}}};
    EXPECT_EQ(outcome(apply_command_checked(document, batch, Direction::forward)), "文档历史命令与当前对象或遮罩不连续");
    EXPECT_TRUE(document_content_equals(document, before));

    // A fitting command applies.
    EXPECT_EQ(outcome(apply_command_checked(document, {OrderCommand{{1, 2}, {2, 1}}}, Direction::forward)), "");
    EXPECT_EQ(document.entries[0].id, 2u);
    EXPECT_EQ(outcome(apply_command_checked(document, {OrderCommand{{1, 2}, {2, 1}}}, Direction::backward)), "");
    EXPECT_EQ(document.entries[0].id, 1u);
}

}  // namespace
}  // namespace brivanta::annotation
