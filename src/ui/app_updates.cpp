#include "ui/app_updates.hpp"

#include <utility>

#include "ui/app.hpp"

namespace brivanta::ui {

void EffectQueue::leave() {
    // Flushed while the outermost update is still counted, so that an effect entering an update
    // of its own nests inside this one instead of starting a second flush.
    if (pending_updates_ == 1 && !flushing_) {
        flushing_ = true;
        struct EndFlush {
            bool& flag;
            ~EndFlush() { flag = false; }
        } end_flush{flushing_};
        while (!effects_.empty()) {
            auto effect = std::move(effects_.front());
            effects_.pop_front();
            effect();
        }
    }
    --pending_updates_;
}

void EffectQueue::defer(std::function<void()> effect) {
    if (pending_updates_ == 0 && !flushing_) {
        effect();
        return;
    }
    effects_.push_back(std::move(effect));
}

void run_effect(std::function<void()> effect) {
    if (App::exists()) {
        App::current().effects().defer(std::move(effect));
    } else {
        effect();
    }
}

} // namespace brivanta::ui
