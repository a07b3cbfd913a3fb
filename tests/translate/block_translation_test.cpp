/*
 * Exercises the translation of many blocks at once, the cache of finished translations and the
 * status texts. Workers take the items, call the service and send each result with its index
 * through a channel, which ends when the last worker drops its sender. The cache belongs to one
 * service at a time and forgets its entries when that service changes.
 */
#include <gtest/gtest.h>

#include <set>

#include "chat_server.hpp"
#include "translate/block_translation.hpp"

namespace brivanta::translate {
namespace {

TEST(BlockTranslation, AtMostThreeWorkersTranslateEveryBlockOnce) {
    ChatServer server;
    const TranslationService service{server.endpoint("whole"), "m", "de", ""};
    std::vector<std::pair<std::size_t, std::string>> items;
    // Seven blocks are more than three workers can hold, so workers must come back for further
    // items.
    for (std::size_t i = 0; i < 7; ++i) items.emplace_back(i, "block " + std::to_string(i));
    // Unbounded, so a worker does not wait for the reader before it takes its next block.
    auto [sender, receiver] = core::Channel<BlockResult>::make(core::Channel<BlockResult>::kUnbounded);
    start_block_workers(server.options(), service, items, {}, std::move(sender));
    std::set<std::size_t> seen;
    for (std::size_t i = 0; i < 7; ++i) {
        auto result = receiver.receive(std::chrono::seconds(30));
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->translation.has_value()) << result->translation.error().message().en;
        // Results may arrive in any order, so the text is checked against the index it came with.
        // The server answers in upper case.
        EXPECT_EQ(*result->translation, "BLOCK " + std::to_string(result->index));
        seen.insert(result->index);
    }
    // Seven results with seven different indices mean that no block came twice and none is
    // missing.
    EXPECT_EQ(seen.size(), 7U);
    EXPECT_EQ(server.wait_for_log(7).size(), 7U);
}

TEST(BlockTranslation, ACancelledJobSendsNothing) {
    ChatServer server;
    core::CancelSource cancel;
    // Cancelled before the workers start, so they find the token set from the beginning.
    cancel.cancel_and_drop();
    auto [sender, receiver] = core::Channel<BlockResult>::make(core::Channel<BlockResult>::kUnbounded);
    start_block_workers(server.options(), {server.endpoint("whole"), "m", "de", ""}, {{0, "one"}}, cancel.token(),
                        std::move(sender));
    // Every worker ends without a result, so the channel ends empty.
    EXPECT_FALSE(receiver.receive(std::chrono::seconds(30)).has_value());
    // The log can be read at once: the channel has ended, so no worker is left to send a request.
    EXPECT_TRUE(server.log().empty());
}

TEST(BlockTranslation, CacheIsForOneService) {
    TranslationCache cache;
    const TranslationService first{"http://127.0.0.1/v1", "m", "de", "k"};
    cache.use_service(first);
    cache.store("de", "Hello", "Hallo");
    // Naming the same service again keeps the entries.
    cache.use_service(first);
    EXPECT_EQ(cache.find("de", "Hello"), "Hallo");
    EXPECT_FALSE(cache.find("fr", "Hello").has_value());
    // Only the key differs, and that is enough to empty the cache.
    cache.use_service({"http://127.0.0.1/v1", "m", "de", "other-key"});
    EXPECT_FALSE(cache.find("de", "Hello").has_value());
}

TEST(BlockTranslation, StatusTexts) {
    EXPECT_EQ(nothing_to_translate_text(3, {skip_reason_text(0), skip_reason_text(3)}).en,
              "Nothing to translate (3 blocks skipped: numbers or symbols, rotated or vertical text)");
    EXPECT_EQ(nothing_to_translate_text(3, {skip_reason_text(0), skip_reason_text(3)}).zh,
              "没有需要翻译的文字（跳过 3 段：数字或符号、倾斜或竖排文字）");
    EXPECT_EQ(nothing_to_translate_text(0, {}).en, "No text found to translate");
    EXPECT_EQ(block_progress_text(3, 8).en, "Translating image 3/8…  Esc to cancel");
    // The counts are translated, skipped, overflowing and failed blocks, followed by the text of a
    // failure.
    EXPECT_EQ(blocks_laid_out_text(4, 2, 1, 1, {"超时", "timed out"}).en,
              "Translated 4 blocks; Ctrl+Z to undo, double-click to edit; 2 skipped; 1 overflow the original area; "
              "1 failed: timed out");
    // Parts with a count of zero are left out of the message.
    EXPECT_EQ(blocks_laid_out_text(2, 0, 0, 0, {}).zh, "已翻译 2 段，Ctrl+Z 撤销，双击译文可修改");
}

}  // namespace
}  // namespace brivanta::translate
