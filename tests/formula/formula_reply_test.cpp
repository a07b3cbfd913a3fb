/*
 * Tests the two steps that turn a service's reply body into a formula, without any network.
 * parse_formula_reply reads a whole JSON document or an event stream into content, finish reason
 * and an incomplete flag. finish_formula_text then takes those three, strips a surrounding code
 * fence and decides whether the user needs a note. Odd content is kept with a note, whereas data
 * that cannot be read is an error.
 */
#include <gtest/gtest.h>

#include "formula/formula_reply.hpp"

namespace brivanta::formula {
namespace {

const std::string kUnfinished = "The formula response did not finish normally; review or retry";
const std::string kTruncated = "The formula was truncated; select a smaller area or complete and review it";
const std::string kEmpty = "No content was recognized; check the selection and retry";
const std::string kTooLong = "The result is too long; the full source is preserved for review in smaller parts";

TEST(ParseFormulaReply, ReadsWholeRepliesAndStreams) {
    struct Case {
        const char* name;
        std::string body;
        bool stream;
        std::string content;
        std::optional<std::string> finish;
        bool incomplete;
    };
    // It has no line end of its own, so it can serve both as an event inside a stream and as a
    // last event that is cut off without a blank line.
    const std::string stop_chunk = R"({"choices":[{"delta":{},"finish_reason":"stop"}]})";
    // A stream is incomplete only when it ends with neither a finish reason nor [DONE]; either one
    // is enough. A finish reason that is not a string, such as 7, counts as absent. The later
    // usage event with empty choices does not erase the "stop" already seen. Data lines of one
    // event are joined by a newline, which JSON accepts as whitespace between tokens.
    const Case cases[] = {
        {"whole", R"({"choices":[{"message":{"content":"a^2"},"finish_reason":"length"}]})", false, "a^2",
         "length", false},
        {"whole without a finish reason", R"({"choices":[{"message":{"content":"b"},"finish_reason":7}]})",
         false, "b", std::nullopt, false},
        {"data with and without a space, CRLF lines",
         "event: x\r\ndata: {\"choices\":[{\"delta\":{\"content\":\"\\\\frac\"}}]}\r\n\r\n"
         "data:{\"choices\":[{\"delta\":{\"content\":\"{a}\"}}]}\n\n: comment\n\n"
         "data: " + stop_chunk + "\n\ndata: {\"choices\":[],\"usage\":{}}\n\ndata: [DONE]\n\n",
         true, "\\frac{a}", "stop", false},
        {"two data lines make one event",
         "data: {\"choices\":[{\"delta\":\ndata: {\"content\":\"x\"}}]}\n\ndata: [DONE]\n\n", true, "x",
         std::nullopt, false},
        {"[DONE] ends the stream", "data: [DONE]\n\ndata: not json\n\n", true, "", std::nullopt, false},
        {"finished without [DONE], no blank line at the end",
         "data: {\"choices\":[{\"delta\":{\"content\":\"y\"}}]}\n\ndata: " + stop_chunk, true, "y", "stop",
         false},
        {"cut before any finish reason", "data: {\"choices\":[{\"delta\":{\"content\":\"z\"}}]}\n\n", true,
         "z", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = parse_formula_reply(c.body, c.stream);
        ASSERT_TRUE(reply) << reply.error().message().en;
        EXPECT_EQ(reply->content, c.content);
        EXPECT_EQ(reply->finish_reason, c.finish);
        EXPECT_EQ(reply->incomplete, c.incomplete);
    }
}

TEST(ParseFormulaReply, RefusesInvalidDataAndServiceErrors) {
    const std::string invalid = "The formula service returned invalid data";
    const std::string refused = "The formula service could not complete the request; try again later";
    // The flag selects stream parsing. The byte FF never occurs in UTF-8, and C3 must be followed
    // by a continuation byte, which "(" is not. Empty choices are invalid in a whole reply,
    // although a stream may contain them.
    const std::pair<std::string, bool> cases[] = {
        {"{\"choices\":[{\"message\":{\"content\":\"\xff\"}}]}", false},
        {"not json", false},
        {R"({"choices":[]})", false},
        {R"({"choices":[{"message":{"content":3}}]})", false},
        {"data: {broken\n\n", true},
        {"\xc3(", true},
    };
    for (const auto& [body, stream] : cases) {
        SCOPED_TRACE(body);
        const auto reply = parse_formula_reply(body, stream);
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().message().en, invalid);
    }
    // The mere presence of an error member ends the request, even when it is null, and the content
    // already received is not returned.
    const auto error = parse_formula_reply(
        "data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\ndata: {\"error\":null}\n\ndata: [DONE]\n\n", true);
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error().message().en, refused);
}

TEST(FinishFormulaText, UnwrapsOneFencedBlockAndNotesWhatNeedsReview) {
    struct Case {
        std::string content;
        std::optional<std::string> finish;
        bool incomplete;
        std::string source;  // "=" for the content unchanged
        std::optional<std::string> note;
    };
    // The fence is removed only when a single block with no label or an accepted one, such as
    // LaTeX, md or tex in the right form, wraps the entire content; a byte order mark and outer
    // whitespace are ignored. Truncation outranks emptiness: blank content gets the truncation
    // note after "length" and the empty note after "stop". A finish reason that is missing or
    // unknown, or the incomplete flag, asks for review.
    const Case cases[] = {
        {"```LaTeX\nx^2\n```", "stop", false, "x^2", std::nullopt},
        {"\xEF\xBB\xBF  ```md \r\n# a\r\n```\n", "stop", false, "# a", std::nullopt},
        {"```\n```", "stop", false, "", kEmpty},
        {"```python\nx = 1\n```", "stop", false, "=", std::nullopt},
        {"```\na\n```\ntext\n```\nb\n```", "stop", false, "=", std::nullopt},
        {"```tex\nno closing fence", "stop", false, "=", std::nullopt},
        {"  \n\t ", "stop", false, "=", kEmpty},
        {"  \n\t ", "length", false, "=", kTruncated},
        {"a", std::nullopt, false, "=", kUnfinished},
        {"a", "content_filter", false, "=", kUnfinished},
        {"a", "stop", true, "=", kUnfinished},
        {std::string(16'001, 'a'), "stop", false, "=", kTooLong},
        {std::string(16'000, 'a'), "stop", false, "=", std::nullopt},
    };
    for (const auto& c : cases) {
        // The cut keeps the 16,000-letter cases from flooding the trace.
        SCOPED_TRACE(c.content.substr(0, 40));
        const auto result = finish_formula_text({c.content, c.finish, c.incomplete});
        EXPECT_EQ(result.reply_text, c.content);
        EXPECT_EQ(result.source, c.source == "=" ? c.content : c.source);
        // Asserted so that the note is known to exist before it is read below.
        ASSERT_EQ(result.note.has_value(), c.note.has_value());
        if (c.note) {
            EXPECT_EQ(result.note->en, *c.note);
        }
    }
    // 16,001 characters of three bytes each stay under 65,536 bytes: the character count alone
    // calls for the note.
    std::string characters;
    // This makes 48,003 bytes.
    for (int i = 0; i < 16'001; ++i) characters += "字";
    EXPECT_EQ(finish_formula_text({characters, "stop", false}).note->en, kTooLong);
    // Dropping three bytes removes exactly one character, so the text is still valid UTF-8 and has
    // 16,000 characters, the longest accepted without a note.
    characters.resize(characters.size() - 3);
    EXPECT_FALSE(finish_formula_text({characters, "stop", false}).note.has_value());
}

}  // namespace
}  // namespace brivanta::formula
