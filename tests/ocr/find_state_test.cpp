/*
 * Checks the find state from search to handles. A source wraps an identity and a text, submitting
 * a query fills the state with byte ranges and makes the first match current, and stepping moves
 * that position. Handles given out for the current match or for marking are checked again before
 * use, and are refused once the state has moved on, the source is another one or find is not
 * usable. The tests also fix the limits on text, query and stored matches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ocr/find/find_state.hpp"

namespace brivanta::ocr {
namespace {

using Matches = std::vector<FindMatch>;

// The one usable combination: three flags set and the last one clear. The unusable-window test
// flips each flag in turn and expects a refusal every time.
constexpr FindAvailability kReady{true, true, true, false};

// Makes new shared objects on each call, so two calls with equal text give two different sources.
// The text must be within the length limit, since the result is dereferenced even after a failed
// expectation.
FindSource source_of(std::string text) {
    auto made = make_find_source(std::make_shared<const int>(7), std::make_shared<const std::string>(std::move(text)));
    EXPECT_TRUE(made.has_value());
    return *made;
}

struct SearchCase {
    const char* name;
    std::string text;
    std::string query;
    Matches stored;
    std::uint64_t total;
};

TEST(FindTextMatches, ExactBytesOnGraphemeBoundariesOverlapsIncluded) {
    // Ranges are UTF-8 byte offsets with an exclusive end. In the combining case the first "e"
    // takes bytes 0 to 2 with its accent and "x" is byte 3, so the lone "e" is {4, 5}. The two
    // regional indicators form one flag, so a query for the first four bytes would end inside a
    // grapheme and finds nothing.
    const std::vector<SearchCase> cases = {
        {"overlapping", "aaaa", "aa", {{0, 2}, {1, 3}, {2, 4}}, 3},
        // "e" once carries a combining acute accent: only the lone one is a grapheme of its own.
        {"combining mark", "e\xCC\x81xe", "e", {{4, 5}}, 1},
        {"case is kept", "Word word", "word", {{5, 9}}, 1},
        // A full-width A (U+FF21) is not the ASCII letter.
        {"width is kept", "\xEF\xBC\xA1 A", "A", {{4, 5}}, 1},
        {"one regional indicator", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", "\xF0\x9F\x87\xA8", {}, 0},
        {"empty query", "abc", "", {}, 0},
        {"space only matches space", "a\tb a b", " ", {{3, 4}, {5, 6}}, 2},
    };
    for (const auto& c : cases) {
        const auto found = find_text_matches(c.text, c.query);
        EXPECT_EQ(found.stored, c.stored) << c.name;
        EXPECT_EQ(found.total, c.total) << c.name;
    }
}

TEST(FindState, SubmitStoresAtMost512AndCountsTheRest) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "ab ";
    const auto source = source_of(text);
    OcrFindState state;
    const auto status = submit_find_query(state, source, "ab", kReady);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->has_current);
    EXPECT_EQ(status->current_number, 1u);
    // The list stops at 512 while the total goes on counting to 600. Marking is refused below
    // because it would cover only part of the matches.
    EXPECT_EQ(status->stored, 512u);
    EXPECT_EQ(status->total, 600u);
    EXPECT_TRUE(status->truncated());
    EXPECT_FALSE(find_matches_for_marking(state, source, kReady).has_value());
    // Matches start every 3 bytes, so the last stored one, index 511, is {1533, 1535}.
    EXPECT_EQ(state.matches.back(), (FindMatch{511 * 3, 511 * 3 + 2}));
}

TEST(FindState, QueryLimitAndUnusableWindow) {
    const auto source = source_of(std::string(5000, 'x'));
    OcrFindState state;
    EXPECT_TRUE(submit_find_query(state, source, std::string(4096, 'x'), kReady).has_value());
    // Overlaps count: 5000 - 4096 + 1 = 905 starting positions.
    EXPECT_EQ(state.total, 905u);

    // One byte over the limit is refused and also wipes the previous query, so no old matches
    // remain under a query that was not accepted.
    const auto refused = submit_find_query(state, source, std::string(4097, 'x'), kReady);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), FindRefusal::QueryTooLong);
    EXPECT_TRUE(state.query.empty());
    EXPECT_TRUE(state.matches.empty());
    EXPECT_EQ(state.total, 0u);

    ASSERT_TRUE(submit_find_query(state, source, "xx", kReady).has_value());
    const std::vector<FindAvailability> unusable = {
        {false, true, true, false}, {true, false, true, false}, {true, true, false, false}, {true, true, true, true}};
    for (const auto& availability : unusable) {
        // Unlike a query that is too long, an unusable window leaves the state as it was, so the
        // matches of "xx" must survive each refusal.
        const auto before = state.matches;
        const auto result = submit_find_query(state, source, "x", availability);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), FindRefusal::NotUsable);
        EXPECT_EQ(state.matches, before);
        EXPECT_FALSE(find_status(state, source, availability).available);
        EXPECT_FALSE(step_find_match(state, source, false, availability).has_value());
        EXPECT_FALSE(current_find_match(state, source, availability).has_value());
    }
}

TEST(FindState, TooLongTextMakesNoSource) {
    // The limit is 1,048,576 bytes, inclusive. A null identity does not prevent a source from
    // being made.
    const auto made = make_find_source(nullptr, std::make_shared<const std::string>(1'048'577, 'a'));
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error(), FindRefusal::TextTooLong);
    EXPECT_TRUE(make_find_source(nullptr, std::make_shared<const std::string>(1'048'576, 'a')).has_value());
}

TEST(FindState, StepsWrapBothWays) {
    const auto source = source_of("cat cat cat");
    struct Step {
        std::optional<std::uint64_t> from;
        bool backwards;
        std::uint64_t to;
    };
    // With three matches, forward from 2 wraps to 0 and backwards from 0 wraps to 2. Without a
    // current match, forward starts at the first and backwards at the last.
    const std::vector<Step> steps = {{2, false, 0}, {0, true, 2}, {std::nullopt, true, 2},
                                     {std::nullopt, false, 0}, {1, false, 2}, {1, true, 0}};
    for (const auto& step : steps) {
        OcrFindState state;
        ASSERT_TRUE(submit_find_query(state, source, "cat", kReady).has_value());
        // Set directly, because a submit leaves the first match current and could not produce the
        // other starting points.
        state.current = step.from;
        const auto old_token = state.token;
        const auto handle = step_find_match(state, source, step.backwards, kReady);
        ASSERT_TRUE(handle.has_value());
        EXPECT_EQ(handle->index, step.to);
        EXPECT_EQ(handle->range, (FindMatch{step.to * 4, step.to * 4 + 3}));
        // A step renews the state's token and the new handle carries it, which is what outdates
        // handles given out earlier.
        EXPECT_NE(state.token, old_token);
        EXPECT_EQ(handle->token, state.token);
    }
}

TEST(FindState, SteppingWithoutMatchesChangesNothing) {
    const auto source = source_of("cat");
    OcrFindState state;
    // A query without hits is still a successful submit; it just leaves no current match to step
    // from.
    ASSERT_TRUE(submit_find_query(state, source, "dog", kReady).has_value());
    const auto token = state.token;
    EXPECT_FALSE(step_find_match(state, source, false, kReady).has_value());
    EXPECT_EQ(state.token, token);
    EXPECT_FALSE(state.current.has_value());
}

TEST(FindState, AnotherSourceClearsAndHandlesGoStale) {
    const auto first = source_of("one two one");
    // Equal text in another object is another source.
    const auto second = source_of("one two one");
    OcrFindState state;
    ASSERT_TRUE(submit_find_query(state, first, "one", kReady).has_value());
    const auto handle = current_find_match(state, first, kReady);
    ASSERT_TRUE(handle.has_value());
    ASSERT_TRUE(check_find_match_handle(state, *handle, first, kReady).has_value());
    const auto marking = find_matches_for_marking(state, first, kReady);
    ASSERT_TRUE(marking.has_value());
    EXPECT_EQ(check_marking_handle(state, *marking, first, kReady).value(), (Matches{{0, 3}, {8, 11}}));

    // Using the state with another source counts as a change of text: nothing is available, and
    // the old query and matches are gone after these two calls.
    EXPECT_FALSE(find_status(state, second, kReady).available);
    EXPECT_FALSE(step_find_match(state, second, false, kReady).has_value());
    EXPECT_TRUE(state.query.empty());
    EXPECT_TRUE(state.matches.empty());
    EXPECT_EQ(check_find_match_handle(state, *handle, second, kReady).error(), FindRefusal::Stale);
    EXPECT_EQ(check_marking_handle(state, *marking, second, kReady).error(), FindRefusal::Stale);
    // The same outdated handle now reports NotUsable, so availability is checked before staleness.
    EXPECT_EQ(check_marking_handle(state, *marking, second, {}).error(), FindRefusal::NotUsable);
}

TEST(FindState, ResetKeepsMatchesButOutdatesHandles) {
    const auto source = source_of("ab ab ab");
    OcrFindState state;
    ASSERT_TRUE(submit_find_query(state, source, "ab", kReady).has_value());
    const auto handle = current_find_match(state, source, kReady);
    ASSERT_TRUE(handle.has_value());
    // The current position goes and the old match handle turns stale, but the three matches stay
    // and can still be marked.
    reset_find_state(state);
    const auto status = find_status(state, source, kReady);
    EXPECT_FALSE(status.has_current);
    EXPECT_EQ(status.current_number, 0u);
    EXPECT_EQ(status.total, 3u);
    EXPECT_EQ(check_find_match_handle(state, *handle, source, kReady).error(), FindRefusal::Stale);
    // A changed total with the same count reads as an incomplete list.
    const auto marking = find_matches_for_marking(state, source, kReady);
    ASSERT_TRUE(marking.has_value());
    // The marking handle was taken after the reset, so it is not stale; only the total of 4
    // against 3 listed matches makes it fail.
    state.total = 4;
    EXPECT_EQ(check_marking_handle(state, *marking, source, kReady).error(), FindRefusal::Incomplete);
}

TEST(FindState, RefusalTexts) {
    // Several codes share one message, and a code as far out as 200 still gets a text instead of
    // failing.
    const std::vector<std::pair<std::uint8_t, std::string>> cases = {
        {0, "Find limit exceeded"}, {1, "Find limit exceeded"}, {6, "Find limit exceeded"},
        {2, "Finish the action and retry"}, {3, "Finish the action and retry"},
        {4, "This match can't be located in the image"}, {11, "This match can't be located in the image"},
        {200, "This match can't be located in the image"}};
    for (const auto& [code, en] : cases) EXPECT_EQ(find_refusal_text(code).en, en) << int(code);
    EXPECT_EQ(find_refusal_text(1).zh, "查找超出上限");
}

}  // namespace
}  // namespace brivanta::ocr
