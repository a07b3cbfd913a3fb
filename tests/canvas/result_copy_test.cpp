#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "canvas/text_result/result_copy.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

TEST(ResultCopy, TextRangeCopiesWholeCharactersOrTheWholeText) {
    const std::string text = "价格 42";  // "价" and "格" are three bytes each
    struct Case {
        const char* what;
        std::string text;
        std::size_t start, end;
        bool whole;
        std::optional<std::string> copied;
    };
    const Case cases[] = {
        {"a range", text, 3, 6, false, "格"},
        {"start inside a character", text, 1, 6, false, text},
        {"reversed", text, 6, 3, false, text},
        {"whole flag", text, 3, 6, true, text},
        {"blank text", " \n\t ", 0, 2, false, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<std::string> clipboard;
        const auto copied = copy_text_range(c.text, c.start, c.end, c.whole, [&](std::string_view t) -> core::Result<void> {
            clipboard.emplace_back(t);
            return {};
        });
        ASSERT_TRUE(copied) << c.what;
        EXPECT_EQ(*copied, c.copied.has_value()) << c.what;
        EXPECT_EQ(clipboard, c.copied ? std::vector<std::string>{*c.copied} : std::vector<std::string>{}) << c.what;
    }
    const auto failed = copy_text_range(text, 0, 3, false, [](std::string_view) -> core::Result<void> {
        return core::Error::busy({"占用", "busy"});
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().en, "busy");
}

TEST(ResultCopy, FailedCopyKeepsTheTextAndTheRequest) {
    const auto ok = copy_text_keeping_result("abc", [](std::string_view) -> core::Result<void> { return {}; });
    EXPECT_FALSE(ok);
    const auto kept = copy_text_keeping_result("abc", [](std::string_view) -> core::Result<void> {
        return core::Error::busy({"剪贴板被占用", "clipboard busy"});
    });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, "abc");

    std::optional<AutoCopyRetry> auto_copy;
    std::string status;
    std::ostringstream diagnostics;
    const render::KeyedRequest request{render::KeyKind::Full, testing::key_with(6)};
    report_text_copy_failure(kept->error, request, 41, auto_copy, status, diagnostics);
    EXPECT_EQ(diagnostics.str(), "自动文字复制失败，保留结果供重试：剪贴板被占用\n");
    ASSERT_TRUE(auto_copy);
    EXPECT_EQ(auto_copy->result_identity, 41u);
    EXPECT_EQ(auto_copy->request.key.content_revision, 6u);
    EXPECT_EQ(status, "文字复制失败，结果已保留");
}

}  // namespace
}  // namespace brivanta::canvas
