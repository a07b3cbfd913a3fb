#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "capture_view/capture_view.hpp"
#include "capture_view/translation/local_image_job.hpp"

namespace brivanta::capture_view::testing {

// The window's background pool, run by the test on its own thread: each job's step follows it.
struct InlineBackground {
    std::deque<std::function<ViewStep()>> queued;
    void install(CaptureView& view) {
        view.image_translation.lend_background([this](std::function<ViewStep()> work) { queued.push_back(std::move(work)); });
    }
    void run(CaptureView& view, CaptureHost& host) {
        while (!queued.empty()) {
            auto work = std::move(queued.front());
            queued.pop_front();
            if (auto step = work()) step(view, host);
        }
    }
};

}  // namespace brivanta::capture_view::testing
