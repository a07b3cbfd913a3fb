/*
 * Decides when a control query must stop and shapes the layers it found into the final stack. A
 * token ties a query to the generation it was made for, and a budget adds a time limit and, during
 * a walk, the element the pointer must stay in. check_probe_budget() tests cancellation before
 * time, so a query that is both stale and late reports the cancellation.
 */
#include "detection/control_probe_budget.hpp"

#include <algorithm>

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

core::Error cancelled_error() {
    return core::Error::untranslated(core::ErrorKind::cancelled, std::string(kQueryCancelledText));
}

bool token_current(const ControlQueryToken& token) {
    return token.cells->generation.load(std::memory_order_acquire) == token.expected_generation &&
           !token.cancelled->load(std::memory_order_acquire);
}

// Whether the newest pointer still lies inside the element the walk is in.
bool pointer_inside_containment(const ProbeBudget& budget) {
    // Reverses pack_probe_pointer(), so the token must be set. The offset is taken in 64 bits
    // because two 32-bit values can differ by more than 32 bits hold; with the desktop at x -1920,
    // a pointer at -5 becomes 1915.
    const std::uint64_t packed = budget.token->cells->pointer.load(std::memory_order_acquire);
    const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32));
    const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed & 0xFFFF'FFFFu));
    const auto& desktop = budget.containment_desktop;
    const std::int64_t px = std::int64_t{x} - desktop.x;
    const std::int64_t py = std::int64_t{y} - desktop.y;
    if (px < 0 || py < 0 || px >= desktop.width || py >= desktop.height || px > INT32_MAX ||
        py > INT32_MAX)
        return false;
    const auto& r = budget.containment;
    return r.x <= px && px < std::int64_t{r.x} + r.width && r.y <= py &&
           py < std::int64_t{r.y} + r.height;
}

}  // namespace

std::uint64_t pack_probe_pointer(core::Point<std::int32_t> screen_point) {
    // Each half goes through an unsigned 32-bit cast first; a negative y would otherwise
    // sign-extend and overwrite the x half.
    return (std::uint64_t{static_cast<std::uint32_t>(screen_point.x)} << 32) |
           static_cast<std::uint32_t>(screen_point.y);
}

ControlQueryToken make_control_query_token(std::shared_ptr<const ProbeCells> cells,
                                           std::uint64_t expected_generation) {
    // Each call makes a new flag, so a query that cancels itself leaves others on the same cells
    // running, while copies of its token see it.
    return {std::move(cells), std::make_shared<std::atomic<bool>>(false), expected_generation};
}

core::Result<void> check_control_query_token(const ControlQueryToken& token) {
    if (!token_current(token)) return std::unexpected(cancelled_error());
    return {};
}

// The clock starts when the budget is created, so time spent before the walk counts too.
ProbeBudget ProbeBudget::hover(std::optional<ControlQueryToken> token) {
    ProbeBudget budget;
    budget.time_limit = 240ms;
    budget.node_cap = 4096;
    budget.token = std::move(token);
    return budget;
}

ProbeBudget ProbeBudget::text() {
    ProbeBudget budget;
    budget.time_limit = 500ms;
    budget.node_cap = 128;
    return budget;
}

core::Result<void> check_probe_cancel(const ProbeBudget& budget) {
    if (!budget.token) return {};
    if (!token_current(*budget.token)) return std::unexpected(cancelled_error());
    if (budget.containment_set && !pointer_inside_containment(budget)) {
        // Once the pointer has left, every later test of this query fails too.
        budget.token->cancelled->store(true, std::memory_order_release);
        return std::unexpected(cancelled_error());
    }
    return {};
}

core::Result<void> check_probe_budget(const ProbeBudget& budget) {
    BRIVANTA_TRY_VOID(check_probe_cancel(budget));
    if (std::chrono::steady_clock::now() - budget.start >= budget.time_limit) {
        return std::unexpected(
            core::Error::untranslated(core::ErrorKind::budget, std::string(kBudgetExceededText)));
    }
    return {};
}

core::Error format_accessibility_error(std::string_view call, std::string_view code) {
    return core::Error::untranslated(core::ErrorKind::io, "AT-SPI " + std::string(call) + " 失败（" +
                                                              std::string(code) + "）");
}

std::vector<ControlLayer> build_control_layers(const WindowTarget& target,
                                               const std::vector<ControlLayer>& found) {
    std::vector<ControlLayer> layers;
    layers.reserve(found.size() + 1);
    // Layers A, B, A, then an unlabelled one and C, become A, B and the window. Skipping the
    // window's own rectangle leaves it to the titled layer added last, so the stack has an entry
    // even when nothing was found.
    for (const auto& layer : found) {
        if (!layer.label) break;
        const bool repeated =
            layer.rect == target.rect ||
            std::any_of(layers.begin(), layers.end(), [&](const ControlLayer& taken) { return taken.rect == layer.rect; });
        if (!repeated) layers.push_back(layer);
    }
    layers.push_back({target.title, target.rect});
    return layers;
}

}  // namespace brivanta::detection
