#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"

// The window images a pin has shown, by their process-unique ids (a `ui::RenderImage`'s): an image
// leaves the window only in the first frame that no longer lists it, and one whose release fails
// is retried every frame.
namespace brivanta::pin_window {

class PreviewImageLifecycle {
public:
    // Once per pin frame: `shown` are this frame's image ids (a repeat counts once), `dropped`
    // further images to let go; `release` takes an image out of the window. Answers the last
    // release failure's text, if any.
    std::optional<std::string> retire(std::span<const std::uint64_t> shown, std::span<const std::uint64_t> dropped,
                                      const std::function<core::Result<void>(std::uint64_t)>& release);

    const std::vector<std::uint64_t>& current() const { return current_; }
    const std::vector<std::uint64_t>& retired() const { return retired_; }
    std::uint64_t retired_count() const { return retired_count_; }
    std::uint64_t released_count() const { return released_count_; }

private:
    std::vector<std::uint64_t> current_;
    std::vector<std::uint64_t> retired_;
    std::uint64_t retired_count_ = 0;
    std::uint64_t released_count_ = 0;
};

}  // namespace brivanta::pin_window
