/*
 * Turns a document of strips into pixels at full size, as a thumbnail or as a filtered preview.
 * render_long_document_region is the common base: it orders the strips, then copies rows at the
 * original scale or picks one source pixel per output cell. compose_long_image and
 * long_document_thumbnail call it once for the whole document, while render_long_side_preview asks
 * it for single source rows and does the filtering itself. The document is only read, and its
 * frames are not modified.
 */
#include "long_clip/long_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace brivanta::long_clip {

namespace {

core::Error region_refusal() { return core::Error::bad_input(core::BilingualText::untranslated("长图预览/输出范围无效或超过像素限额")); }

std::uint32_t along_start(const LongStrip& s, bool horizontal) {
    // A negative position counts as 0, so the cast can't turn it into a huge unsigned start.
    return static_cast<std::uint32_t>(std::max(horizontal ? s.dest_x : s.dest_y, 0));
}

// The strips in along-axis order, each checked against its frame.
core::Result<std::vector<const LongStrip*>> sorted_strips(const LongDocument& document) {
    // The pointers refer to elements of document.strips, so the result is usable only while that
    // vector is alive and unchanged.
    std::vector<const LongStrip*> strips;
    strips.reserve(document.strips.size());
    for (const LongStrip& strip : document.strips) {
        // A strip without a frame has no pixels to offer and is skipped, not reported.
        if (!strip.frame) continue;
        const image::PixelRect& r = strip.source;
        // Summed in 64 bits so that a large offset plus width can't wrap round and pass the check.
        if (static_cast<std::uint64_t>(r.x) + r.width > strip.frame->width ||
            static_cast<std::uint64_t>(r.y) + r.height > strip.frame->height)
            return core::Error::internal("长图条带超出其采集帧");
        strips.push_back(&strip);
    }
    // Strips with equal starts keep their document order, so the later one wins in both paths of
    // render_long_document_region: it is painted last, and it is the one the search finds.
    std::stable_sort(strips.begin(), strips.end(), [h = document.horizontal](const LongStrip* a, const LongStrip* b) {
        return along_start(*a, h) < along_start(*b, h);
    });
    return strips;
}

}  // namespace

core::Result<image::BgraImage> render_long_document_region(const LongDocument& document, const image::PixelRect& rect,
                                                           std::uint32_t out_width, std::uint32_t out_height) {
    // The output's pixel count is checked before the buffer is allocated; the product is taken in
    // 64 bits.
    if (!core::fits_within(rect, document.width, document.height) || out_width == 0 || out_height == 0 ||
        static_cast<std::uint64_t>(out_width) * out_height > kLongMaxPixels)
        return region_refusal();
    BRIVANTA_TRY(const auto strips, sorted_strips(document));
    image::BgraImage out;
    out.width = out_width;
    out.height = out_height;
    out.pixels.assign(static_cast<std::size_t>(out_width) * out_height * 4, 0);
    // At the original scale whole row segments are copied. A later strip paints over an earlier
    // one, and places without a strip keep their zeros.
    if (out_width == rect.width && out_height == rect.height) {
        for (const LongStrip* strip : strips) {
            const image::BgraImage& src = *strip->frame;
            const image::PixelRect& r = strip->source;
            // The strip's destination is intersected with the requested rectangle in 64-bit
            // document coordinates, which keeps negative positions and large sums exact.
            const std::int64_t x0 = std::max<std::int64_t>(strip->dest_x, rect.x);
            const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{strip->dest_x} + r.width, std::int64_t{rect.x} + rect.width);
            const std::int64_t y0 = std::max<std::int64_t>(strip->dest_y, rect.y);
            const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{strip->dest_y} + r.height, std::int64_t{rect.y} + rect.height);
            if (x0 >= x1 || y0 >= y1) continue;
            for (std::int64_t y = y0; y < y1; ++y) {
                // Maps a document position back into the frame: the distance from the strip's
                // destination is added to its source corner.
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
            // Integer division rounds towards the start of the cell: 10 source rows shown in 4
            // output rows read rows 0, 2, 5 and 7.
            const auto dy = static_cast<std::int64_t>(rect.y + static_cast<std::uint64_t>(j) * rect.height / out_height);
            for (std::uint32_t i = 0; i < out_width; ++i) {
                const auto dx = static_cast<std::int64_t>(rect.x + static_cast<std::uint64_t>(i) * rect.width / out_width);
                const auto along = static_cast<std::uint32_t>(h ? dx : dy);
                // The search finds the first strip starting after the position, so the one before
                // it is the candidate. This depends on the order made by sorted_strips.
                const auto after = std::upper_bound(strips.begin(), strips.end(), along, [h](std::uint32_t v, const LongStrip* s) {
                    return v < along_start(*s, h);
                });
                const LongStrip* s = after == strips.begin() ? nullptr : *std::prev(after);
                // Unlike the copy at the original scale, this path doesn't leave gaps black: a
                // cell the candidate strip doesn't cover makes the whole call fail.
                if (!s || dx < s->dest_x || dx >= s->dest_x + std::int64_t{s->source.width} || dy < s->dest_y ||
                    dy >= s->dest_y + std::int64_t{s->source.height})
                    return core::Error::internal("长图快照缺少覆盖该位置的条带");
                const std::size_t from = (static_cast<std::size_t>(s->source.y + (dy - s->dest_y)) * s->frame->width +
                                          static_cast<std::size_t>(s->source.x + (dx - s->dest_x))) * 4;
                std::memcpy(out.pixels.data() + (static_cast<std::size_t>(j) * out_width + i) * 4, s->frame->pixels.data() + from, 4);
            }
        }
    }
    // Sets every alpha byte, so gaps turn opaque black and the frames' own alpha is discarded.
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return out;
}

namespace {

enum class Resample : std::uint8_t { area, linear };

// The source indices and weights of output index `j` when `source` samples become `output`.
void resample_weights(std::uint32_t j, std::uint32_t source, std::uint32_t output, Resample mode, std::uint32_t count,
                      std::vector<std::pair<std::uint32_t, double>>& out) {
    out.clear();
    const std::uint64_t s = source, o = output;
    if (mode == Resample::area) {
        // Positions are scaled by both lengths so overlaps stay whole numbers: source sample k
        // covers [o*k, o*(k+1)) and output j covers [s*j, s*(j+1)). Shrinking 5 samples to 2,
        // output 0 takes samples 0, 1 and 2 with weights 2/5, 2/5 and 1/5. The weights add up to
        // 1.
        const std::uint64_t first = j * s / o, end = ((j + 1) * s + o - 1) / o;
        for (std::uint64_t k = first; k < end; ++k) {
            const std::uint64_t low = std::max(o * k, s * j), high = std::min(o * (k + 1), s * (j + 1));
            if (high > low) out.emplace_back(static_cast<std::uint32_t>(k), static_cast<double>(high - low) / static_cast<double>(s));
        }
        return;
    }
    for (std::uint32_t r = 0; r < count; ++r) {
        // Places count evenly spaced points inside the output cell and splits each between its two
        // neighbouring samples; the half offsets refer to pixel centres. For 10 samples to 2 with
        // count 2, output 0 reads at 0.75 and 3.25, so samples 0, 1, 3 and 4 get weights 0.125,
        // 0.375, 0.375 and 0.125.
        double p = static_cast<double>(s) / static_cast<double>(o) * ((r + 0.5) / count + j) - 0.5;
        p = std::clamp(p, 0.0, s == 0 ? 0.0 : static_cast<double>(s - 1));
        const auto f = static_cast<std::uint32_t>(std::floor(p));
        const double t = p - f;
        out.emplace_back(f, (1 - t) / count);
        if (t > 0 && f + 1 < s) out.emplace_back(f + 1, t / count);
    }
}

std::uint8_t rounded_channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

}  // namespace

core::Result<image::BgraImage> render_long_side_preview(const LongDocument& document, const image::PixelRect& rect,
                                                        std::uint32_t out_width, std::uint32_t out_height) {
    if (out_width == 0 || out_height == 0 || out_width > 2048 || out_height > 2048 ||
        static_cast<std::uint64_t>(out_width) * out_height > 2'000'000 || !core::fits_within(rect, document.width, document.height))
        return core::Error::bad_input(core::BilingualText::untranslated("长图侧边预览范围无效或超过像素限额"));
    if (out_width == rect.width && out_height == rect.height) return render_long_document_region(document, rect, out_width, out_height);
    const std::uint64_t W = rect.width, H = rect.height, w = out_width, h = out_height;
    Resample across = Resample::area, down = Resample::area;
    std::uint32_t count = 1;
    // Area averaging reads every source pixel, so a large rectangle switches to a bounded number
    // of points. For 1000×20000 shown at 200×1000 the quotient is 80, n is 8 and count is 4.
    if ((W + w) * H > 16'000'000) {
        const auto n = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(static_cast<std::uint32_t>(16'000'000 / (w * h)))));
        count = n < 2 ? 1 : std::min(n / 2, 4u);
        // An axis turns linear only if area averaging could touch more samples than the 2 * count
        // a linear cell reads. In that example the width needs at most 6 and stays exact, while
        // the height needs up to 21 and becomes linear.
        if ((W + w - 1) / w + 1 > 2 * count) across = Resample::linear;
        if ((H + h - 1) / h + 1 > 2 * count) down = Resample::linear;
    }
    // Column weights are the same for each row, so they are computed once up front.
    std::vector<std::vector<std::pair<std::uint32_t, double>>> columns(out_width);
    for (std::uint32_t i = 0; i < out_width; ++i) resample_weights(i, rect.width, out_width, across, count, columns[i]);
    image::BgraImage out;
    out.width = out_width;
    out.height = out_height;
    out.pixels.resize(static_cast<std::size_t>(out_width) * out_height * 4);
    std::vector<std::pair<std::uint32_t, double>> rows;
    std::vector<double> sums(static_cast<std::size_t>(out_width) * 3);
    std::vector<double> line(static_cast<std::size_t>(out_width) * 3);
    std::optional<std::uint32_t> line_row;
    for (std::uint32_t y = 0; y < out_height; ++y) {
        resample_weights(y, rect.height, out_height, down, count, rows);
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const auto& [k, weight] : rows) {
            // Neighbouring output rows often share a source row at their border; keeping the last
            // resampled line avoids rendering it twice.
            if (line_row != k) {
                // One source row across the rectangle, resampled to the output width.
                BRIVANTA_TRY(const auto source, render_long_document_region(document, {rect.x, rect.y + k, rect.width, 1}, rect.width, 1));
                for (std::uint32_t i = 0; i < out_width; ++i) {
                    double b = 0, g = 0, r = 0;
                    for (const auto& [c, cw] : columns[i]) {
                        const std::uint8_t* p = source.pixels.data() + std::size_t{c} * 4;
                        b += p[0] * cw, g += p[1] * cw, r += p[2] * cw;
                    }
                    line[std::size_t{i} * 3] = b, line[std::size_t{i} * 3 + 1] = g, line[std::size_t{i} * 3 + 2] = r;
                }
                line_row = k;
            }
            // Sums stay in floating point until the output row is complete, so rounding happens
            // once per channel.
            for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += line[i] * weight;
        }
        for (std::uint32_t i = 0; i < out_width; ++i) {
            std::uint8_t* p = out.pixels.data() + (static_cast<std::size_t>(y) * out_width + i) * 4;
            p[0] = rounded_channel(sums[std::size_t{i} * 3]);
            p[1] = rounded_channel(sums[std::size_t{i} * 3 + 1]);
            p[2] = rounded_channel(sums[std::size_t{i} * 3 + 2]);
            p[3] = 255;
        }
    }
    return out;
}

core::Result<image::BgraImage> compose_long_image(const LongDocument& document) {
    // The region renderer limits only the pixel count, so the limit per side is enforced here.
    if (document.width < 1 || document.width > kLongMaxSide || document.height < 1 || document.height > kLongMaxSide ||
        static_cast<std::uint64_t>(document.width) * document.height > kLongMaxPixels)
        return invalid_long_frame_error();
    return render_long_document_region(document, {0, 0, document.width, document.height}, document.width, document.height);
}

image::BgraImage long_document_thumbnail(const LongDocument& document, std::uint32_t max_width,
                                         std::uint32_t max_height) {
    if (document.width == 0 || document.height == 0 || max_width == 0 || max_height == 0) return {};
    // The 1.0 keeps small documents from being enlarged. 1000×4000 fitted into 300×1000 has scale
    // 0.25 and gives 250×1000; a width of 2 would truncate to 0 and is raised to 1.
    const double scale = std::min({1.0, static_cast<double>(max_width) / document.width,
                                   static_cast<double>(max_height) / document.height});
    const auto w = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(document.width * scale));
    const auto h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(document.height * scale));
    auto out = render_long_document_region(document, {0, 0, document.width, document.height}, w, h);
    // A render error ends as an empty image, so callers see no reason for the failure.
    return out ? std::move(*out) : image::BgraImage{};
}

}  // namespace brivanta::long_clip
