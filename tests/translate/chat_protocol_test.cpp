/*
 * Checks the chat-completions protocol as text in and text out: the request body built for a
 * service, the reply read back whole or line by line, and the messages produced on failure. Most
 * tests walk a table of cases and trace the failing one. Replies come back as a result that holds
 * either the translation or a two-language error, of which the tables compare the English half.
 * Wording and key order are matched exactly, so a changed prompt or message needs its expectation
 * changed here too.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "translate/chat_protocol.hpp"

namespace brivanta::translate {
namespace {

const TranslationService kLocal{"http://127.0.0.1:8080/v1", "m", "auto", ""};
// The upper-case host and the explicit port 443 are deliberate: the cases below expect the
// DeepSeek-only keys for this spelling too, so host matching must ignore both.
const TranslationService kDeepSeek{"https://API.DeepSeek.com:443/v1", "deepseek-flash", "auto", "sk-1"};

std::string english(const core::Error& error) { return error.message().en; }

TEST(ChatRequestBody, KeysByServiceAndTokenBudget) {
    struct Case {
        const TranslationService* service;
        bool stream;
        PayloadMode mode;
        std::size_t characters;
        std::vector<std::string> keys;
        int max_tokens;
    };
    // Keys common to every request, in the order they are written. The comparison below is between
    // vectors, so order counts as well as presence.
    const std::vector<std::string> base{"model", "messages", "temperature", "max_tokens", "stream"};
    const auto with = [&](std::vector<std::string> extra) {
        auto keys = base;
        keys.insert(keys.end(), extra.begin(), extra.end());
        return keys;
    };
    // The budgets fit three tokens per character, held between 1024 and 8192: 100 characters give
    // 300, raised to 1024; 2000 give 6000; 5000 give 15000, cut to 8192. Of the extra keys,
    // "stream_options" is expected only when streaming and "response_format" only for DeepSeek in
    // cells mode; the local service gets neither.
    const Case cases[] = {
        {&kLocal, true, PayloadMode::plain, 100, with({"chat_template_kwargs"}), 1024},
        {&kLocal, false, PayloadMode::cells, 2000, with({"chat_template_kwargs"}), 6000},
        {&kDeepSeek, true, PayloadMode::plain, 5000, with({"thinking", "stream_options"}), 8192},
        {&kDeepSeek, false, PayloadMode::plain, 10, with({"thinking"}), 1024},
        {&kDeepSeek, false, PayloadMode::cells, 10, with({"thinking", "response_format"}), 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        // Characters, not bytes: "é" is two bytes and one character.
        std::string payload;
        // Counting bytes would show up in the 2000-character case: 4000 bytes at three tokens each
        // would hit the 8192 ceiling instead of giving 6000.
        for (std::size_t i = 0; i < c.characters; ++i) payload += "é";
        // The ordered parser keeps the keys as they stand in the body; plain nlohmann::json would
        // sort them and hide a change of order.
        const auto body = nlohmann::ordered_json::parse(build_chat_request_body(*c.service, payload, "德语", c.stream, c.mode));
        std::vector<std::string> keys;
        for (const auto& item : body.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(body["max_tokens"], c.max_tokens);
        EXPECT_EQ(body["stream"], c.stream);
        EXPECT_EQ(body["temperature"], 0);
        EXPECT_EQ(body["messages"][0]["role"], "user");
    }
}

TEST(ChatRequestBody, PromptsNameTheTargetAndHoldThePayload) {
    const auto plain = nlohmann::json::parse(build_chat_request_body(kLocal, "  Hi __LM_KEEP_0__ \n", "日语", false, PayloadMode::plain));
    const std::string prompt = plain["messages"][0]["content"];
    // A plain payload is trimmed before it goes between the two headings, while its marker stays
    // as it is. The chat test server finds the source by these same headings, so they must change
    // together.
    EXPECT_TRUE(prompt.starts_with("请将以下文本翻译成日语，并且严格遵循所有约束要求。\n\n【源文】\nHi __LM_KEEP_0__\n\n【约束要求】\n1. "));
    EXPECT_TRUE(prompt.ends_with("只输出译文，不要有任何额外说明。"));
    const auto cells = nlohmann::json::parse(build_chat_request_body(kLocal, " {\"cells\":[]}", "英语", false, PayloadMode::cells));
    const std::string cells_prompt = cells["messages"][0]["content"];
    EXPECT_TRUE(cells_prompt.starts_with("将以下 JSON cells 中每个 text 翻译成英语。"));
    // A cells payload is appended untouched, its leading space included, after the first blank
    // line of the prompt. The chat test server cuts at that blank line to get the JSON back.
    EXPECT_TRUE(cells_prompt.ends_with("代码围栏。\n\n {\"cells\":[]}"));
}

TEST(ChatReplies, WholeReplies) {
    struct Case {
        const char* body;
        const char* result;  // the text, or the English error
        bool ok;
    };
    // Text up to the last "</think>" is dropped, so "a</think>b</think> c" leaves "c", and a block
    // that never closes leaves nothing. A null finish reason is accepted, but "length" or
    // "content_filter" fails even though content is present, so a partial translation is never
    // passed off as whole. More than one choice is an error rather than a pick of the first.
    const Case cases[] = {
        {R"({"id":"x","choices":[{"message":{"role":"a","content":"<think>hm</think>\n Hallo "},"finish_reason":"stop"}]})", "Hallo", true},
        {R"({"choices":[{"message":{"content":"a</think>b</think> c"},"finish_reason":null}]})", "c", true},
        {R"({"choices":[{"message":{"content":" <think> still thinking"}}]})", "The translation service returned nothing", false},
        {R"({"choices":[{"message":{}}]})", "The translation service returned nothing", false},
        {R"({"choices":[{"message":{"content":"x"},"finish_reason":"length"}]})",
         "Translation exceeded the length limit; translate smaller sections. The source is preserved", false},
        {R"({"choices":[{"message":{"content":"x"},"finish_reason":"content_filter"}]})",
         "Translation did not finish normally; retry. The source is preserved", false},
        {R"({"choices":[{"message":{"content":"a"}},{"message":{"content":"b"}}]})", "Failed to read the translation", false},
        {R"({"choices":[{"finish_reason":"stop"}]})", "Unrecognized translation response", false},
        {R"({"choices":[]} x)", "Unrecognized translation response", false},
        {"<html>", "Unrecognized translation response", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto reply = parse_chat_completion_reply(c.body);
        // ASSERT, not EXPECT: the next line dereferences the reply or takes its error according to
        // c.ok, which is only valid if the two agree. A mismatch therefore ends the test and skips
        // the remaining cases.
        ASSERT_EQ(reply.has_value(), c.ok);
        EXPECT_EQ(c.ok ? *reply : english(reply.error()), c.result);
    }
}

// Plays the part of the transport: feeds lines into one shared state, stops at the first error or
// once the state is done, then lets chat_incomplete_message judge what was gathered. Despite its
// name, that call also returns the finished text on success.
core::Result<std::string> read_stream(const std::vector<std::string>& lines) {
    ChatStreamState state;
    for (const auto& line : lines) {
        BRIVANTA_TRY_VOID(parse_chat_stream(line, state));
        if (state.done) break;
    }
    return chat_incomplete_message(state);
}

TEST(ChatReplies, StreamedReplies) {
    const std::string hello = R"(data: {"choices":[{"delta":{"content":"Hal"}}]})";
    const std::string lo = R"(data:{"choices":[{"delta":{"content":"lo"},"finish_reason":null}]})";
    const std::string stop = R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})";
    struct Case {
        std::vector<std::string> lines;
        std::string result;
        bool ok;
    };
    // Only "[DONE]" completes a stream: without it, even a "stop" reason counts as a connection
    // that ended early, whereas "[DONE]" with no finish reason is enough. Comments, event names,
    // blank lines, trailing line breaks, a missing space after "data:" and the usage chunk with no
    // choices must all pass without adding text.
    const Case cases[] = {
        {{": comment", "event: x", hello + "\r\n", "", lo, stop, R"(data: {"choices":[],"usage":{}})", "data: [DONE]\n"}, "Hallo", true},
        {{hello, "data:[DONE]"}, "Hal", true},
        {{hello, stop}, "Translation connection ended early; retry", false},
        {{hello, R"(data: {"choices":[{"delta":{"content":"x"},"finish_reason":"length"}]})", "data: [DONE]"},
         "Translation exceeded the length limit; translate smaller sections. The source is preserved", false},
        {{R"(data: {"choices":[{"delta":{}},{"delta":{}}]})"}, "Failed to read the translation", false},
        {{R"(data: {"choices":7})"}, "Failed to read the translation", false},
        {{"data: {oops"}, "Unrecognized translation response", false},
        {{R"(data: {"error":{"message":"quota"}})"}, "Translation service error: quota", false},
        {{"data: [DONE]"}, "The translation service returned nothing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const auto reply = read_stream(c.lines);
        ASSERT_EQ(reply.has_value(), c.ok);
        EXPECT_EQ(c.ok ? *reply : english(reply.error()), c.result);
    }
}

TEST(ChatErrors, HttpErrorMessages) {
    struct Case {
        long status;
        const char* body;
        const char* english;
    };
    const std::string long_detail(200, 'x');
    // The detail is looked for in several shapes of error body and left out when none fits, as
    // with the HTML page or the array under "detail". A 503 gets its own wording and drops the
    // service's message, while a 401 is treated like other statuses.
    const Case cases[] = {
        {503, R"({"error":{"message":"overloaded"}})", "Translation service is busy (HTTP 503); try again shortly"},
        {400, R"({"error":{"message":"bad model"}})", "Translation service returned HTTP 400: bad model"},
        {422, R"({"detail":{"error":{"message":"nested"}}})", "Translation service returned HTTP 422: nested"},
        {404, R"({"message":"gone"})", "Translation service returned HTTP 404: gone"},
        {422, R"({"detail":[{"loc":1}]})", "Translation service returned HTTP 422"},
        {500, "<html>oops</html>", "Translation service returned HTTP 500"},
        {401, R"({"error":{"message":"no"}})", "Translation service returned HTTP 401: no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(http_error_message(c.status, c.body).en, c.english);
    }
    // Of the 200 characters sent, 160 are kept, and the limit applies to the detail alone, not to
    // the prefix, in both languages.
    const auto cut = http_error_message(400, R"({"message":")" + long_detail + "\"}");
    EXPECT_EQ(cut.en, "Translation service returned HTTP 400: " + long_detail.substr(0, 160));
    EXPECT_EQ(cut.zh, "翻译服务返回 HTTP 400：" + long_detail.substr(0, 160));
}

TEST(ChatErrors, RedactsKeysAndTokens) {
    // The key is stored with spaces around it so that both its stored and its trimmed form are
    // tried.
    const TranslationService service{"https://x/v1", "m", "", " my-key "};
    struct Case {
        const char* text;
        const char* redacted;
    };
    // In the first case " my-key " matches with its spaces, so "got" and "and" end up touching the
    // mark; in the second only the trimmed key matches, and the full stop survives. A bearer token
    // is replaced after a single space, not two. The "sk-" pattern also matches inside a word,
    // which is why "task-force" becomes "ta[redacted]".
    const Case cases[] = {
        // The key as stored goes first, its surrounding spaces included.
        {"got my-key and  my-key ", "got[redacted]and [redacted]"},
        {"got my-key.", "got [redacted]."},
        {"header Authorization: Bearer abc.DEF-1/+= end", "header Authorization: Bearer [redacted] end"},
        {"bearer  x", "bearer  x"},
        {"key sk-live_123 and task-force", "key [redacted] and ta[redacted]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(redact_secrets_in_error(service, c.text), c.redacted);
    }
}

}  // namespace
}  // namespace brivanta::translate
