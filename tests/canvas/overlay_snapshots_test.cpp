/*
 * Guards the rules that keep late or repeated work from landing on the wrong text overlay. A
 * snapshot taken at a press is compared with a fresh one, and any difference in content key or
 * handles means the overlay has changed since. The other tests cover which range a line retry
 * uses, when a retry is refused, whether a batch of marks still belongs to the area, and which
 * word lies round the caret. They mostly start from a state that passes and break one condition a
 * row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "canvas/text_result/overlay_snapshots.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

// All four hold 0 on purpose: only their addresses serve as identities, so a comparison by value
// would not tell them apart.
const int kOwner = 0, kMarks = 0, kResult = 0, kOther = 0;

TEST(OverlaySnapshots, PressSnapshotNoLongerMatchesAfterAMark) {
    const OverlayResultHandles handles{&kOwner, &kMarks, &kResult, 4, 9};
    const auto at_press = overlay_result_snapshot(true, key_with(3), handles);
    ASSERT_TRUE(at_press);
    // There is no snapshot at all when the flag is off or the content key is absent.
    EXPECT_FALSE(overlay_result_snapshot(false, key_with(3), handles));
    EXPECT_FALSE(overlay_result_snapshot(true, std::nullopt, handles));

    struct Case {
        const char* what;
        render::CaptureContentKey key;
        OverlayResultHandles handles;
        bool equal;
    };
    // Each copy differs from the handles at the press in one field, so a comparison that leaves
    // out that field fails on its own row.
    auto other_result = handles, reinstalled = handles, other_marks = handles;
    other_result.result = &kOther;
    reinstalled.install_token = 10;
    other_marks.mark_session = &kOther;
    auto edited = key_with(3);
    edited.edit_revision = 1;
    const Case cases[] = {
        {"unchanged", key_with(3), handles, true},
        {"a mark changed the document", key_with(4), handles, false},
        {"an edit revision moved", edited, handles, false},
        {"selection moved", key_with(3, {11, 10, 50, 40}), handles, false},
        {"another result shown", key_with(3), other_result, false},
        {"result installed again", key_with(3), reinstalled, false},
        {"another mark session", key_with(3), other_marks, false},
    };
    for (const auto& c : cases) {
        const auto fresh = overlay_result_snapshot(true, c.key, c.handles);
        // Both sides are dereferenced below, so a missing snapshot has to end the test here.
        ASSERT_TRUE(fresh) << c.what;
        EXPECT_EQ(overlay_snapshot_equals(*at_press, *fresh), c.equal) << c.what;
    }
}

TEST(OverlaySnapshots, LineRetryRangeAndRefusal) {
    const TextRange pending{4, 9}, selection{2, 6}, empty{3, 3};
    EXPECT_EQ(line_retry_range(true, pending, selection), pending);
    // With the flag on only the pending range counts; the selection doesn't step in when there is
    // none.
    EXPECT_EQ(line_retry_range(true, std::nullopt, selection), std::nullopt);
    EXPECT_EQ(line_retry_range(false, pending, selection), selection);
    // With the flag off the pending range is ignored, and an empty selection such as {3, 3} counts
    // as none.
    EXPECT_EQ(line_retry_range(false, pending, empty), std::nullopt);
    EXPECT_EQ(line_retry_range(false, pending, std::nullopt), std::nullopt);

    struct Case {
        const char* what;
        bool allowed;
        InFlightMarkers first, second;
        bool text_matches;
        std::optional<std::uint8_t> refusal;
    };
    // A pair of unequal markers, such as {3, 2}, means that a retry is in flight. The second row
    // breaks several conditions at once and still expects 0, so the permission is judged before
    // the rest, which all give 1.
    const Case cases[] = {
        {"ready", true, {2, 2}, {1, 1}, true, std::nullopt},
        {"not allowed", false, {3, 2}, {1, 1}, false, 0},
        {"first retry in flight", true, {3, 2}, {1, 1}, true, 1},
        {"second retry in flight", true, {2, 2}, {2, 1}, true, 1},
        {"overlay text changed", true, {2, 2}, {1, 1}, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line_retry_refusal(c.allowed, c.first, c.second, c.text_matches), c.refusal) << c.what;
}

TEST(OverlaySnapshots, MarkBatchAppliesOnlyToTheAreaItWasMadeFor) {
    struct Case {
        const char* what;
        render::CaptureContentKey overlay;
        std::optional<std::string_view> batch_text;
        bool accepts;
        bool applies;
    };
    auto other_source = key_with(3);
    other_source.source.canvas_size = {0, 0, 801, 600};
    // The batch was made for key_with(3). Its own marks move the revisions, so key_with(5) still
    // fits, while the selection and the source must be the same. The text must match in full: "报价"
    // is only the start of "报价单" and is refused.
    const Case cases[] = {
        {"same area, revisions moved by the batch", key_with(5), "报价单", true, true},
        {"selection moved, same text", key_with(3, {12, 10, 50, 40}), "报价单", true, false},
        {"another source", other_source, "报价单", true, false},
        {"other text", key_with(3), "报价", true, false},
        {"no batch text", key_with(3), std::nullopt, true, false},
        {"mark session refuses the document", key_with(3), "报价单", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mark_batch_applies(c.overlay, key_with(3), c.batch_text, "报价单", c.accepts), c.applies) << c.what;
}

TEST(OverlaySnapshots, WordRoundTheCaretOnlyWhileEverythingAgrees) {
    OverlayWordFacts ready;
    ready.cursor_accepted = ready.same_overlay = ready.key_matches = ready.input_state_agrees = true;
    ready.idle_selection = ready.has_layout = true;
    // A collapsed selection: the word is looked up only when nothing is selected, and this range
    // has to equal the one in the text state.
    ready.caret_selection = TextRange{7, 7};
    ready.text_state_range = TextRange{7, 7};
    ready.text = "total: amount 42";
    ready.caret = 9;  // inside "amount" (7 … 13)
    // The end is exclusive: "amount" takes up 7 to 12. The caret field picks the word, as the row
    // with the caret on the space at 6 finds none although both ranges stay at {7, 7}.
    EXPECT_EQ(overlay_word_range(ready), (TextRange{7, 13}));

    struct Case {
        const char* what;
        std::function<void(OverlayWordFacts&)> change;
    };
    const Case cases[] = {
        {"cursor not accepted", [](auto& f) { f.cursor_accepted = false; }},
        {"another overlay", [](auto& f) { f.same_overlay = false; }},
        {"key moved", [](auto& f) { f.key_matches = false; }},
        {"panel text edited", [](auto& f) { f.input_state_agrees = false; }},
        {"dragging", [](auto& f) { f.idle_selection = false; }},
        {"no layout", [](auto& f) { f.has_layout = false; }},
        {"no caret selection", [](auto& f) { f.caret_selection.reset(); }},
        {"caret selection differs from the text state", [](auto& f) { f.text_state_range = {7, 9}; }},
        {"caret on a space", [](auto& f) { f.caret = 6; }},
    };
    for (const auto& c : cases) {
        auto f = ready;
        c.change(f);
        EXPECT_EQ(overlay_word_range(f), std::nullopt) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::canvas
