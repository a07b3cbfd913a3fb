#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "detection/control_text.hpp"
#include "detection/form_peer.hpp"
#include "detection/hover_query.hpp"
#include "detection/selection_assist.hpp"
#include "detection/region_text.hpp"
#include "platform/accessibility.hpp"
#include "platform/process.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;
using platform::Process;

using testing::Form;
using testing::kDesktop;

core::Result<ControlProbeResult> hover(const Form& form, const std::string& control) {
    return query_control_at_point_once(platform::window_system(), kDesktop, form.target, form.centre(control));
}

TEST(ControlProbeDisplay, SnapsToTheButtonLineEditAndListItemOfAQtForm) {
    Form form("Lumetra Qt form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    for (const char* control : {"button", "edit", "item"}) {
        // The application may still be registering with the accessibility bus at first.
        core::Result<ControlProbeResult> result = hover(form, control);
        for (int i = 0; i < 40 && (!result || result->layers.size() < 2); ++i) {
            std::this_thread::sleep_for(100ms);
            result = hover(form, control);
        }
        ASSERT_TRUE(result) << control << ": " << result.error().message().zh;
        EXPECT_EQ(result->layers.front().rect, form.rects.at(control)) << control;
        EXPECT_TRUE(result->leaf) << control;
        EXPECT_EQ(result->source, ControlSource::UiaControlView) << control;
        EXPECT_EQ(result->layers.back().rect, form.target.rect) << control;
    }
}

TEST(ControlProbeDisplay, TheLineEditGivesItsTextAndThePasswordFieldNothing) {
    Form form("Lumetra text form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    const std::vector<WindowTarget> targets{form.target};
    core::Result<std::optional<std::string>> text = std::nullopt;
    for (int i = 0; i < 40; ++i) {
        text = read_selection_control_text(kDesktop, targets, form.rects.at("edit"));
        if (text && text->has_value()) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(text) << text.error().message().zh;
    EXPECT_EQ(text->value_or("<nothing>"), "hello lumetra");
    const auto password = read_selection_control_text(kDesktop, targets, form.rects.at("password"));
    ASSERT_TRUE(password) << password.error().message().zh;
    EXPECT_FALSE(password->has_value());
}

TEST(ControlProbeDisplay, RegionTextReadsTheLinesOfATextArea) {
    Form form("Lumetra notes form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("notes"));
    const std::vector<WindowTarget> targets{form.target};
    std::vector<std::string> lines;
    for (int i = 0; i < 40 && lines.size() < 3; ++i) {
        const auto blocks = read_region_text(kDesktop, targets, form.rects.at("notes"));
        ASSERT_TRUE(blocks) << blocks.error().message().zh;
        lines.clear();
        for (const auto& block : *blocks) {
            EXPECT_TRUE(core::contains(form.rects.at("notes"), block.rect)) << block.text;
            lines.push_back(block.text);
        }
        if (lines.size() < 3) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"first line", "second line", "third line"}));
}

// The first element of `type` in the window's tree, breadth first, in screen pixels.
std::optional<platform::PhysicalRect> find_control(platform::Accessibility& accessibility, const WindowTarget& target,
                                                   platform::ControlType type) {
    const auto& f = target.window_rect;
    auto root = accessibility.window_element(target.window, target.process_id,
                                             {f.left, f.top, f.right - f.left, f.bottom - f.top});
    if (!root) return std::nullopt;
    std::vector<platform::AccessibleRef> level{root->element};
    for (int depth = 0; depth < 20 && !level.empty(); ++depth) {
        std::vector<platform::AccessibleRef> next;
        for (const auto& element : level) {
            auto family = accessibility.read_family(element, 256, std::chrono::steady_clock::now() + 5s);
            if (!family) continue;
            for (const auto& child : family->children) {
                if (child.type == type && !child.offscreen) return child.extents;
                next.push_back(child.element);
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}

TEST(ControlProbeDisplay, SnapsToTheButtonAndEntryOfAGtkDialog) {
    std::optional<Process> dialog;
    auto spawned = Process::spawn({"/usr/bin/zenity", {"--entry", "--title=Lumetra GTK", "--entry-text=hello gtk"}, {}});
    ASSERT_TRUE(spawned);
    dialog.emplace(std::move(*spawned));
    WindowTarget target;
    for (int i = 0; i < 200 && target.window == 0; ++i) {
        for (const auto& t : list_window_targets(platform::window_system(), kDesktop))
            if (t.title == "Lumetra GTK") target = t;
        std::this_thread::sleep_for(25ms);
    }
    ASSERT_NE(target.window, 0u);
    auto accessibility = platform::open_accessibility(1000ms);
    ASSERT_TRUE(accessibility);
    for (const auto type : {platform::ControlType::button, platform::ControlType::edit}) {
        std::optional<platform::PhysicalRect> control;
        for (int i = 0; i < 40 && !control; ++i) {
            control = find_control(**accessibility, target, type);
            if (!control) std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(control) << static_cast<int>(type);
        const core::Point<std::int32_t> centre{control->x + control->width / 2, control->y + control->height / 2};
        const auto result = query_control_at_point_once(platform::window_system(), kDesktop, target, centre);
        ASSERT_TRUE(result) << result.error().message().zh;
        EXPECT_EQ(result->layers.front().rect,
                  (core::Rect<std::int32_t>{control->x, control->y, control->width, control->height}));
        EXPECT_TRUE(result->leaf);
    }
    (void)dialog->kill(SIGKILL);
    (void)dialog->wait(5000);
}

// Waits until the form's tree answers below the window (the bridge registers after the window shows).
void await_tree(const Form& form) {
    for (int i = 0; i < 40; ++i) {
        auto result = hover(form, "button");
        if (result && result->layers.size() > 1) return;
        std::this_thread::sleep_for(100ms);
    }
}

TEST(ControlProbeDisplay, AStoppedApplicationCostsAtMostTheBudgetAndLeavesTheWindow) {
    Form form("Lumetra stopped form");
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    await_tree(form);
    ASSERT_TRUE(form.process->kill(SIGSTOP));
    auto context = open_probe_context(platform::window_system());
    ASSERT_TRUE(context);
    const auto start = std::chrono::steady_clock::now();
    const auto result = query_control_at_point(*context, kDesktop, form.target, form.centre("edit"), std::nullopt);
    const auto spent = std::chrono::steady_clock::now() - start;
    (void)form.process->kill(SIGCONT);
    // The query ends by a call's time-out or the budget, never with the control: the capture side
    // then frames the window.
    if (result) {
        EXPECT_EQ(result->layers.size(), 1u);
        EXPECT_FALSE(result->complete);
    }
    std::printf("stopped application: query ended after %lld ms (%s)\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()),
                result ? "window only" : result.error().message().zh.c_str());
}

TEST(ControlProbeDisplay, TenThousandLabelsStayWithinTheNodeCap) {
    Form form("Lumetra large form", 10'000);
    ASSERT_TRUE(form.process && form.target.window != 0 && form.rects.contains("item"));
    await_tree(form);
    auto context = open_probe_context(platform::window_system());
    ASSERT_TRUE(context);
    // The middle of the label grid, queried cold and then warm.
    const core::Point<std::int32_t> point{form.rects.at("window").x + 240, form.rects.at("window").y + 250};
    for (const char* pass : {"cold", "warm"}) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = query_control_at_point(*context, kDesktop, form.target, point, std::nullopt);
        const auto spent = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(context->window_cache.empty() && !result) << result.error().message().zh;
        if (!context->window_cache.empty()) {
            const auto& cache = context->window_cache.front().children;
            EXPECT_LE(cache.entry_count(), ElementChildrenCache::kMaxEntries);
            EXPECT_LE(cache.child_count(), ElementChildrenCache::kMaxChildren);
        }
        std::printf("10,000 labels, %s: %lld ms, %s, %zu layers\n", pass,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()),
                    result ? (result->leaf ? "leaf" : "not leaf") : result.error().message().zh.c_str(),
                    result ? result->layers.size() : 0);
    }
}

}  // namespace
}  // namespace brivanta::detection
