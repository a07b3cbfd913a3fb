/*
 * Pins down the limits on text pins at two stages. check_plain_text_document judges the stored
 * wire form: version, canvas, object count, total text and whether rich text matches the version.
 * check_text_history_budget judges a live document together with its undo and redo steps, because
 * a state that undo or redo can bring back counts as much as the one now shown.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/history.hpp"
#include "pin/plain_text_document.hpp"
#include "annotation/document_fixtures.hpp"

namespace brivanta::pin {
namespace {

// Fills in a style the check accepts, so that a refusal comes from the one thing a test changes
// afterwards.
pin::WireTextObject text_object(std::string text) {
    pin::WireTextObject object;
    object.text = std::move(text);
    object.style.font_size = 20;
    object.style.opacity = 1;
    object.style.font_name = "Microsoft YaHei UI";
    object.style.alignment = "left";
    return object;
}

pin::WireTextDocument document_with(std::vector<pin::WireTextObject> objects) {
    pin::WireTextDocument document;
    // 8000 × 4000 is 32,000,000 pixels and is still accepted; one more column is refused below.
    document.width = 8000;
    document.height = 4000;
    document.objects = std::move(objects);
    return document;
}

// An empty string means accepted. The refusals below share one message, so each test changes a
// single property of a document that would otherwise pass.
std::string outcome(const pin::WireTextDocument& document) {
    auto result = check_plain_text_document(document);
    return result ? "" : result.error().message().zh;
}

TEST(PlainTextDocument, ChecksVersionCanvasObjectsAndText) {
    EXPECT_EQ(outcome(document_with({text_object("hello")})), "");
    auto wide = document_with({text_object("a")});
    wide.width = 8001;  // 32,004,000 pixels
    EXPECT_EQ(outcome(wide), "纯文字贴图来源版本、尺寸或内容超过限制");
    EXPECT_EQ(outcome(document_with({})), "纯文字贴图来源版本、尺寸或内容超过限制");  // empty needs a history
    auto rich = document_with({text_object("ab")});
    rich.objects[0].rich = pin::WireRichText{};
    EXPECT_EQ(outcome(rich), "纯文字贴图来源版本、尺寸或内容超过限制");  // rich text needs version 3
    rich.version = 3;
    EXPECT_EQ(outcome(rich), "");
    // Rich text kept only by a history step, however deep in batches, asks for version 3 too.
    pin::WireTextHistoryObject kept{1, std::nullopt, {}, text_object("c")};
    // The visible text object stays plain; the rich text sits in the history alone.
    kept.annotation.rich = pin::WireRichText{};
    // The rich object is placed in a clear step, in an insert inside a batch, and in the second
    // object of a replace step. A check that looks just at top-level inserts would miss all three.
    const pin::WireTextCommand steps[] = {
        {pin::WireTextClearCommand{{kept}}},
        {pin::WireTextBatchCommand{{{pin::WireTextInsertCommand{0, kept}}}}},
        {pin::WireTextReplaceCommand{0, text_object("c"), kept.annotation}},
    };
    // Each step is tried twice, with the version as the only difference between refusal and
    // acceptance.
    for (const pin::WireTextCommand& step : steps) {
        auto history_rich = document_with({text_object("ab")});
        history_rich.history = pin::WireTextHistory{};
        history_rich.history->undo.push_back(step);
        EXPECT_EQ(outcome(history_rich), "纯文字贴图来源版本、尺寸或内容超过限制");
        history_rich.version = 3;
        EXPECT_EQ(outcome(history_rich), "");
    }
    // One object over the limit of 64, with just 65 bytes of text, so the count is what refuses
    // it.
    EXPECT_EQ(outcome(document_with(std::vector<pin::WireTextObject>(65, text_object("a")))),
              "纯文字贴图来源版本、尺寸或内容超过限制");
    // The text limit applies to the sum over the objects: 40,000 + 25,536 = 65,536 bytes passes,
    // and one byte more does not.
    EXPECT_EQ(outcome(document_with({text_object(std::string(40000, 'a')), text_object(std::string(25536, 'b'))})), "");
    EXPECT_EQ(outcome(document_with({text_object(std::string(40000, 'a')), text_object(std::string(25537, 'b'))})),
              "纯文字贴图来源版本、尺寸或内容超过限制");
}

// A live document of text-carrying objects, built by one insert step each.
annotation::AnnotationDocument texts(std::initializer_list<std::size_t> sizes) {
    annotation::AnnotationDocument document;
    for (std::size_t size : sizes) {
        annotation::AnnotationObject object = annotation::testing::rectangle(static_cast<float>(document.entries.size()));
        object.text = std::string(size, 'a');
        // Goes through the history function and not straight into entries, so that the undo stack
        // matches the content and can be rebuilt.
        annotation::document_insert_object(document, std::move(object));
    }
    return document;
}

TEST(TextHistoryBudget, EveryReachableStateStaysWithin64ObjectsAnd64KiB) {
    // "" for success; "text budget:" marks the error the text pin code trims on.
    const auto budget = [](const annotation::AnnotationDocument& document) -> std::string {
        auto result = check_text_history_budget(annotation::testing::history_state_of(document));
        if (result) return "";
        // The prefix records what is_text_history_budget_exceeded said, so a comparison covers
        // both the kind of error and its message.
        return (is_text_history_budget_exceeded(result.error()) ? "text budget:" : "") + result.error().message().zh;
    };
    const std::string over = std::string("text budget:") + kTextHistoryOverBudget;

    auto full = texts({});
    // 63 objects without added text plus the last one make 64, so both limits are met exactly in
    // one document.
    for (int i = 0; i < 63; ++i) annotation::document_insert_object(full, annotation::testing::rectangle(0));
    annotation::AnnotationObject last = annotation::testing::rectangle(1);
    last.text = std::string(65'536, 'x');
    document_insert_object(full, last);
    EXPECT_EQ(budget(full), "") << "64 objects, 65,536 bytes";

    auto one_byte_more = texts({65'536});
    // The lambda runs at once and returns a copy that is one letter longer; the stored entry
    // changes through the replace step alone.
    annotation::document_replace_object(one_byte_more, 1, [&] {
        annotation::AnnotationObject longer = one_byte_more.entries[0].object;
        longer.text += 'a';
        return longer;
    }());
    annotation::document_undo(one_byte_more);  // the longer text is only reachable by redo
    EXPECT_EQ(budget(one_byte_more), over) << "65,537 bytes after a redo";

    // Within budget now, but undoing three steps brings back 70 objects.
    auto seventy = texts({});
    for (int i = 0; i < 70; ++i) annotation::document_insert_object(seventy, annotation::testing::rectangle(0));
    // After the clear and two more inserts just two objects are visible. Undoing those two inserts
    // and then the clear brings back all 70.
    annotation::document_clear(seventy);
    for (int i = 0; i < 2; ++i) annotation::document_insert_object(seventy, annotation::testing::rectangle(1));
    EXPECT_EQ(budget(seventy), over) << "70 objects after undoing three steps";

    // A history that does not rebuild keeps the rebuild's error, not the text budget's.
    auto broken = texts({1, 2});
    // The second object stands at index 1, so an insert step that claims index 0 no longer fits
    // the content.
    std::get<annotation::InsertCommand>(broken.undo_stack.back().kind).index = 0;
    EXPECT_EQ(budget(broken), "文档历史命令与当前对象或遮罩不连续");
}

}  // namespace
}  // namespace brivanta::pin
