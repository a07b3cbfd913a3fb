/*
 * Follows a text result and its table when the capture behind them gets a new key. Rekeying moves
 * the session to the new key and owner, drops the automatic copy retry, and takes the table along
 * only if its key, owner, result and text still match. The toggle check asks for a similar match
 * and adds a stamp compared with a counter. The overlay check compares the capture and text on
 * screen with the result to be opened.
 */
#include <gtest/gtest.h>

#include <functional>

#include "canvas/text_result/result_rekey.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

// Both hold 0, so only a comparison of addresses can tell them apart.
const int kShown = 0, kOther = 0;  // stand for text results, by address
const std::string kText = "a b\nc d";

// The stamp is left at its default here; the toggle test, which depends on it, sets its own.
ResultTableState table_for(const render::CaptureContentKey& key, std::uint64_t owner = 7) {
    ResultTableState table;
    table.key = key;
    table.owner = owner;
    table.text = kText;
    table.tsv = "a\tb\r\nc\td";
    table.result = &kShown;
    return table;
}

TEST(ResultRekey, TableFollowsTheShownResultToTheNewKey) {
    struct Case {
        const char* what;
        ResultTableState table;
        std::uint64_t owner;
        std::optional<std::string_view> panel_text;
        bool follows;
    };
    // The cases hold only a view of this string, so it has to outlive the loop; a temporary would
    // be gone before it is read.
    const std::string edited = "a b\nc e";
    auto other_result = table_for(key_with(3));
    other_result.result = &kOther;
    const Case cases[] = {
        {"unchanged result", table_for(key_with(3)), 7, kText, true},
        {"text edited", table_for(key_with(3)), 7, edited, false},
        {"no text in the panel", table_for(key_with(3)), 7, std::nullopt, false},
        {"another owner now", table_for(key_with(3)), 8, kText, false},
        {"table of an older key", table_for(key_with(2)), 7, kText, false},
        {"table of another result", other_result, 7, kText, false},
    };
    for (const auto& c : cases) {
        TextResultSession session;
        session.reset(key_with(3));
        session.owner = 7;
        std::optional<AutoCopyRetry> auto_copy = AutoCopyRetry{{render::KeyKind::Full, key_with(3)}, 1};
        std::optional<ResultTableState> table = c.table;
        // False because no recognition was pending, whether or not the table follows.
        EXPECT_FALSE(rekey_shown_result(session, auto_copy, table, key_with(4), c.owner, &kShown, c.panel_text))
            << c.what;
        EXPECT_FALSE(auto_copy) << c.what;
        ASSERT_TRUE(session.result_key()) << c.what;
        EXPECT_EQ(session.result_key()->content_revision, 4u) << c.what;
        // The session takes the new owner even in the row where that change costs it the table: 7
        // becomes 8.
        EXPECT_EQ(session.owner, c.owner) << c.what;
        EXPECT_EQ(table.has_value(), c.follows) << c.what;
        if (!table) continue;
        EXPECT_EQ(table->key.content_revision, 4u) << c.what;
        // The shown result is still current for the table copy after the user's own mark.
        const ShownTextResult shown{true, false, &kShown, session.result_key(), key_with(4), c.owner, kText};
        EXPECT_EQ(current_table_text(table, shown), std::optional<std::string_view>("a\tb\r\nc\td")) << c.what;
    }
}

TEST(ResultRekey, RekeyWithdrawsAPendingRecognition) {
    TextResultSession session;
    session.reset(key_with(3));
    // This request was made under key 3, which the capture no longer has after rekeying, so it is
    // withdrawn and the call returns true.
    session.begin_request(key_with(3), 0);
    std::optional<AutoCopyRetry> auto_copy;
    std::optional<ResultTableState> table;
    EXPECT_TRUE(rekey_shown_result(session, auto_copy, table, key_with(4), 0, &kShown, kText));
    EXPECT_FALSE(session.request());
}

TEST(ResultRekey, TableComesBackAfterTheToggleOnlyWhileItMatches) {
    const std::string edited = "a b\nc e";
    // The counter is 5 before the toggle and 6 after it: a table stamped 5 belongs to this toggle
    // and comes back stamped 6. One stamped 4, or a counter still at 5, is refused.
    const TableToggleFacts ok{kText, key_with(3), key_with(3), 7, 5, 6};
    struct Case {
        const char* what;
        std::function<void(TableToggleFacts&, ResultTableState&)> change;
        bool kept;
    };
    const Case cases[] = {
        {"unchanged", [](auto&, auto&) {}, true},
        {"one word edited", [&](auto& f, auto&) { f.panel_text = edited; }, false},
        {"no text", [](auto& f, auto&) { f.panel_text.reset(); }, false},
        {"capture changed", [](auto& f, auto&) { f.current_key = key_with(4); }, false},
        {"session moved on", [](auto& f, auto&) { f.result_key = key_with(4); }, false},
        {"other owner", [](auto& f, auto&) { f.owner = 8; }, false},
        {"counter did not grow", [](auto& f, auto&) { f.counter_after = 5; }, false},
        {"table of an earlier toggle", [](auto&, auto& t) { t.stamp = 4; }, false},
    };
    for (const auto& c : cases) {
        auto facts = ok;
        auto table = table_for(key_with(3));
        table.stamp = 5;
        c.change(facts, table);
        const auto back = table_after_toggle(table, facts);
        EXPECT_EQ(back.has_value(), c.kept) << c.what;
        if (back) {
            EXPECT_EQ(back->stamp, 6u) << c.what;
        }
    }
    // Matching facts alone bring nothing back when no table was stored.
    EXPECT_FALSE(table_after_toggle(std::nullopt, ok));
}

// Beyond the key, the text has to match byte for byte, so one trailing space keeps the overlay
// shut. The shown result must also exist and come from a plain capture, not from pin editing or a
// long clip.
TEST(ResultRekey, OverlayOpensOnlyForTheKeyAndTextOnScreen) {
    const ShownTextResult shown{true, false, &kShown, key_with(3), key_with(3), 7, kText};
    struct Case {
        const char* what;
        std::function<void(ShownTextResult&)> change;
        std::string result_text;
        bool opens;
    };
    const Case cases[] = {
        {"current", [](auto&) {}, kText, true},
        {"panel text one byte longer", [](auto&) {}, kText + " ", false},
        {"capture changed", [](auto& s) { s.current_key = key_with(4); }, kText, false},
        {"no key", [](auto& s) { s.current_key.reset(); }, kText, false},
        {"pin editing", [](auto& s) { s.plain_capture = false; }, kText, false},
        {"long-clip document", [](auto& s) { s.long_clip = true; }, kText, false},
        {"no text result", [](auto& s) { s.result = nullptr; }, kText, false},
    };
    for (const auto& c : cases) {
        auto s = shown;
        c.change(s);
        EXPECT_EQ(text_overlay_may_open(s, key_with(3), c.result_text), c.opens) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::canvas
