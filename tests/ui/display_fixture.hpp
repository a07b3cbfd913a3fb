#pragma once

// Shared set-up of the UI display tests: one app per test process, windows with a view made from
// a lambda, and waiting while the event loop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "event_loop.hpp"
#include "ui/app.hpp"

namespace brivanta::ui::testing {

class LambdaView final : public View {
public:
    explicit LambdaView(std::function<Element(Window&)> render) : render_(std::move(render)) {}
    Element render(Window& window) override { return render_(window); }

private:
    std::function<Element(Window&)> render_;
};

class UiDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = App::create();
        ASSERT_TRUE(created) << created.error().message().en;
        app_ = std::move(*created);
    }
    void TearDown() override { app_.reset(); }

    Window& open(platform::PhysicalRect bounds, std::function<Element(Window&)> render,
                 WindowOptions options = {}) {
        options.bounds = bounds;
        auto handle = app_->open_window(options, [render = std::move(render)](Window&) {
            return std::make_shared<LambdaView>(render);
        });
        EXPECT_TRUE(handle) << handle.error().message().en;
        Window* w = app_->window(*handle);
        EXPECT_TRUE(wait_until([&] { return w->present_serial() > 0; }));
        return *w;
    }

    static bool wait_until(const std::function<bool()>& done, int timeout_ms = 10'000) {
        return testing::wait_until(done, timeout_ms);
    }
    static void spin(int ms) { testing::spin(ms); }
    // Draws a frame and waits until it is presented.
    static void draw_frame(Window& w) {
        const auto before = w.present_serial();
        w.refresh();
        EXPECT_TRUE(wait_until([&] { return w.present_serial() > before; }));
    }
    // The texts the window's view draws now, in tree order; none once the window has closed.
    std::vector<std::string> rendered_texts(WindowHandle handle) {
        std::vector<std::string> texts;
        Window* w = app_->window(handle);
        if (!w) return texts;
        const std::function<void(const Element&)> collect = [&](const Element& element) {
            if (!element.text.empty()) texts.push_back(element.text);
            for (const auto& child : element.children) collect(child);
        };
        collect(w->root().render(*w));
        return texts;
    }
    bool shows_text(WindowHandle handle, const std::string& text) {
        return std::ranges::count(rendered_texts(handle), text) > 0;
    }
    static ReadbackDone read_back(Window& w, platform::PhysicalRect rect) {
        EXPECT_TRUE(w.request_readback(rect));
        ReadbackState state = ReadbackPending{};
        EXPECT_TRUE(wait_until([&] {
            state = w.take_readback();
            return !std::holds_alternative<ReadbackPending>(state);
        }));
        if (auto* failed = std::get_if<ReadbackFailed>(&state)) ADD_FAILURE() << failed->message;
        if (auto* done = std::get_if<ReadbackDone>(&state)) return *done;
        return {};
    }

    std::unique_ptr<App> app_;
};

} // namespace brivanta::ui::testing
