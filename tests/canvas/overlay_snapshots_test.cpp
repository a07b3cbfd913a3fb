#include <gtest/gtest.h>

#include "canvas/text_result/overlay_snapshots.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

const int kOwner = 0, kMarks = 0, kResult = 0, kOther = 0;

TEST(OverlaySnapshots, PressSnapshotNoLongerMatchesAfterAMark) {
    const OverlayResultHandles handles{&kOwner, &kMarks, &kResult, 4, 9};
    const auto at_press = overlay_result_snapshot(true, key_with(3), handles);
    ASSERT_TRUE(at_press);
    EXPECT_FALSE(overlay_result_snapshot(false, key_with(3), handles));
    EXPECT_FALSE(overlay_result_snapshot(true, std::nullopt, handles));

    struct Case {
        const char* what;
        render::CaptureContentKey key;
        OverlayResultHandles handles;
        bool equal;
    };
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
        ASSERT_TRUE(fresh) << c.what;
        EXPECT_EQ(overlay_snapshot_equals(*at_press, *fresh), c.equal) << c.what;
    }
}

TEST(OverlaySnapshots, LineRetryRangeAndRefusal) {
    const TextRange pending{4, 9}, selection{2, 6}, empty{3, 3};
    EXPECT_EQ(line_retry_range(true, pending, selection), pending);
    EXPECT_EQ(line_retry_range(true, std::nullopt, selection), std::nullopt);
    EXPECT_EQ(line_retry_range(false, pending, selection), selection);
    EXPECT_EQ(line_retry_range(false, pending, empty), std::nullopt);
    EXPECT_EQ(line_retry_range(false, pending, std::nullopt), std::nullopt);

    struct Case {
        const char* what;
        bool allowed;
        InFlightMarkers first, second;
        bool text_matches;
        std::optional<std::uint8_t> refusal;
    };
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

}  // namespace
}  // namespace brivanta::canvas
