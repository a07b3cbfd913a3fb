/*
 * Checks that a press on a find bar button counts only while what it was based on is unchanged.
 * Capturing turns an action and a view of the bar into an intent, and the matching call compares
 * that intent with a later view. Separately, a press state carries an action from pending to
 * committed to taken, and each press is known by the token returned when it was stored. The Bar
 * fixture submits its query on construction, so tests start with three matches and the first one
 * current.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ocr/find/find_button_intent.hpp"

namespace brivanta::ocr {
namespace {

constexpr FindAvailability kReady{true, true, true, false};

// Members are initialised in declaration order, so source and query exist before the constructor
// body submits them. The view points into state and kind, so a Bar must outlive the views taken
// from it.
struct Bar {
    FindSource source = *make_find_source(std::make_shared<const int>(3), std::make_shared<const std::string>("ab ab ab"));
    OcrFindState state;
    MarkKindState kind;
    SharedFindToken bar_token = new_find_token(), query_token = new_find_token();
    std::string query = "ab";
    Bar() { EXPECT_TRUE(submit_find_query(state, source, query, kReady).has_value()); }
    FindBarView view() const {
        return {&state, source, kReady, true, bar_token, query_token, &kind, query, "ab"};
    }
};

TEST(FindButtonIntent, WhichButtonsCapture) {
    Bar bar;
    struct Case {
        FindAction action;
        bool captures;
    };
    // The kind menu starts closed, so ChooseWave is refused here; it is captured once menu_open is
    // set below.
    const std::vector<Case> closed_menu = {
        {FindAction::Previous, true}, {FindAction::Next, true},        {FindAction::Select, true},
        {FindAction::MarkAll, true},  {FindAction::ToggleKindMenu, true}, {FindAction::ChooseWave, false},
        {FindAction::Open, false},    {FindAction::Close, false},
    };
    for (const auto& c : closed_menu) {
        EXPECT_EQ(capture_find_button_intent(c.action, bar.view()).has_value(), c.captures) << int(c.action);
    }
    bar.kind.menu_open = true;
    EXPECT_TRUE(capture_find_button_intent(FindAction::ChooseWave, bar.view()).has_value());
    const auto select = capture_find_button_intent(FindAction::Select, bar.view());
    EXPECT_EQ(select->match->index, 0u);
    EXPECT_EQ(capture_find_button_intent(FindAction::MarkAll, bar.view())->marking->count, 3u);

    // A reset drops the current match but keeps the match list, so Select no longer has a match to
    // carry.
    reset_find_state(bar.state);
    EXPECT_FALSE(capture_find_button_intent(FindAction::Select, bar.view()).has_value());
    auto unverified = bar.view();
    unverified.source_verified = false;
    EXPECT_FALSE(capture_find_button_intent(FindAction::Next, unverified).has_value());
    auto composing = bar.view();
    composing.availability.composing = true;
    EXPECT_FALSE(capture_find_button_intent(FindAction::Next, composing).has_value());
}

TEST(FindButtonIntent, AnyChangeBeforeTheReleaseRefusesThePress) {
    struct Case {
        const char* name;
        void (*change)(Bar&);
    };
    const std::vector<Case> cases = {
        {"another current match", [](Bar& b) { step_find_match(b.state, b.source, false, kReady); }},
        {"a new query token", [](Bar& b) { b.query_token = new_find_token(); }},
        {"typed text", [](Bar& b) { b.query = "ab "; }},
        {"another kind", [](Bar& b) { update_mark_kind_state(b.kind, FindAction::ChooseStrike); }},
        {"another source", [](Bar& b) {
             b.source = *make_find_source(std::make_shared<const int>(3), std::make_shared<const std::string>("ab ab ab"));
         }},
    };
    for (const auto& c : cases) {
        // A fresh Bar for each case keeps the changes apart, and the check before the change shows
        // that the refusal comes from it.
        Bar bar;
        const auto intent = capture_find_button_intent(FindAction::Select, bar.view());
        ASSERT_TRUE(intent.has_value());
        EXPECT_TRUE(find_button_intent_matches(*intent, bar.view())) << c.name;
        c.change(bar);
        EXPECT_FALSE(find_button_intent_matches(*intent, bar.view())) << c.name;
    }
}

TEST(FindPressState, PressCommitTakeOnce) {
    FindPressState<FindAction> state;
    const auto first = store_pending_find_press(state, FindAction::Next);
    // A foreign token must leave the pending press alone.
    drop_find_press_with_token(state, new_find_token());
    ASSERT_TRUE(state.pending.has_value());
    // The second press replaces the pending first one, so only its token works after the commit.
    const auto second = store_pending_find_press(state, FindAction::Previous);
    EXPECT_FALSE(committed_find_press_is_for(state, second));
    ASSERT_TRUE(commit_pending_find_press(state));
    EXPECT_TRUE(committed_find_press_is_for(state, second));
    EXPECT_FALSE(committed_find_press_is_for(state, first));
    // Taking with the old token returns nothing and leaves the committed press in place for its
    // owner.
    EXPECT_FALSE(take_committed_find_press(state, first).has_value());
    EXPECT_EQ(take_committed_find_press(state, second), FindAction::Previous);
    EXPECT_FALSE(take_committed_find_press(state, second).has_value());
    // A new press clears the committed one; the release listener drops only its own press.
    const auto third = store_pending_find_press(state, FindAction::Select);
    EXPECT_FALSE(state.committed.has_value());
    drop_find_press_with_token(state, third);
    EXPECT_FALSE(state.pending.has_value());
    store_pending_find_press(state, FindAction::MarkAll);
    cancel_find_presses(state);
    EXPECT_FALSE(commit_pending_find_press(state));
}

}  // namespace
}  // namespace brivanta::ocr
