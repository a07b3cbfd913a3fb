/*
 * Exercises three ways of copying a recognition result: a text range, a whole text that is handed
 * back on failure, and the source, LaTeX or image of a formula. Each function under test takes its
 * clipboard writer as a callback, so the lambdas here record what would be written or return a
 * busy error. After a failed text copy the kept error goes on to the failure report, which fills
 * the retry, the status line and the diagnostics.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "canvas/text_result/result_copy.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

// A range that starts inside a character or runs backwards falls back to the whole text: 1 … 6
// begins within 价, so everything is copied. Blank text is a success that reports false and writes
// nothing.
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
        // Comparing the whole list also catches a second write.
        EXPECT_EQ(clipboard, c.copied ? std::vector<std::string>{*c.copied} : std::vector<std::string>{}) << c.what;
    }
    const auto failed = copy_text_range(text, 0, 3, false, [](std::string_view) -> core::Result<void> {
        return core::Error::busy({"占用", "busy"});
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().en, "busy");
}

TEST(ResultCopy, FailedCopyKeepsTheTextAndTheRequest) {
    // The return is empty on success; on failure it carries both the text and the writer's error,
    // which the report below needs.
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
    // The retry pairs the request with result identity 41, which ties it to one particular result.
    // The cause goes to the diagnostics, while the status line gets a message without it.
    report_text_copy_failure(kept->error, request, 41, auto_copy, status, diagnostics);
    EXPECT_EQ(diagnostics.str(), "自动文字复制失败，保留结果供重试：剪贴板被占用\n");
    ASSERT_TRUE(auto_copy);
    EXPECT_EQ(auto_copy->result_identity, 41u);
    EXPECT_EQ(auto_copy->request.key.content_revision, 6u);
    EXPECT_EQ(status, "文字复制失败，结果已保留");
}

TEST(ResultCopy, FormulaCopyOnlyOfWhatThePanelShowsFinished) {
    // Two pixels by one, four bytes each, make the 8 bytes; the image writer below recognises the
    // preview by its width of 2.
    const image::BgraImage preview{std::vector<std::uint8_t>(8, 255), 0, 2, 1};
    FormulaPanelFacts ready;
    // In this base state all three modes copy something; each case below changes at most one fact.
    ready.has_result = ready.result_current = ready.preview_ready = true;
    ready.source_text = "x^2";
    ready.preview_source = "x^2";
    ready.latex = "x^{2}";
    ready.preview_image = &preview;
    using M = FormulaCopyMode;
    struct Case {
        const char* what;
        std::function<void(FormulaPanelFacts&)> change;
        FormulaCopyMode mode;
        std::string copied;  // "" when nothing is copied; "image" for the image
    };
    // LaTeX belongs to the preview, so editing the source to x^3 while the preview still stands
    // for x^2 blocks LaTeX but not the source. Pending typesetting, a busy editor or a result of
    // another capture block even the source.
    const Case cases[] = {
        {"source", [](auto&) {}, M::source, "x^2"},
        {"LaTeX", [](auto&) {}, M::latex, "x^{2}"},
        {"image", [](auto&) {}, M::image, "image"},
        {"blank source", [](auto& p) { p.source_text = " \n"; }, M::source, ""},
        {"LaTeX after editing the source", [](auto& p) { p.source_text = "x^3"; }, M::latex, ""},
        {"source after editing it", [](auto& p) { p.source_text = "x^3"; }, M::source, "x^3"},
        {"image while a reply is pending", [](auto& p) { p.reply_pending = true; }, M::image, ""},
        {"LaTeX of an unfinished preview", [](auto& p) { p.preview_ready = false; }, M::latex, ""},
        {"no LaTeX", [](auto& p) { p.latex.reset(); }, M::latex, ""},
        {"typesetting pending", [](auto& p) { p.typesetting_pending = true; }, M::source, ""},
        {"editor busy", [](auto& p) { p.editor_busy = true; }, M::source, ""},
        {"result of another capture", [](auto& p) { p.result_current = false; }, M::source, ""},
    };
    for (const auto& c : cases) {
        auto panel = ready;
        c.change(panel);
        std::string copied;
        const auto note = copy_formula_result(
            panel, c.mode,
            [&](std::string_view text) -> core::Result<void> {
                copied = text;
                return {};
            },
            [&](const image::BgraImage& image) -> core::Result<void> {
                copied = image.width == 2 ? "image" : "other";
                return {};
            });
        EXPECT_EQ(copied, c.copied) << c.what;
        // A refused copy gives no note at all; a warning note is what a failing writer produces.
        EXPECT_EQ(note.has_value(), !c.copied.empty()) << c.what;
        if (note) {
            EXPECT_EQ(note->text.zh, "已复制") << c.what;
            EXPECT_FALSE(note->warning) << c.what;
        }
    }
    const auto failed = copy_formula_result(
        ready, M::latex, [](std::string_view) -> core::Result<void> { return core::Error::busy({"剪贴板被占用", "busy"}); },
        [](const image::BgraImage&) -> core::Result<void> { return {}; });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text.zh, "剪贴板被占用");
    EXPECT_TRUE(failed->warning);
}

}  // namespace
}  // namespace brivanta::canvas
