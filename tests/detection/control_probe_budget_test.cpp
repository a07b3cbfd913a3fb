#include <gtest/gtest.h>

#include "detection/control_probe_budget.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

std::string text_of(const core::Result<void>& result) {
    return result ? std::string() : result.error().message().zh;
}

TEST(ControlProbeBudget, NewerPointerOrGenerationCancelsTheQuery) {
    auto cells = std::make_shared<ProbeCells>();
    cells->generation = 5;
    const auto token = make_control_query_token(cells, 5);
    EXPECT_TRUE(check_control_query_token(token));
    cells->generation = 6;
    EXPECT_EQ(text_of(check_control_query_token(token)), kQueryCancelledText);
}

TEST(ControlProbeBudget, LeavingTheExaminedElementCancelsForGood) {
    auto cells = std::make_shared<ProbeCells>();
    auto budget = ProbeBudget::hover(make_control_query_token(cells, 0));
    // Desktop starts left of the primary monitor; the button sits at desktop (100, 50) 80 × 30.
    budget.containment_desktop = {-1920, 0, 3840, 1080};
    budget.containment = {100, 50, 80, 30};
    budget.containment_set = true;

    cells->pointer = pack_probe_pointer({-1920 + 120, 60});
    EXPECT_TRUE(check_probe_cancel(budget));
    // Moving within the button keeps the query.
    cells->pointer = pack_probe_pointer({-1920 + 179, 79});
    EXPECT_TRUE(check_probe_cancel(budget));
    // One pixel right of it (x 180 is outside) cancels, and returning does not revive it.
    cells->pointer = pack_probe_pointer({-1920 + 180, 79});
    EXPECT_EQ(text_of(check_probe_cancel(budget)), kQueryCancelledText);
    cells->pointer = pack_probe_pointer({-1920 + 120, 60});
    EXPECT_EQ(text_of(check_probe_cancel(budget)), kQueryCancelledText);
    EXPECT_EQ(text_of(check_control_query_token(*budget.token)), kQueryCancelledText);
}

TEST(ControlProbeBudget, TimeLimitsAndTheirShapes) {
    auto hover = ProbeBudget::hover(std::nullopt);
    EXPECT_EQ(hover.time_limit, 240ms);
    EXPECT_EQ(hover.node_cap, 4096u);
    EXPECT_TRUE(check_probe_budget(hover));
    hover.start -= 240ms;
    EXPECT_EQ(text_of(check_probe_budget(hover)), kBudgetExceededText);

    const auto text = ProbeBudget::text();
    EXPECT_EQ(text.time_limit, 500ms);
    EXPECT_EQ(text.node_cap, 128u);
    EXPECT_FALSE(text.token);
    EXPECT_EQ(format_accessibility_error("GetExtents", "org.a11y.atspi.Error 3").message().zh,
              "AT-SPI GetExtents 失败（org.a11y.atspi.Error 3）");
}

TEST(ControlProbeBudget, LayerStackDropsRepeatsAndStopsAtTheFirstMiss) {
    WindowTarget target;
    target.title = "Editor";
    target.rect = {0, 0, 800, 600};
    const std::vector<ControlLayer> found{
        {"", {10, 10, 50, 20}},
        {"", {10, 10, 50, 20}},     // a nested element with the same rectangle
        {"", {0, 0, 800, 600}},     // the window's own rectangle
        {"", {5, 5, 200, 100}},
        {std::nullopt, {0, 0, 400, 300}},  // does not hold the point: the walk stops here
        {"", {0, 0, 400, 600}},
    };
    const auto layers = build_control_layers(target, found);
    const std::vector<ControlLayer> want{
        {"", {10, 10, 50, 20}}, {"", {5, 5, 200, 100}}, {"Editor", {0, 0, 800, 600}}};
    EXPECT_EQ(layers, want);
}

}  // namespace
}  // namespace brivanta::detection
