#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "tools/tool_host.hpp"
#include "ui/element.hpp"

namespace brivanta::tools {
namespace {

// A tool view whose idle answer the test sets; it remembers which request built it.
class FakeToolView : public ToolView {
public:
    explicit FakeToolView(int from) : request(from) {}
    ui::Element render(ui::Window&) override { return ui::div(); }
    bool tool_idle() const override { return idle; }
    bool tool_close_requested(ui::Window&) override { return true; }
    ui::FocusHandle tool_focus() const override { return focus; }

    int request;
    bool idle = true;
    ui::FocusHandle focus;
};

class OtherToolView final : public FakeToolView {
public:
    using FakeToolView::FakeToolView;
};

class ToolHostTest : public ui::testing::UiDisplayTest {
protected:
    template <class V = FakeToolView>
    ui::WindowHandle open(const std::string& key, const std::string& title, int request) {
        const ToolWindowSpec spec{key, title, {1120, 780}, {640, 480}};
        auto opened = open_tool_window<V>(*app_, spec, [request](ui::Window&) { return std::make_shared<V>(request); });
        EXPECT_TRUE(opened) << opened.error().message().en;
        return opened ? *opened : ui::WindowHandle{};
    }

    FakeToolView& view(ui::WindowHandle handle) { return dynamic_cast<FakeToolView&>(app_->window(handle)->root()); }
};

TEST_F(ToolHostTest, AnIdleWindowOfTheKeyIsRebuiltBusyOrClosedOnesAreNot) {
    const ui::WindowHandle first = open("collage", "first", 1);
    const ui::WindowHandle again = open("collage", "second", 2);
    EXPECT_EQ(again, first);
    EXPECT_EQ(view(first).request, 2);
    EXPECT_EQ(app_->window(first)->title(), "second");

    // A saving window stays; the next request opens a second one, and a third reuses the second.
    view(first).idle = false;
    const ui::WindowHandle second = open("collage", "third", 3);
    EXPECT_NE(second, first);
    EXPECT_EQ(view(first).request, 2);
    const ui::WindowHandle third = open("collage", "fourth", 4);
    EXPECT_EQ(third, second);
    EXPECT_EQ(view(second).request, 4);

    // Another key, or another view type under the key, never reuses the window.
    EXPECT_NE(open("pdf", "pdf", 5), second);
    EXPECT_NE(open<OtherToolView>("collage", "other", 6), second);

    // A closed window's entry only fails: the next request opens a new window.
    const ui::WindowHandle other = open<OtherToolView>("collage", "other again", 7);
    ASSERT_TRUE(app_->close_window(other));
    ASSERT_TRUE(wait_until([&] { return app_->window(other) == nullptr; }));
    const ui::WindowHandle reopened = open<OtherToolView>("collage", "after close", 8);
    EXPECT_NE(reopened, other);
    EXPECT_EQ(view(reopened).request, 8);
}

}  // namespace
}  // namespace brivanta::tools
