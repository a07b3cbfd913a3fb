/*
 * Checks how the undo history of a text pin is cut down before it is stored. prune_command works
 * on one command, drops what changes nothing and counts what it keeps in a counter that the caller
 * carries from call to call. bounded_text_pin_history applies the limits to a whole document and
 * gives up the oldest step where the pin would otherwise be refused. The stored forms, mixed and
 * plain, are then built from the same kind of documents to show that the cut history reaches them.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/document_fixtures.hpp"
#include "annotation/history_rebuild.hpp"
#include "pin/text_pin/text_history_pruning.hpp"
#include "pin/text_pin/text_pin_document.hpp"
#include "pin/text_pin/vector_text_document.hpp"

namespace brivanta::pin {
namespace {

using annotation::HistoryCommand;

annotation::DocumentEntry rectangle_entry(annotation::ObjectId id, float x) {
    annotation::DocumentEntry e;
    e.object = annotation::testing::rectangle(x);
    e.id = id;
    return e;
}

// The index is the object's place among the document's entries at that moment, so commands meant
// for replay must agree with the steps before them.
HistoryCommand insert(annotation::ObjectId id, float x, std::uint64_t index) {
    return {annotation::InsertCommand{rectangle_entry(id, x), index}};
}
HistoryCommand remove(annotation::ObjectId id, float x, std::uint64_t index) {
    return {annotation::RemoveCommand{rectangle_entry(id, x), index}};
}
HistoryCommand batch(std::vector<HistoryCommand> commands) { return {annotation::BatchCommand{std::move(commands)}}; }
HistoryCommand nested(HistoryCommand command, std::size_t levels) {
    // Each level is a batch with a single member: nested(insert, 8) holds 8 batches and the
    // insert, 9 commands in all.
    for (std::size_t i = 0; i < levels; ++i) command = batch({std::move(command)});
    return command;
}
HistoryCommand equal_replace() {
    // The same object serves as before and after, so the command changes nothing.
    const auto same = annotation::testing::rectangle(4);
    return {annotation::ReplaceCommand{same, same, 0}};
}

// The prefix shows that the error is recognised as an exceeded budget, which the message alone
// wouldn't tell.
std::string outcome(const core::Error& error) {
    return (annotation::is_history_budget_exceeded(error) ? "budget:" : "") + error.message().zh;
}

// How many commands a pruned one still holds, batches and members once each.
std::uint64_t nodes(const HistoryCommand& command) {
    const auto* b = std::get_if<annotation::BatchCommand>(&command.kind);
    if (b == nullptr) return 1;
    // Starts at 1 for the batch itself, the way prune_command counts, so the two numbers can be
    // compared.
    std::uint64_t n = 1;
    for (const auto& member : b->commands) n += nodes(member);
    return n;
}

TEST(TextHistoryPruning, StepsThatChangeNothingGoAndOnlyKeptOnesCount) {
    struct Case {
        const char* name;
        HistoryCommand command;
        std::string result;    // "" kept, "dropped", or the failure
        std::uint64_t counted;
    };
    // In the mixed batch the equal replace and the inner batch vanish; the outer batch and its
    // insert remain and count 2.
    const std::vector<Case> cases = {
        {"an insert", insert(1, 5, 0), "", 1},
        {"an equal replace", equal_replace(), "dropped", 0},
        {"a batch of an equal replace", batch({equal_replace()}), "dropped", 0},
        {"an empty clear deep down", nested({annotation::ClearCommand{}}, 3), "dropped", 0},
        {"a batch keeps its real change only", batch({equal_replace(), insert(1, 5, 0), batch({equal_replace()})}), "", 2},
        {"eight batch levels", nested(insert(1, 5, 0), 8), "", 9},
        {"nine batch levels", nested(insert(1, 5, 0), 9), "budget:文字历史映射嵌套深度超过上限", 0},
    };
    for (const Case& c : cases) {
        std::uint64_t kept = 0;
        auto pruned = prune_command(c.command, 0, kept);
        // There are three outcomes: a failure, a success that holds the pruned command, and a
        // success that holds nothing because the command was dropped.
        const std::string result = !pruned ? outcome(pruned.error()) : *pruned ? "" : "dropped";
        EXPECT_EQ(result, c.result) << c.name;
        // After a failure the counter isn't looked at, so the 0 in the last row only fills the
        // column.
        if (!pruned) continue;
        EXPECT_EQ(kept, c.counted) << c.name;
        if (*pruned) {
            // Counts the returned command as well, so members that weren't counted must really be
            // gone from it.
            EXPECT_EQ(nodes(**pruned), c.counted) << c.name;
        }
    }

    // The 8192nd kept command passes, the 8193rd fails; a dropped one costs nothing at the limit.
    std::uint64_t kept = 8191;
    // Raises the counter to 8192, which the next two calls depend on.
    EXPECT_TRUE(prune_command(insert(1, 5, 0), 0, kept));
    auto dropped = prune_command(equal_replace(), 0, kept);
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(*dropped);
    auto over = prune_command(insert(1, 5, 0), 0, kept);
    ASSERT_FALSE(over);
    EXPECT_EQ(outcome(over.error()), "budget:文字历史映射命令节点超过上限");
}

// Higher than the ids 1 to 4095 that the drawn and rubbed rectangles use, so no id occurs twice.
constexpr annotation::ObjectId kFirstId = 9'999;
constexpr annotation::ObjectId kLastId = 10'000;

// Two rectangles stand on the canvas: the first drawn by `oldest`, the last by the newest step.
annotation::AnnotationDocument after_oldest(HistoryCommand oldest) {
    annotation::AnnotationDocument document;
    // These entries must be what the undo steps lead to, because the test rebuilds the document
    // from its history.
    document.entries = {rectangle_entry(kFirstId, 5), rectangle_entry(kLastId, 30)};
    // The oldest step stands at the front. The newest inserts at index 1, behind the rectangle
    // that the oldest step leaves at index 0.
    document.undo_stack = {std::move(oldest), insert(kLastId, 30, 1)};
    document.id_clock = kLastId;
    return document;
}

// A step that draws a rectangle and rubs it out again, `pairs` times, each under an id of its own,
// and then draws the first rectangle.
HistoryCommand drawn_and_rubbed(std::size_t pairs) {
    // Each pair cancels itself out, yet neither of its commands is empty on its own, so pruning
    // keeps both. With 2 pairs that is 4 commands, the last insert and the batch: 6.
    std::vector<HistoryCommand> members;
    for (annotation::ObjectId id = 1; id <= pairs; ++id) {
        members.push_back(insert(id, 5, 0));
        members.push_back(remove(id, 5, 0));
    }
    members.push_back(insert(kFirstId, 5, 0));
    return batch(std::move(members));
}

TEST(TextHistoryPruning, AStepOverTheMappingLimitsGoesFarthestFirstInsteadOfTheWholePin) {
    struct Case {
        const char* name;
        HistoryCommand oldest;
        std::size_t kept_steps;
    };
    // drawn_and_rubbed is a batch already, so eight levels around it make nine and exceed the
    // depth that eight levels around a plain insert just reach.
    const std::vector<Case> cases = {
        {"a step within the limits", drawn_and_rubbed(2), 2},
        {"a step beside a change that changes nothing", batch({equal_replace(), insert(kFirstId, 5, 0)}), 2},
        // 2 + 2 × 4095 = 8192 commands in the oldest step, 8193 with the newest.
        {"too many commands", drawn_and_rubbed(4095), 1},
        {"eight batch levels", nested(insert(kFirstId, 5, 0), 8), 2},
        {"nested too deep", nested(drawn_and_rubbed(1), 8), 1},
    };
    for (const Case& c : cases) {
        const auto document = after_oldest(c.oldest);
        auto bounded = bounded_text_pin_history(document);
        ASSERT_TRUE(bounded) << c.name << ": " << bounded.error().message().zh;
        ASSERT_EQ(bounded->undo_stack.size(), c.kept_steps) << c.name;
        // The oldest step is a batch in every case and the newest a plain insert, so this proves
        // that the newest one survived.
        EXPECT_TRUE(std::holds_alternative<annotation::InsertCommand>(bounded->undo_stack.back().kind)) << c.name;
        // What is kept must still replay, even when the step that drew the first rectangle is
        // gone.
        EXPECT_TRUE(annotation::rebuild_document_from_history(*bounded)) << c.name;

        // A mixed text pin of the same canvas is stored with what is kept, not refused.
        annotation::AnnotationEditor editor = annotation::new_annotation_editor({0, 0, 700, 300}, std::nullopt);
        editor.document = document;
        auto stored = mixed_text_pin_document(editor, 700, 300);
        ASSERT_TRUE(stored) << c.name << ": " << stored.error().message().zh;
        EXPECT_EQ(stored->mixed_document->history->undo.size(), c.kept_steps) << c.name;
    }
}

annotation::AnnotationObject text_at(float y, std::string text) {
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {18, y}, annotation::AnnotationStyle{});
    annotation::annotation_push_point(object, {680, y + 40});
    object.text = std::move(text);
    return object;
}

// A mixed pin whose vector document alone, with no step left to drop, exceeds 480 KiB says so in
// the vector document's own words, not in those of an image pin's record.
TEST(TextHistoryPruning, AVectorDocumentTooLargeWithoutHistoryIsRefusedInItsOwnWords) {
    annotation::AnnotationEditor editor = annotation::new_annotation_editor({0, 0, 700, 300}, std::nullopt);
    // Nine texts of 60,000 bytes make 540,000, more than 480 KiB, which is 491,520; the text of
    // eight, 480,000 bytes, would still be below it. The undo stack stays empty, so dropping steps
    // can't help.
    for (annotation::ObjectId id = 1; id <= 9; ++id) {
        editor.document.entries.push_back({std::nullopt, text_at(18, std::string(60'000, 'a')), {}, id});
    }
    editor.document.id_clock = 9;
    auto stored = mixed_text_pin_document(editor, 700, 300);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().message().zh, "矢量文字当前文档超过保存容量");
}

TEST(TextHistoryPruning, APlainTextPinDropsAStepThatChangesNothing) {
    annotation::AnnotationDocument document;
    document.entries = {{std::nullopt, text_at(18, "Lumetra 文字贴图"), {}, 1}};
    const auto same = text_at(18, "Lumetra 文字贴图");
    // The first step inserts the text, and the second is a batch whose only replace has equal
    // sides. The batch goes as a whole, which leaves the one step expected below.
    document.undo_stack = {{annotation::InsertCommand{document.entries[0], 0}},
                           batch({{annotation::ReplaceCommand{same, same, 0}}})};
    document.id_clock = 1;
    // Makes sure the document really is a plain text pin before it is stored as one.
    ASSERT_TRUE(is_plain_text_pin_document(document));
    auto stored = plain_text_pin_document_with_history(document, 700, 300);
    ASSERT_TRUE(stored) << stored.error().message().zh;
    ASSERT_TRUE(stored->history);
    EXPECT_EQ(stored->history->undo.size(), 1u);
    // The shortened history must also pass the check for stored documents.
    EXPECT_TRUE(check_stored_text_pin_document(*stored));
}

}  // namespace
}  // namespace brivanta::pin
