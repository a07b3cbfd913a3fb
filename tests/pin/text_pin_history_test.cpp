/*
 * Checks how the undo and redo history of a plain text pin is stored, restored and cut down to
 * size. A live document is turned into a WireTextDocument with a WireTextHistory, written as JSON,
 * read again and restored, and then both documents are stepped side by side. Other cases feed
 * hand-made stored commands to the reader to find its limits on nesting, payload, references and
 * step count. Refusals for exceeding a budget are told apart from refusals of malformed data. When
 * a pin is too large, old steps are given up first.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/document_fixtures.hpp"
#include "annotation/history.hpp"
#include "annotation/history_rebuild.hpp"
#include "core/json/description.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/text_pin/text_pin_document.hpp"
#include "pin/text_pin/text_pin_history.hpp"

namespace brivanta::pin {
namespace {

// Maps each stored font name to family 0, so the histories can be restored without a real font
// lookup.
annotation::FontFamily any_font(std::string_view) { return annotation::FontFamily{0}; }

annotation::AnnotationObject text_at(float y, std::string text) {
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {18, y}, annotation::AnnotationStyle{});
    annotation::annotation_push_point(object, {680, y + 40});
    object.text = std::move(text);
    return object;
}

// Goes through the real conversion, so the hand-made commands below hold objects in the form the
// program itself writes.
WireTextObject stored_text(std::string text) {
    auto stored = text_object_from_annotation(text_at(18, std::move(text)));
    EXPECT_TRUE(stored);
    return *stored;
}

// The prefix puts the kind of error and its wording into one string. A case then fails if the
// message is right but the error is not marked as a budget error, or the other way round.
std::string message(const core::Error& error) {
    return (is_text_history_budget_exceeded(error) ? "budget:" : "") + error.message().zh;
}

// Three steps with different shapes (two inserts, one edit of the first text), then one undone:
// undo and redo both have something to carry.
annotation::AnnotationDocument edited_text_pin() {
    annotation::AnnotationDocument document;
    const auto first = annotation::document_insert_object(document, text_at(18, "Lumetra 文字贴图"));
    annotation::document_insert_object(document, text_at(80, "second line"));
    annotation::document_replace_object(document, first, text_at(30, "Lumetra 文字贴图!"));
    annotation::document_insert_object(document, text_at(140, "third"));
    // Leaves three undo steps, two inserts and the replace, and one redo step, the insert of
    // "third". The canvas holds the objects with ids 1 and 2.
    annotation::document_undo(document);
    return document;
}

// Joins id and text in drawing order, such as "2:second line", so one comparison covers ids, order
// and text. Positions and styles are not part of it.
std::vector<std::string> texts_of(const annotation::AnnotationDocument& document) {
    std::vector<std::string> texts;
    for (const auto& entry : document.entries) texts.push_back(std::to_string(entry.id) + ":" + entry.object.text);
    return texts;
}

TEST(TextPinHistory, AStoredPinComesBackWithItsStepsIdsAndClocks) {
    auto live = edited_text_pin();
    auto stored = plain_text_pin_document_with_history(live, 700, 300);
    ASSERT_TRUE(stored) << stored.error().message().zh;
    ASSERT_TRUE(stored->history);
    EXPECT_EQ(stored->history->undo.size(), 3u);
    EXPECT_EQ(stored->history->redo.size(), 1u);
    EXPECT_EQ(stored->history->ids, (std::vector<std::uint64_t>{1, 2}));
    // The clock stands at 3 although only ids 1 and 2 are on the canvas, because the undone insert
    // had already taken 3. Storing 2 would let a later insert use an id that a redo step still
    // holds.
    EXPECT_EQ(stored->history->next_id, 3u);
    // Version 1 is enough as long as no step holds nested groups.
    EXPECT_EQ(stored->history->version, 1u);

    // Through the stored text, as a workspace keeps it.
    const std::string json = core::json::write_text(*stored);
    auto read = core::json::read_document<WireTextDocument>(json, core::json::InputKind::bytes,
                                                            core::json::read_value<WireTextDocument>);
    ASSERT_TRUE(read);
    ASSERT_TRUE(check_stored_text_pin_document(*read));
    auto restored = restore_text_pin_document(*read, any_font);
    ASSERT_TRUE(restored) << restored.error().message().zh;
    EXPECT_EQ(texts_of(*restored), texts_of(live));
    EXPECT_EQ(restored->id_clock, live.id_clock);

    // Every state undo and redo reach is the one the live document reaches.
    for (int step = 0; step < 3; ++step) {
        // Three undos use up the stored undo stack, so the last comparison is between two empty
        // canvases.
        ASSERT_TRUE(annotation::document_undo(*restored));
        ASSERT_TRUE(annotation::document_undo(live));
        EXPECT_EQ(texts_of(*restored), texts_of(live)) << "undo " << step;
    }
    // One redo more than the undos above: the fourth replays the insert of "third", which was
    // already undone when the pin was stored.
    for (int step = 0; step < 4; ++step) {
        annotation::document_redo(*restored);
        annotation::document_redo(live);
        EXPECT_EQ(texts_of(*restored), texts_of(live)) << "redo " << step;
    }
    EXPECT_EQ(texts_of(*restored), (std::vector<std::string>{"1:Lumetra 文字贴图!", "2:second line", "3:third"}));
}

TEST(TextPinHistory, AnythingButTextInAnyStepMakesTheCanvasMixed) {
    auto text_only = edited_text_pin();
    EXPECT_TRUE(is_plain_text_pin_document(text_only));

    auto drawn_then_undone = edited_text_pin();
    // The undo removes the rectangle from the canvas again, so the entries alone look like plain
    // text. The answer has to come from the steps as well.
    annotation::document_insert_object(drawn_then_undone, annotation::testing::rectangle(5));
    ASSERT_TRUE(annotation::document_undo(drawn_then_undone));
    EXPECT_FALSE(is_plain_text_pin_document(drawn_then_undone)) << "the rectangle's insert is still a redo step";

    EXPECT_FALSE(is_plain_text_pin_document(annotation::AnnotationDocument{})) << "nothing to keep";

    // The stored form refuses what a plain pin cannot hold even when asked directly.
    TextHistoryCounters counters;
    const annotation::HistoryCommand mask{annotation::CropMaskCommand{}};
    auto refused = text_command_from_history_command(mask, counters, 0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "纯文字历史不能包含裁剪遮罩");
}

// A command wrapped in `levels` batches.
WireTextCommand nested_in(std::size_t levels, WireTextCommand inner) {
    // Each round wraps the result of the last one, so `inner` ends up at the bottom. With 0 levels
    // the command comes back as it is.
    for (std::size_t i = 0; i < levels; ++i) inner = WireTextCommand{WireTextBatchCommand{{std::move(inner)}}};
    return inner;
}

// Converts single stored commands and expects an empty string for those accepted. Commands that
// would change nothing, such as an equal replace or an empty batch, are refused as malformed,
// while too much depth or payload is a budget error. The edges are 8 batch levels and 64 objects
// in one command.
TEST(TextPinHistory, StoredStepsAreReadWithinTheirBudgets) {
    const WireTextHistoryObject kept{7, std::nullopt, {}, stored_text("kept")};
    const WireTextCommand insert{WireTextInsertCommand{0, kept}};
    struct Case {
        const char* name;
        WireTextCommand command;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"an insert", insert, ""},
        {"eight batch levels", nested_in(8, insert), ""},
        {"nine batch levels", nested_in(9, insert), "budget:文字历史节点或嵌套深度超过容量"},
        {"an equal replace", WireTextCommand{WireTextReplaceCommand{0, stored_text("a"), stored_text("a")}}, "纯文字原始历史包含等值替换"},
        {"an empty clear", WireTextCommand{WireTextClearCommand{}}, "纯文字原始历史包含空清空命令"},
        {"a clear of 64", WireTextCommand{WireTextClearCommand{std::vector(64, kept)}}, ""},
        {"a clear of 65", WireTextCommand{WireTextClearCommand{std::vector(65, kept)}}, "budget:文字历史对象载荷超过64项"},
        {"an empty batch", WireTextCommand{WireTextBatchCommand{}}, "纯文字原始历史包含空批次"},
        {"equal groups", WireTextCommand{WireGroupsCommand{{{7, 1}}, {{7, 1}}}}, "纯文字原始历史包含等值分组"},
        {"equal order", WireTextCommand{WireOrderCommand{{1, 2}, {1, 2}}}, "纯文字原始历史包含等值层序"},
        {"an order of 65", WireTextCommand{WireOrderCommand{std::vector<std::uint64_t>(65, 1), {}}}, "budget:文字历史对象载荷超过64项"},
    };
    for (const Case& c : cases) {
        // The counters add up over all commands they are passed to, so each case starts with its
        // own set.
        TextHistoryCounters counters;
        auto live = history_command_from_text_command(c.command, counters, any_font, 0);
        EXPECT_EQ(live ? "" : message(live.error()), c.refusal) << c.name;
    }

    // 4096 object references are taken, the 4097th is not.
    TextHistoryCounters counters;
    // The insert refers to one object: the first call brings the count from 4095 to 4096 and is
    // accepted, the second would make it 4097. The same counters have to be used for both calls.
    counters.references = 4095;
    EXPECT_TRUE(history_command_from_text_command(insert, counters, any_font, 0));
    auto over = history_command_from_text_command(insert, counters, any_font, 0);
    ASSERT_FALSE(over);
    EXPECT_EQ(message(over.error()), "budget:文字历史引用或正文超过容量");
}

// The document has a single object, so a matching history has exactly one current id and one group
// slot.
WireTextDocument one_line_with(WireTextHistory history) {
    WireTextDocument document;
    document.width = 700;
    document.height = 90;
    document.objects = {stored_text("line")};
    document.history = std::move(history);
    return document;
}

TEST(TextPinHistory, AStoredHistoryMustMatchItsObjectsVersionAndStepLimit) {
    // The two sides differ on purpose, because an order step with equal sides would be refused
    // before the step limit is reached.
    const WireTextCommand order{WireOrderCommand{{1}, {2}}};
    // Nested group data and history version 2 require each other: this step under version 1 is
    // refused, and so is version 2 without such a step.
    const WireTextCommand nested{WireNestedGroupsCommand{{{1, WireGroupMembership{}}}, {{1, WireGroupMembership{4, {5}}}}}};
    // Fits the one-line document as it stands, so each case is refused only for the change it
    // makes.
    WireTextHistory sound;
    sound.ids = {1};
    sound.groups = {std::nullopt};
    struct Case {
        const char* name;
        WireTextHistory history;
        std::string refusal;
    };
    auto with = [&](auto change) {
        WireTextHistory history = sound;
        change(history);
        return history;
    };
    const std::vector<Case> cases = {
        {"ids one short", with([](auto& h) { h.ids.clear(); }), "纯文字历史版本或当前身份数组无效"},
        {"groups one short", with([](auto& h) { h.groups.clear(); }), "纯文字历史版本或当前身份数组无效"},
        {"nested groups in version 1", with([&](auto& h) { h.undo = {nested}; }), "纯文字历史版本与嵌套载荷不匹配"},
        {"version 2 without nested groups", with([](auto& h) { h.version = 2; }), "纯文字历史版本与嵌套载荷不匹配"},
        {"100 and 28 steps", with([&](auto& h) {
             // The limit is on both stacks together: 100 + 28 = 128 steps are accepted, and one
             // more redo step makes 129 and is refused as a budget error.
             h.undo.assign(100, order);
             h.redo.assign(28, order);
         }),
         ""},
        {"100 and 29 steps", with([&](auto& h) {
             h.undo.assign(100, order);
             h.redo.assign(29, order);
         }),
         "budget:纯文字历史超过128步"},
    };
    for (const Case& c : cases) {
        auto state = document_from_text_history(one_line_with(c.history), any_font);
        EXPECT_EQ(state ? "" : message(state.error()), c.refusal) << c.name;
    }
}

TEST(TextPinHistory, DroppingAStepTakesTheFarthestOfTheLongerStack) {
    struct Case {
        std::size_t undo, redo;
        std::size_t undo_after, redo_after;
    };
    // With 3 undo and 5 redo steps the redo stack is shortened; at 5 and 5 the tie goes against
    // undo. An empty stack is left alone and the other one gives up a step.
    for (const Case& c : {Case{3, 5, 3, 4}, Case{5, 5, 4, 5}, Case{0, 2, 0, 1}, Case{2, 0, 1, 0}}) {
        WireTextHistory history;
        // Numbered steps show which end of a stack went.
        for (std::uint64_t i = 0; i < c.undo; ++i) history.undo.push_back({WireOrderCommand{{i}, {i + 100}}});
        for (std::uint64_t i = 0; i < c.redo; ++i) history.redo.push_back({WireOrderCommand{{i}, {i + 100}}});
        ASSERT_TRUE(drop_oldest_text_history_step(history));
        EXPECT_EQ(history.undo.size(), c.undo_after);
        EXPECT_EQ(history.redo.size(), c.redo_after);
        const auto& shortened = c.undo_after < c.undo ? history.undo : history.redo;
        if (!shortened.empty()) {
            // Step 0 sat at the front. Finding step 1 there shows that the front was removed, the
            // step farthest from the current state, and not the one the next undo or redo would
            // take.
            EXPECT_EQ(std::get<WireOrderCommand>(shortened.front().kind).before.front(), 1u);
        }
    }
    WireTextHistory empty;
    // There is nothing to drop, and false tells a caller that shrinks in a loop to stop.
    EXPECT_FALSE(drop_oldest_text_history_step(empty));

    // Dropping the last step with nested data sets the version back to 1.
    WireTextHistory nested;
    nested.undo = {{WireNestedGroupsCommand{{{1, WireGroupMembership{}}}, {{1, WireGroupMembership{4, {5}}}}}}};
    nested.version = 2;
    ASSERT_TRUE(drop_oldest_text_history_step(nested));
    EXPECT_EQ(nested.version, 1u);
}

// The budget is 240 * 1024 = 245,760 bytes of JSON. The live document has 3 inserts and 12
// replaces, and each replace holds a before and an after text of 20,000 bytes, so the whole
// history is far too large.
TEST(TextPinHistory, ALargePinLosesItsOldestStepsBeforeItIsRefused) {
    // Each edit keeps 20 KiB of text in its step; the current text is 60 KiB.
    const auto line = [](std::size_t slot, char fill) {
        return text_at(18 + 50.0F * static_cast<float>(slot), std::string(20'000, fill));
    };
    annotation::AnnotationDocument document;
    std::vector<annotation::ObjectId> ids;
    for (std::size_t i = 0; i < 3; ++i) ids.push_back(annotation::document_insert_object(document, line(i, static_cast<char>('a' + i))));
    for (std::size_t round = 0; round < 4; ++round) {
        // The letters move on with each round, so slot 0 goes from a to d, e, f and g. No replace
        // has equal sides, which the stored history would refuse.
        for (std::size_t i = 0; i < 3; ++i)
            annotation::document_replace_object(document, ids[i], line(i, static_cast<char>('d' + round + i)));
    }
    auto stored = plain_text_pin_document_with_history(document, 700, 300);
    ASSERT_TRUE(stored) << stored.error().message().zh;
    const std::size_t length = core::json::write_text(*stored).size();
    EXPECT_LE(length, 245'760u);
    ASSERT_TRUE(stored->history);
    const std::size_t kept = stored->history->undo.size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, document.undo_stack.size());
    // The newest steps stay: the last one kept is the live document's last one.
    const auto& last = std::get<WireTextReplaceCommand>(stored->history->undo.back().kind);
    // The last edit is round 3 on slot 2, so its text is filled with 'd' + 5, the letter i.
    EXPECT_EQ(last.after.text, std::string(20'000, 'd' + 3 + 2));
    auto restored = restore_text_pin_document(*stored, any_font);
    ASSERT_TRUE(restored) << restored.error().message().zh;
    // The shortened history must still be a valid one: it restores, and with as many undo steps as
    // were stored.
    EXPECT_EQ(restored->undo_stack.size(), kept);
}

}  // namespace
}  // namespace brivanta::pin
