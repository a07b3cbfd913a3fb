#include <gtest/gtest.h>

#include "fake_duplication.hpp"
#include "grab/live_capture.hpp"

namespace brivanta::grab {
namespace {

using testing::FakeClock;
using testing::FakeDuplication;

core::Error failure(const char* text) { return core::Error::io({text, text}); }

TEST(FrameLease, CopyThatCompletesAtOnceReturnsTheFrameOnce) {
    FakeDuplication duplication({0, 0, 4, 4});
    FakeClock clock;
    FrameLease lease(duplication, clock.lease_clock());
    ASSERT_TRUE(lease.submit_frame_copy([] { return core::ok(); }));
    const auto twice = lease.submit_frame_copy([] { return core::ok(); });
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message().zh, "桌面帧租约不能重复提交拷贝");
    EXPECT_TRUE(std::move(lease).finish(core::Result<int>(7)));
    EXPECT_EQ(duplication.releases, 1);
}

TEST(FrameLease, CollectsEveryFailureFirstFirst) {
    struct Case {
        const char* name;
        std::deque<core::Result<bool>> answers;
        int lose_after;
        std::optional<core::Error> body;
        bool cancel;
        std::string want_zh;
    };
    const Case cases[] = {
        {"device lost alone", {false}, 3, std::nullopt, false, "设备已移除"},
        {"copy failure then device lost", {false}, 3, failure("拷贝失败"), false, "拷贝失败；GPU 设备失效：设备已移除"},
        {"slow GPU finishes after the time-out", {core::Result<bool>(false)}, -1, std::nullopt, false,
         "GPU 截图同步等待超过两秒"},
        {"query keeps failing: bounded at two seconds", {core::Result<bool>(failure("查询失败"))}, -1, std::nullopt,
         false, "查询失败；GPU 本地等待超时：GPU 截图同步等待超过两秒"},
        {"cancelled while waiting", {false, false, true}, -1, std::nullopt, true, "采集已取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDuplication duplication({0, 0, 4, 4});
        duplication.fake_device.answers = c.answers;
        duplication.fake_device.lose_after_polls = c.lose_after;
        FakeClock clock;
        if (std::string(c.name).starts_with("slow")) {
            // Pending for 2.5 s of fake time, then done.
            duplication.fake_device.answers.assign(2600, core::Result<bool>(false));
            duplication.fake_device.answers.push_back(true);
        }
        FrameLease lease(duplication, clock.lease_clock());
        ASSERT_TRUE(lease.submit_frame_copy([] { return core::ok(); }));
        const CancelCheck cancel = c.cancel ? CancelCheck([] { return true; }) : CancelCheck();
        const auto result = std::move(lease).finish_without_result(c.body, cancel);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, c.want_zh);
        EXPECT_EQ(duplication.releases, 1);
    }
}

TEST(FrameLease, WithoutACopyOnlyChecksAndReturns) {
    FakeDuplication duplication({0, 0, 4, 4});
    FrameLease lease(duplication, FakeClock{}.lease_clock());
    EXPECT_TRUE(std::move(lease).finish_without_result(std::nullopt));
    EXPECT_EQ(duplication.fake_device.polls, 0);
    EXPECT_EQ(duplication.releases, 1);
}

// Two outputs side by side with a gap below the shorter one.
struct TwoOutputs {
    FakeDuplication* left;
    FakeDuplication* right;
    std::vector<std::unique_ptr<platform::OutputDuplication>> owned;
    TwoOutputs() {
        auto a = std::make_unique<FakeDuplication>(platform::PhysicalRect{0, 0, 4, 4});
        auto b = std::make_unique<FakeDuplication>(platform::PhysicalRect{4, 0, 4, 2});
        a->push_frame(10);
        b->push_frame(20);
        left = a.get();
        right = b.get();
        owned.push_back(std::move(a));
        owned.push_back(std::move(b));
    }
};

TEST(LiveCapture, ReadsAcrossOutputsAndRereadsWithoutNewFrames) {
    TwoOutputs outputs;
    auto session = LiveCapture::begin(std::move(outputs.owned), std::nullopt, {}, FakeClock{}.lease_clock());
    ASSERT_TRUE(session) << session.error().message().en;
    const auto first = session->read_region({3, 1, 2, 2});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixels, (std::vector<std::uint8_t>{10, 0, 0, 255, 20, 0, 0, 255, 10, 0, 0, 255, 0, 0, 0, 255}));
    const int acquires = outputs.left->acquires;
    const auto second = session->read_region({3, 1, 2, 2});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pixels, first->pixels);
    EXPECT_EQ(outputs.left->acquires, acquires + 1);
    EXPECT_EQ(outputs.left->releases, 1);  // the later acquire found nothing to return

    outputs.left->push_frame(99);
    const auto changed = session->read_region({0, 0, 1, 1});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->pixels[0], 99);
}

TEST(LiveCapture, ReadsIntoOneBufferWithoutStaleGaps) {
    TwoOutputs outputs;
    auto session = LiveCapture::begin(std::move(outputs.owned), std::nullopt, {}, FakeClock{}.lease_clock());
    ASSERT_TRUE(session);
    LiveAreaPixels into;
    // A buffer already filled with other content, as after an earlier read of the same size.
    into.pixels.assign(16, 77);
    const std::uint8_t* storage = into.pixels.data();
    struct Read {
        const char* name;
        core::DesktopRect area;
        std::vector<std::uint8_t> want;
    };
    const Read reads[] = {
        {"across the gap", {3, 1, 2, 2}, {10, 0, 0, 255, 20, 0, 0, 255, 10, 0, 0, 255, 0, 0, 0, 255}},
        {"inside the right output", {4, 0, 2, 2}, {20, 0, 0, 255, 20, 0, 0, 255, 20, 0, 0, 255, 20, 0, 0, 255}},
        {"across the gap again", {3, 1, 2, 2}, {10, 0, 0, 255, 20, 0, 0, 255, 10, 0, 0, 255, 0, 0, 0, 255}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        ASSERT_TRUE(session->read_region_into(read.area, into));
        EXPECT_EQ(into.pixels, read.want);
        EXPECT_EQ(into.width, 2u);
        EXPECT_EQ(into.height, 2u);
        EXPECT_EQ(into.pixels.data(), storage);
    }
}

TEST(LiveCapture, ModeChangeFailsTheOutputForGood) {
    TwoOutputs outputs;
    auto session = LiveCapture::begin(std::move(outputs.owned), std::nullopt, {}, FakeClock{}.lease_clock());
    ASSERT_TRUE(session);
    outputs.left->push_frame(1, 8, 8);
    const auto changed = session->read_region({0, 0, 2, 2});
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().message().zh, "显示器模式变化，采集已停止");
    const auto again = session->read_region({0, 0, 2, 2});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message().zh, "桌面采集通道已失败，不能再次获取或提交帧");
    EXPECT_TRUE(session->read_region({5, 0, 1, 1}));  // the other output still works
}

TEST(LiveCapture, RegionSessionsRefuseAreasOutsideTheirRegion) {
    TwoOutputs outputs;
    auto session = LiveCapture::begin(std::move(outputs.owned), core::DesktopRect{1, 1, 4, 1}, {}, FakeClock{}.lease_clock());
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->read_region({1, 1, 4, 1}));
    const auto outside = session->read_region({0, 0, 2, 2});
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message().en, "Capture area exceeds the initial selection; restart capture");
    TwoOutputs other;
    const auto refused = LiveCapture::begin(std::move(other.owned), core::DesktopRect{0, 0, 9, 1}, {}, FakeClock{}.lease_clock());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Capture area is outside the active displays");
}

}  // namespace
}  // namespace brivanta::grab
