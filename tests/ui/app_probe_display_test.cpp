#include "ui/app_probe.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.hpp"
#include "ui/entity.hpp"

namespace brivanta::ui {
namespace {

using testing::LambdaView;
using testing::UiDisplayTest;

class OtherView final : public View {
public:
    Element render(Window&) override { return div(); }
};

struct Model {
    int value = 0;
};

using AppProbeDisplay = UiDisplayTest;

Element plain(Window&) { return div().bg(rgb(0x202020)); }

TEST_F(AppProbeDisplay, ObserversRunOnceWhenTheOutermostProbeEndsBeforeItReturns) {
    Window& window = open({0, 0, 120, 80}, plain);
    auto model = Entity<Model>::make();
    std::vector<int> seen;
    Subscription s = model.observe([&] { seen.push_back(model.read().value); });

    auto answer = probe_window<LambdaView>(*app_, window.handle(), [&](LambdaView&, Window& w, App& app) {
        EXPECT_EQ(&app, app_.get());
        model.update([](Model& m) { m.value = 1; });
        // A probe run from inside another update leaves the flush to the outer one.
        probe_application(app, [&](App&) { model.update([](Model& m) { m.value = 2; }); });
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(app.effects().pending_updates(), 1u);
        return w.handle().id * 10;
    });

    ASSERT_TRUE(answer) << answer.error().message().en;
    EXPECT_EQ(*answer, window.handle().id * 10);
    // Both notifications ran after the probe body, each with the value as it ended.
    EXPECT_EQ(seen, (std::vector<int>{2, 2}));
    EXPECT_EQ(app_->effects().pending_updates(), 0u);
}

TEST_F(AppProbeDisplay, RefusesAClosedWindowOrARootOfAnotherType) {
    Window& window = open({0, 0, 120, 80}, plain);
    const WindowHandle handle = window.handle();
    bool ran = false;
    auto wrong = probe_window<OtherView>(*app_, handle, [&](OtherView&, Window&, App&) { ran = true; });
    EXPECT_FALSE(wrong);
    ASSERT_TRUE(app_->close_window(handle));
    auto closed = probe_window<LambdaView>(*app_, handle, [&](LambdaView&, Window&, App&) { ran = true; });
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().message().en, window_closed_error().message().en);
    EXPECT_FALSE(ran);
    EXPECT_EQ(app_->effects().pending_updates(), 0u);
}

TEST_F(AppProbeDisplay, AClosureAnsweringWithAResultPassesItOnUnwrapped) {
    Window& window = open({0, 0, 120, 80}, plain);
    const auto failed = probe_window<LambdaView>(*app_, window.handle(), [](LambdaView&, Window&, App&) -> core::Result<int> {
        return core::Error::internal("缺少画布");
    });
    static_assert(std::is_same_v<std::remove_const_t<decltype(failed)>, core::Result<int>>);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().zh, "缺少画布");
    const auto fine = probe_window<LambdaView>(*app_, window.handle(),
                                               [](LambdaView&, Window&, App&) -> core::Result<int> { return 5; });
    ASSERT_TRUE(fine);
    EXPECT_EQ(*fine, 5);
}

} // namespace
} // namespace brivanta::ui
