/*
 * Checks the limits on a plain-text document: canvas area, object count, the version needed for
 * rich text, and total text size. Each case starts from a valid document and changes one thing,
 * and the error message shows which check refused it.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/plain_text_document.hpp"

namespace brivanta::annotation {
namespace {

pin::WireTextObject text_object(std::string text) {
    pin::WireTextObject object;
    object.text = std::move(text);
    object.style.font_size = 20;
    object.style.opacity = 1;
    object.style.font_name = "Microsoft YaHei UI";
    object.style.alignment = "left";
    return object;
}

// The canvas of 8000 × 4000 is exactly 32,000,000 pixels and passes, so one more column of 4000
// pixels is enough to fail.
pin::WireTextDocument document_with(std::vector<pin::WireTextObject> objects) {
    pin::WireTextDocument document;
    document.width = 8000;
    document.height = 4000;
    document.objects = std::move(objects);
    return document;
}

std::string outcome(const pin::WireTextDocument& document) {
    auto result = check_plain_text_document(document);
    return result ? "" : result.error().message().zh;
}

TEST(PlainTextDocument, ChecksVersionCanvasObjectsAndText) {
    EXPECT_EQ(outcome(document_with({text_object("hello")})), "");
    auto wide = document_with({text_object("a")});
    wide.width = 8001;  // 32,004,000 pixels
    EXPECT_EQ(outcome(wide), "纯文字来源版本、尺寸或当前对象数量无效");
    EXPECT_EQ(outcome(document_with({})), "纯文字来源版本、尺寸或当前对象数量无效");  // empty needs a history
    auto rich = document_with({text_object("ab")});
    rich.objects[0].rich = pin::WireRichText{};
    EXPECT_EQ(outcome(rich), "纯文字来源版本、尺寸或当前对象数量无效");  // rich text needs version 3
    rich.version = 3;
    EXPECT_EQ(outcome(rich), "");
    EXPECT_EQ(outcome(document_with(std::vector<pin::WireTextObject>(65, text_object("a")))),
              "纯文字来源版本、尺寸或当前对象数量无效");
    // The text limit applies to the sum over the objects: 40000 + 25536 = 65536 bytes is exactly
    // 64 KiB and passes, and one more byte fails.
    EXPECT_EQ(outcome(document_with({text_object(std::string(40000, 'a')), text_object(std::string(25536, 'b'))})), "");
    EXPECT_EQ(outcome(document_with({text_object(std::string(40000, 'a')), text_object(std::string(25537, 'b'))})),
              "纯文字当前正文超过64KiB");
}

}  // namespace
}  // namespace brivanta::annotation
