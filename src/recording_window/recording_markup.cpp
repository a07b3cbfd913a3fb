#include "recording_window/recording_markup.hpp"

#include <algorithm>

namespace brivanta::recording_window {
namespace {

void blend_span(std::uint8_t* p, std::size_t count, std::uint32_t colour) {
    const std::uint32_t a = colour >> 24;
    const std::uint8_t c[3] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                               static_cast<std::uint8_t>(colour >> 16)};
    for (std::size_t i = 0; i < count; ++i, p += 4)
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<std::uint8_t>((c[k] * a + p[k] * (255 - a) + 127) / 255);
}

// Fills [x0, x1) × [y0, y1) clipped to the frame.
void fill(std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height, std::int64_t x0, std::int64_t y0,
          std::int64_t x1, std::int64_t y1, std::uint32_t colour) {
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, width);
    y1 = std::min<std::int64_t>(y1, height);
    if (x0 >= x1 || y0 >= y1) return;
    for (std::int64_t y = y0; y < y1; ++y)
        blend_span(&bgra[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x0)) * 4],
                   static_cast<std::size_t>(x1 - x0), colour);
}

class MarkedFrames final : public recording::FrameSource {
public:
    MarkedFrames(std::unique_ptr<recording::FrameSource> inner, std::shared_ptr<const RecordingMarkup> markup,
                 std::uint32_t width, std::uint32_t height)
        : inner_(std::move(inner)), markup_(std::move(markup)), width_(width), height_(height) {}

    core::Result<void> read(std::vector<std::uint8_t>& bgra) override {
        BRIVANTA_TRY_VOID(inner_->read(bgra));
        if (const auto drawn = markup_->latest(); drawn && bgra.size() == static_cast<std::size_t>(width_) * height_ * 4)
            paint_markup(bgra, width_, height_, *drawn);
        return core::ok();
    }

private:
    std::unique_ptr<recording::FrameSource> inner_;
    std::shared_ptr<const RecordingMarkup> markup_;
    std::uint32_t width_, height_;
};

}  // namespace

void RecordingMarkup::publish(MarkupSnapshot rects) {
    std::lock_guard guard(lock_);
    has_markup_.store(!rects.empty(), std::memory_order_release);
    snapshot_ = rects.empty() ? nullptr : std::make_shared<const MarkupSnapshot>(std::move(rects));
}

std::shared_ptr<const MarkupSnapshot> RecordingMarkup::latest() const {
    if (hidden() || !has_markup_.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard guard(lock_);
    return snapshot_;
}

void paint_markup(std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height, const MarkupSnapshot& markup) {
    for (const auto& m : markup) {
        const std::int64_t x0 = m.rect.x;
        const std::int64_t y0 = m.rect.y;
        const std::int64_t x1 = x0 + m.rect.width;
        const std::int64_t y1 = y0 + m.rect.height;
        const std::int64_t w = std::clamp<std::int64_t>(m.width, 1, std::max<std::int64_t>(1, std::min(m.rect.width, m.rect.height) / 2));
        fill(bgra, width, height, x0, y0, x1, y0 + w, m.colour);   // top
        fill(bgra, width, height, x0, y1 - w, x1, y1, m.colour);   // bottom
        fill(bgra, width, height, x0, y0 + w, x0 + w, y1 - w, m.colour);  // left
        fill(bgra, width, height, x1 - w, y0 + w, x1, y1 - w, m.colour);  // right
    }
}

recording::FrameSourceFactory frames_with_markup(recording::FrameSourceFactory inner,
                                                 std::shared_ptr<const RecordingMarkup> markup) {
    return [inner = std::move(inner), markup = std::move(markup)](const core::DesktopRect& region, std::uint32_t w,
                                                                  std::uint32_t h)
               -> core::Result<std::unique_ptr<recording::FrameSource>> {
        BRIVANTA_TRY(auto frames, inner(region, w, h));
        return std::unique_ptr<recording::FrameSource>(std::make_unique<MarkedFrames>(std::move(frames), markup, w, h));
    };
}

}  // namespace brivanta::recording_window
