#include "long_clip/long_document.hpp"

#include <algorithm>
#include <cstring>

namespace brivanta::long_clip {

namespace {

core::Error region_refusal() { return core::Error::bad_input(core::BilingualText::untranslated("长图预览/输出范围无效或超过像素限额")); }

std::uint32_t along_start(const LongStrip& s, bool horizontal) {
    return static_cast<std::uint32_t>(std::max(horizontal ? s.dest_x : s.dest_y, 0));
}

// The strips in along-axis order, each checked against its frame.
core::Result<std::vector<const LongStrip*>> sorted_strips(const LongDocument& document) {
    std::vector<const LongStrip*> strips;
    strips.reserve(document.strips.size());
    for (const LongStrip& strip : document.strips) {
        if (!strip.frame) continue;
        const image::PixelRect& r = strip.source;
        if (static_cast<std::uint64_t>(r.x) + r.width > strip.frame->width ||
            static_cast<std::uint64_t>(r.y) + r.height > strip.frame->height)
            return core::Error::internal("长图条带超出其采集帧");
        strips.push_back(&strip);
    }
    std::stable_sort(strips.begin(), strips.end(), [h = document.horizontal](const LongStrip* a, const LongStrip* b) {
        return along_start(*a, h) < along_start(*b, h);
    });
    return strips;
}

}  // namespace

core::Result<image::BgraImage> render_long_document_region(const LongDocument& document, const image::PixelRect& rect,
                                                           std::uint32_t out_width, std::uint32_t out_height) {
    if (!core::fits_within(rect, document.width, document.height) || out_width == 0 || out_height == 0 ||
        static_cast<std::uint64_t>(out_width) * out_height > kLongMaxPixels)
        return region_refusal();
    BRIVANTA_TRY(const auto strips, sorted_strips(document));
    image::BgraImage out;
    out.width = out_width;
    out.height = out_height;
    out.pixels.assign(static_cast<std::size_t>(out_width) * out_height * 4, 0);
    if (out_width == rect.width && out_height == rect.height) {
        for (const LongStrip* strip : strips) {
            const image::BgraImage& src = *strip->frame;
            const image::PixelRect& r = strip->source;
            const std::int64_t x0 = std::max<std::int64_t>(strip->dest_x, rect.x);
            const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{strip->dest_x} + r.width, std::int64_t{rect.x} + rect.width);
            const std::int64_t y0 = std::max<std::int64_t>(strip->dest_y, rect.y);
            const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{strip->dest_y} + r.height, std::int64_t{rect.y} + rect.height);
            if (x0 >= x1 || y0 >= y1) continue;
            for (std::int64_t y = y0; y < y1; ++y) {
                const std::int64_t sy = r.y + (y - strip->dest_y);
                const std::int64_t sx = r.x + (x0 - strip->dest_x);
                std::memcpy(out.pixels.data() + (static_cast<std::size_t>(y - rect.y) * out_width + static_cast<std::size_t>(x0 - rect.x)) * 4,
                            src.pixels.data() + (static_cast<std::size_t>(sy) * src.width + static_cast<std::size_t>(sx)) * 4,
                            static_cast<std::size_t>(x1 - x0) * 4);
            }
        }
    } else {
        // The top-left source pixel of every output cell, from the last strip starting at or
        // before it along the axis.
        const bool h = document.horizontal;
        for (std::uint32_t j = 0; j < out_height; ++j) {
            const auto dy = static_cast<std::int64_t>(rect.y + static_cast<std::uint64_t>(j) * rect.height / out_height);
            for (std::uint32_t i = 0; i < out_width; ++i) {
                const auto dx = static_cast<std::int64_t>(rect.x + static_cast<std::uint64_t>(i) * rect.width / out_width);
                const auto along = static_cast<std::uint32_t>(h ? dx : dy);
                const auto after = std::upper_bound(strips.begin(), strips.end(), along, [h](std::uint32_t v, const LongStrip* s) {
                    return v < along_start(*s, h);
                });
                const LongStrip* s = after == strips.begin() ? nullptr : *std::prev(after);
                if (!s || dx < s->dest_x || dx >= s->dest_x + std::int64_t{s->source.width} || dy < s->dest_y ||
                    dy >= s->dest_y + std::int64_t{s->source.height})
                    return core::Error::internal("长图快照缺少覆盖该位置的条带");
                const std::size_t from = (static_cast<std::size_t>(s->source.y + (dy - s->dest_y)) * s->frame->width +
                                          static_cast<std::size_t>(s->source.x + (dx - s->dest_x))) * 4;
                std::memcpy(out.pixels.data() + (static_cast<std::size_t>(j) * out_width + i) * 4, s->frame->pixels.data() + from, 4);
            }
        }
    }
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return out;
}

core::Result<image::BgraImage> compose_long_image(const LongDocument& document) {
    if (document.width < 1 || document.width > kLongMaxSide || document.height < 1 || document.height > kLongMaxSide ||
        static_cast<std::uint64_t>(document.width) * document.height > kLongMaxPixels)
        return invalid_long_frame_error();
    return render_long_document_region(document, {0, 0, document.width, document.height}, document.width, document.height);
}

image::BgraImage long_document_thumbnail(const LongDocument& document, std::uint32_t max_width,
                                         std::uint32_t max_height) {
    if (document.width == 0 || document.height == 0 || max_width == 0 || max_height == 0) return {};
    const double scale = std::min({1.0, static_cast<double>(max_width) / document.width,
                                   static_cast<double>(max_height) / document.height});
    const auto w = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(document.width * scale));
    const auto h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(document.height * scale));
    auto out = render_long_document_region(document, {0, 0, document.width, document.height}, w, h);
    return out ? std::move(*out) : image::BgraImage{};
}

}  // namespace brivanta::long_clip
