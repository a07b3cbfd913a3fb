/*
 * Tests rebuilding a document from its stored entries and undo and redo stacks. A small live
 * document is turned into a DocumentHistoryState, spoiled in one way per case, and handed to
 * rebuild_document_from_history, which must return either an equal document or one particular
 * message. Because the messages are compared exactly, the cases also fix which check answers
 * first. The rule for commands without effect is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/history_rebuild.hpp"
#include "document_fixtures.hpp"

namespace brivanta::annotation {
namespace {

using testing::rectangle;

// Three inserts, a move of the second object, then one step undone: two undo steps and one redo.
AnnotationDocument live_document() {
    // The inserts receive ids 1, 2 and 3. Object 2 moves from 20 to 70 and the undo puts it back
    // at 20, leaving the move on the redo stack.
    AnnotationDocument document;
    for (float x : {0.0F, 20.0F, 40.0F}) document_insert_object(document, rectangle(x));
    document_replace_object(document, 2, rectangle(70));
    document_undo(document);
    return document;
}

// "" for success, else the message with a "budget:" prefix for the history budget error.
std::string outcome(const core::Result<AnnotationDocument>& result) {
    if (result) return "";
    return (is_history_budget_exceeded(result.error()) ? "budget:" : "") + result.error().message().zh;
}

TEST(HistoryRebuild, LiveHistoryRebuildsAsStored) {
    const AnnotationDocument live = live_document();
    auto rebuilt = rebuild_document_from_history(testing::history_state_of(live));
    ASSERT_TRUE(rebuilt) << rebuilt.error().message().zh;
    EXPECT_TRUE(document_content_equals(*rebuilt, live));
    EXPECT_EQ(rebuilt->undo_stack.size(), 3u);
    EXPECT_EQ(rebuilt->redo_stack.size(), 1u);
    // Counters start again at 0 in a rebuilt document, so they cannot be used to compare it with
    // the live one.
    EXPECT_EQ(rebuilt->change_stamp, 0u);
    EXPECT_EQ(rebuilt->revision, 0u);
    // The rebuilt history works: redoing moves the second object again.
    document_redo(*rebuilt);
    EXPECT_TRUE(annotation_equals(rebuilt->entries[1].object, rectangle(70)));
}

TEST(HistoryRebuild, RefusesUnsoundHistories) {
    const AnnotationDocument live = live_document();
    // Each case gets a fresh copy of the state, so changes do not add up. The rebuild runs while
    // the table is being filled; the loop at the end only compares strings.
    const auto with = [&](auto change) {
        DocumentHistoryState state = testing::history_state_of(live);
        change(state);
        return outcome(rebuild_document_from_history(state));
    };
    const auto order = [](std::vector<ObjectId> before, std::vector<ObjectId> after) {
        return HistoryCommand{OrderCommand{std::move(before), std::move(after)}};
    };
    struct Case {
        const char* name;
        std::string got;
        std::string want;
    };
    // The limit covers both stacks together: 3 undo steps and 126 redo steps make 129. Those
    // repeated order commands do not follow on from each other either, yet the budget error is
    // reported, so the count is checked first. In the broken cases a command names rectangle(5),
    // while the document has the third object at 40 and the second at 20.
    const Case cases[] = {
        {"state check first", with([](DocumentHistoryState& s) { s.entries[0].id = 9; }), "文档历史对象ID超出分配时钟"},
        {"128 steps pass",
         with([&](DocumentHistoryState& s) {
             s.undo_stack.clear();
             s.redo_stack.clear();
             // Each pair swaps the first two objects and swaps them back, so all 128 steps connect
             // and end in the stored order 1, 2, 3. No inserts remain on the stack, so a history
             // need not reach back to an empty document.
             for (int i = 0; i < 64; ++i) {
                 s.undo_stack.push_back(order({1, 2, 3}, {2, 1, 3}));
                 s.undo_stack.push_back(order({2, 1, 3}, {1, 2, 3}));
             }
         }),
         ""},
        {"129 steps", with([&](DocumentHistoryState& s) { s.redo_stack.resize(126, order({1, 2, 3}, {3, 2, 1})); }),
         "budget:文档撤销与重做命令超过128条"},
        {"command check", with([](DocumentHistoryState& s) { s.redo_stack.push_back({BatchCommand{}}); }),
         "文档历史包含空批次"},
        {"replace without change",
         with([](DocumentHistoryState& s) { s.redo_stack.push_back({ReplaceCommand{rectangle(0), rectangle(0), 0}}); }),
         "文档历史包含没有变化的命令"},
        {"clear of nothing", with([](DocumentHistoryState& s) { s.undo_stack.push_back({ClearCommand{}}); }),
         "文档历史包含没有变化的命令"},
        {"batch of no-ops",
         with([&](DocumentHistoryState& s) { s.undo_stack.push_back({BatchCommand{{order({1, 2, 3}, {1, 2, 3})}}}); }),
         "文档历史包含没有变化的命令"},
        {"broken undo step",
         with([](DocumentHistoryState& s) { std::get<InsertCommand>(s.undo_stack.back().kind).entry.object = rectangle(5); }),
         "文档历史命令与当前对象或遮罩不连续"},
        {"broken redo step",
         with([](DocumentHistoryState& s) { std::get<ReplaceCommand>(s.redo_stack.back().kind).before = rectangle(5); }),
         "文档历史命令与当前对象或遮罩不连续"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(HistoryRebuild, NoEffectRule) {
    const DocumentEntry entry{std::nullopt, rectangle(0), {}, 1};
    struct Case {
        HistoryCommand command;
        bool no_effect;
    };
    // Commands that hold a before and an after have no effect when the two are equal, which
    // includes a default crop mask command. Inserting or removing an entry has an effect, while
    // clearing does only if there were entries. A batch has no effect only if none of its members
    // has one, so a single real replace is enough to make it count.
    const Case cases[] = {
        {{InsertCommand{entry, 0}}, false},
        {{RemoveCommand{entry, 0}}, false},
        {{ClearCommand{{entry}}}, false},
        {{ClearCommand{}}, true},
        {{CropMaskCommand{}}, true},
        {{LongClipCommand{LongClip{}, std::nullopt}}, false},
        {{GroupsCommand{{{1, 1}}, {{1, 1}}}}, true},
        {{GroupsCommand{{{1, 1}}, {{1, 2}}}}, false},
        {{NestedGroupsCommand{{{1, {1, {2}}}}, {{1, {1, {2}}}}}}, true},
        {{BatchCommand{{HistoryCommand{OrderCommand{{1}, {1}}}, HistoryCommand{ReplaceCommand{rectangle(0), rectangle(1), 0}}}}}, false},
        {{BatchCommand{{HistoryCommand{OrderCommand{{1}, {1}}}, HistoryCommand{ReplaceCommand{rectangle(0), rectangle(0), 0}}}}}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(command_has_no_effect(cases[i].command), cases[i].no_effect) << "case " << i;
    }
}

}  // namespace
}  // namespace brivanta::annotation
