#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "capture_view/recognition/result_click_records.hpp"

// The press on a button of the result view (while the full-text editor is open) and the release
// that may complete it: a click acts only on the result, text and view it was started on. Between
// the press and the release the view holds a lease, whose token the listeners of the press carry;
// a reset drops it, so stale listeners can no longer act.
namespace brivanta::capture_view {

class ResultClickState {
public:
    const ResultClickPressed* pressed() const { return std::get_if<ResultClickPressed>(&state_); }
    std::uint64_t generation() const { return generation_; }
    bool holds(const ResultToken& lease) const { return pressed() && pressed()->lease == lease; }

    // Drops the lease (token, record, focus target) and bumps the generation.
    void reset() {
        state_ = Idle{};
        ++generation_;
    }
    // Replaces any stored press.
    void begin(ResultClickPressed press) {
        reset();
        state_ = std::move(press);
    }
    // Takes the stored press out; the state is idle afterwards.
    std::optional<ResultClickPressed> take() {
        auto* p = std::get_if<ResultClickPressed>(&state_);
        if (!p) return std::nullopt;
        auto taken = std::move(*p);
        reset();
        return taken;
    }
    // Drops the stored press when it carries `lease`; true when it did.
    bool cancel(const ResultToken& lease) {
        if (!holds(lease)) return false;
        reset();
        return true;
    }

private:
    struct Idle {};
    std::variant<Idle, ResultClickPressed> state_ = Idle{};
    std::uint64_t generation_ = 0;
};

}  // namespace brivanta::capture_view
