/*
 * Builds the image under the annotations from pixels, render images, screen captures, a plain
 * colour or a pin's capture source, and reads it back as crops, layers and display pixels. The
 * builders return the source together with its preview images, and the variant they choose decides
 * how the later functions treat it. Previews are in part order, and canvas_source_layers relies on
 * that order and on their count. Exact pixels stay apart from what is shown: a preview may carry a
 * checkerboard, be scaled down or be a placeholder, while crops work at full resolution.
 */
#include "canvas/source/canvas_source.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace brivanta::canvas {

namespace {

core::Error size_error() {
    return core::Error::bad_input({"图片尺寸无效或超过 3200 万像素 / 65535 单边限制",
                                   "Invalid image size, or over 32 megapixels / 65535 px per side"});
}
core::Error internal(const char* zh) { return render::render_error(core::ErrorKind::internal, zh); }
core::Error out_of_memory() { return render::render_error(core::ErrorKind::budget, "画布内存不足"); }

// The side limits alone would admit 65,535 by 65,535, so the area has its own budget, computed in
// 64 bits.
bool size_is_valid(std::uint32_t width, std::uint32_t height) {
    return width >= 1 && width <= kMaxSourceSide && height >= 1 && height <= kMaxSourceSide &&
           std::uint64_t{width} * height <= render::kComposePixelBudget;
}

// Widened before multiplying, because four bytes per pixel can pass 32 bits at the largest sides.
std::size_t byte_length(std::uint32_t width, std::uint32_t height) {
    return static_cast<std::size_t>(width) * height * 4;
}

// Alpha is the fourth byte of each pixel; the scan stops at the first one below 255.
bool has_transparency(const std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i] < 255) return true;
    return false;
}

// Placeholder for a preview too large to show. It keeps the list at one entry, the count
// canvas_source_layers expects.
RenderImage one_transparent_pixel() { return render_image_from_bgra(1, 1, std::vector<std::uint8_t>(4, 0)); }

// The exact image and its preview: the same object when opaque, else the checkerboard
// composite with the pattern at `origin`.
std::pair<RenderImage, RenderImage> exact_and_preview(std::uint32_t width, std::uint32_t height,
                                                      std::vector<std::uint8_t> pixels, PixelOrigin origin) {
    // Both the alpha test and the composite read `pixels`, so they must run before the buffer is
    // moved into the exact image.
    const bool transparent = has_transparency(pixels);
    std::vector<std::uint8_t> shown = transparent ? checkerboard_composite(pixels, width, origin) : std::vector<std::uint8_t>{};
    RenderImage exact = render_image_from_bgra(width, height, std::move(pixels));
    if (!transparent) return {exact, exact};
    return {exact, render_image_from_bgra(width, height, std::move(shown))};
}

// Cuts the image into tiles of at most 4096 per side; the last column and row take the remainder.
// A 20,000 by 1,000 image gives four tiles 4096 wide and one 3616 wide. A failed allocation of a
// tile's buffer comes back as a budget error.
core::Result<SourceWithPreviews> build_tiles(const BgraImage& image) {
    TilesVariant tiles;
    std::vector<RenderImage> previews;
    for (std::uint32_t y = 0; y < image.height; y += kTileSide) {
        for (std::uint32_t x = 0; x < image.width; x += kTileSide) {
            const std::uint32_t w = std::min(image.width - x, kTileSide), h = std::min(image.height - y, kTileSide);
            std::vector<std::uint8_t> pixels;
            try {
                pixels.resize(byte_length(w, h));
            } catch (const std::bad_alloc&) {
                return out_of_memory();
            }
            // Tile rows are packed tightly while source rows are image.width apart, so each row is
            // copied on its own.
            for (std::uint32_t row = 0; row < h; ++row)
                std::memcpy(pixels.data() + static_cast<std::size_t>(row) * w * 4,
                            image.pixels.data() + (static_cast<std::size_t>(y + row) * image.width + x) * 4,
                            static_cast<std::size_t>(w) * 4);
            // The tile's position is the pattern origin, so the checkerboard runs on across tile
            // borders.
            auto [exact, preview] = exact_and_preview(w, h, std::move(pixels), {x, y});
            // Copied into the list before the next line moves it into the tile. Both then hold the
            // same image, which canvas_source_preview_image needs to match them.
            previews.push_back(preview);
            tiles.tiles.push_back({std::move(exact), std::move(preview), {x, y, w, h}});
        }
    }
    CanvasSource source{std::move(tiles), {0, 0, image.width, image.height}, 0, 0.0};
    return SourceWithPreviews{std::move(source), std::move(previews)};
}

// Null when there is no frame or its pointer is empty. The result points into `image` and must not
// outlive it.
const std::shared_ptr<const BgraImage>* first_frame(const RenderImage& image) {
    if (image.frame_count() == 0 || !image.frame(0)) return nullptr;
    return &image.frame(0);
}

// The frame's own size and its buffer length must agree exactly with the caller's numbers. Callers
// dereference the first frame without a further test once this has passed.
core::Result<void> check_render_image(const RenderImage& image, std::uint32_t width, std::uint32_t height) {
    const auto* frame = first_frame(image);
    if (!frame) return internal("图片没有原始像素帧");
    if (!size_is_valid(width, height) || (*frame)->width != width || (*frame)->height != height ||
        (*frame)->pixels.size() != byte_length(width, height))
        return size_error();
    return core::ok();
}

// The tile only borrows the pixels, so `image` must outlive it. Without a frame the span is empty.
render::Tile tile_of(const RenderImage& image, const PixelRect& rect) {
    const auto* frame = first_frame(image);
    return {frame ? std::span<const std::uint8_t>((*frame)->pixels) : std::span<const std::uint8_t>{}, rect};
}

// Starts at 0, 0 even when bounds has another origin, since part and crop rectangles are relative
// to the source.
PixelRect whole(const CanvasSource& source) { return {0, 0, source.bounds.width, source.bounds.height}; }

// Merges lambdas into one visitor. A lambda naming its variant wins over a `const auto&` one, so a
// new variant type falls silently into the generic branch wherever there is one.
template <class... F>
struct Overloaded : F... { using F::operator()...; };

}  // namespace

RenderImage render_image_from_bgra(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    BgraImage frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = std::move(pixels);
    return RenderImage::from_image(std::move(frame));
}

core::Result<SourceWithPreviews> new_canvas_source(BgraImage image) {
    if (!size_is_valid(image.width, image.height) || !image.has_consistent_size()) return size_error();
    // One side over 16,384 is enough for tiling; 16,384 itself still makes a single image.
    if (image.width > kMaxRenderImageSide || image.height > kMaxRenderImageSide) return build_tiles(image);
    const std::uint32_t w = image.width, h = image.height;
    auto [exact, preview] = exact_and_preview(w, h, std::move(image.pixels), {0, 0});
    CanvasSource source{ImageVariant{std::move(exact)}, {0, 0, w, h}, 0, 0.0};
    return SourceWithPreviews{std::move(source), {std::move(preview)}};
}

core::Result<SourceWithPreviews> new_editor_canvas_source(BgraImage image) {
    // Four bytes per pixel would overflow 64 bits from 2^62 pixels on. The product itself fits, as
    // both factors have 32 bits.
    if (std::uint64_t{image.width} * image.height >= (std::uint64_t{1} << 62)) return internal("图片像素缓冲长度溢出");
    if (!size_is_valid(image.width, image.height) || !image.has_consistent_size()) return size_error();
    if (image.width <= kMaxRenderImageSide && image.height <= kMaxRenderImageSide) return new_canvas_source(std::move(image));
    const std::uint32_t w = image.width, h = image.height;
    // Unlike new_canvas_source, an oversized image stays whole here and is shown through a scaled
    // raster instead of tiles.
    return canvas_source_from_render_image(render_image_from_bgra(w, h, std::move(image.pixels)), w, h, false);
}

core::Result<SourceWithPreviews> canvas_source_from_render_image(const RenderImage& image, std::uint32_t width,
                                                                 std::uint32_t height, bool keep_alpha) {
    BRIVANTA_TRY_VOID(check_render_image(image, width, height));
    const BgraImage& frame = **first_frame(image);
    if (width <= kMaxRenderImageSide && height <= kMaxRenderImageSide) {
        RenderImage preview = image;
        // Only a transparent image that should not keep its alpha needs a separate preview;
        // otherwise the image is its own.
        if (!keep_alpha && has_transparency(frame.pixels))
            preview = render_image_from_bgra(width, height, checkerboard_composite(frame.pixels, width, {0, 0}));
        // The variant records the alpha choice for canvas_source_display_pixels. Both arms are
        // spelled as the full variant type because the conditional needs a common one.
        CanvasSource source{keep_alpha ? decltype(CanvasSource::variant){TransparentImageVariant{image}}
                                       : decltype(CanvasSource::variant){ImageVariant{image}},
                            {0, 0, width, height}, 0, 0.0};
        return SourceWithPreviews{std::move(source), {std::move(preview)}};
    }
    // The first raster covers the whole image with a density that aims its longer side at 1024:
    // 20,000 pixels give 0.0512. refresh_raster_preview later replaces the plan as the view
    // changes.
    const PixelRange visible{0, 0, width, height};
    BRIVANTA_TRY(const RasterPlan plan,
                 plan_raster_preview(visible, 1024.0 / static_cast<double>(std::max(width, height))));
    BRIVANTA_TRY(auto raster, render_raster_preview(width, height, frame.pixels, plan, keep_alpha));
    RenderImage preview = render_image_from_bgra(plan.raster.width, plan.raster.height, std::move(raster));
    CanvasSource source{ScaledImageVariant{keep_alpha, visible, plan, image}, {0, 0, width, height}, 0, 0.0};
    return SourceWithPreviews{std::move(source), {std::move(preview)}};
}

core::Result<SourceWithPreviews> canvas_source_from_render_image_unscaled(const RenderImage& image,
                                                                          std::uint32_t width, std::uint32_t height) {
    BRIVANTA_TRY_VOID(check_render_image(image, width, height));
    // The size changes only the preview, not the variant. Even behind the placeholder,
    // canvas_source_preview_image returns the full image.
    const bool fits = width <= kMaxRenderImageSide && height <= kMaxRenderImageSide;
    CanvasSource source{TransparentImageVariant{image}, {0, 0, width, height}, 0, 0.0};
    return SourceWithPreviews{std::move(source), {fits ? image : one_transparent_pixel()}};
}

SourceWithPreviews canvas_source_from_frozen_screens(grab::FrozenScreens frozen) {
    std::vector<RenderImage> previews;
    for (const grab::FrozenDesktop& screen : frozen.screens) previews.push_back(RenderImage::create({screen.shared_image()}));
    // Bounds, cursor screen and time are read while `frozen` is still intact; the next line moves
    // it into the variant. `previews` is copied there because the caller gets the list too.
    CanvasSource source{FrozenScreensVariant{}, frozen.bounds, frozen.cursor_screen, frozen.elapsed_ms};
    source.variant = FrozenScreensVariant{std::move(frozen), previews};
    return {std::move(source), std::move(previews)};
}

SourceWithPreviews canvas_source_from_desktop_frames(grab::DesktopFrames frames, std::vector<RenderImage> previews) {
    const auto& b = frames.bounds;
    // Same order as for frozen screens: `b` refers into `frames`, so the bounds are copied before
    // the move.
    CanvasSource source{DesktopFramesVariant{}, {b.x, b.y, b.width, b.height}, frames.cursor_screen,
                        frames.elapsed_ms};
    source.variant = DesktopFramesVariant{std::move(frames), previews};
    return {std::move(source), std::move(previews)};
}

core::Result<SourceWithPreviews> new_solid_canvas_source(std::uint32_t colour, std::uint32_t width, std::uint32_t height) {
    if (!size_is_valid(width, height))
        return core::Error::bad_input({"纯色画布尺寸无效或超过 3200 万像素 / 65535 单边限制",
                                       "Invalid solid canvas size, or over 32 megapixels / 65535 px per side"});
    // No previews, matching the zero parts counted in canvas_source_layers.
    return SourceWithPreviews{CanvasSource{SolidVariant{colour}, {0, 0, width, height}, 0, 0.0}, {}};
}

// True only when the colour really changed; another variant or an equal colour gives false and
// leaves the source alone.
bool set_canvas_source_solid_colour(CanvasSource& source, std::uint32_t colour) {
    auto* solid = std::get_if<SolidVariant>(&source.variant);
    if (!solid || solid->colour == colour) return false;
    solid->colour = colour;
    return true;
}

core::Result<SourceWithPreviews> new_composite_canvas_source(std::shared_ptr<const pin::PinCaptureSource> source,
                                                             const PixelRange& visible) {
    // `source` must not be null, as it is dereferenced at once.
    BRIVANTA_TRY_VOID(pin::validate_pin_capture_source(*source));
    const PixelRect range{visible.x, visible.y, visible.width, visible.height};
    if (!core::fits_within(range, source->width, source->height) ||
        range.area() > render::kComposePixelBudget) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "截图贴图可见范围超出来源或输出预算");
    }
    RenderImage preview = one_transparent_pixel();
    // Composed only within both limits: 4000 by 2000 is exactly 8,000,000 pixels and still
    // qualifies, 4001 by 2000 keeps the placeholder.
    if (range.width <= kMaxRenderImageSide && range.height <= kMaxRenderImageSide &&
        range.area() <= kMaxCompositePreviewPixels) {
        BRIVANTA_TRY(BgraImage composed, render::compose_source_region(pin::capture_source_layers(*source), range));
        preview = render_image_from_bgra(composed.width, composed.height, std::move(composed.pixels));
    }
    // Bounds span the entire capture source, not just the visible range, so crops may reach beyond
    // what is shown. They are read before `source` is moved.
    const core::DesktopRect bounds{source->left, source->top, source->width, source->height};
    return SourceWithPreviews{CanvasSource{CompositeVariant{visible, std::move(source)}, bounds, 0, 0.0}, {preview}};
}

// The index matters only for screens and tiles, and for tiles it must be in range. Scaled and
// composite sources answer with their visible range, the others with the whole source.
PixelRect capture_screen_rect(const CanvasSource& source, std::size_t index) {
    return std::visit(Overloaded{
        [&](const DesktopFramesVariant& d) {
            const core::DesktopRect r = grab::screen_rect_in_desktop(d.frames, index);
            return PixelRect{static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y), r.width, r.height};
        },
        [&](const FrozenScreensVariant& f) {
            const core::DesktopRect r = grab::screen_rect_in_desktop(f.frozen, index);
            return PixelRect{static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y), r.width, r.height};
        },
        [&](const TilesVariant& t) { return t.tiles[index].rect; },
        [&](const ScaledImageVariant& s) { return PixelRect{s.visible.x, s.visible.y, s.visible.width, s.visible.height}; },
        [&](const CompositeVariant& c) { return PixelRect{c.visible.x, c.visible.y, c.visible.width, c.visible.height}; },
        [&](const auto&) { return whole(source); },
    }, source.variant);
}

core::Result<BgraImage> crop_canvas_source(const CanvasSource& source, const PixelRect& rect) {
    if (!core::fits_within(rect, source.bounds.width, source.bounds.height))
        return core::Error::untranslated(core::ErrorKind::bad_input, "裁剪范围超出原图");
    if (const auto* desktop = std::get_if<DesktopFramesVariant>(&source.variant)) {
        BRIVANTA_TRY(auto region, grab::crop_desktop_region(desktop->frames, {rect.x, rect.y, rect.width, rect.height}));
        BgraImage image;
        image.width = region.width;
        image.height = region.height;
        image.pixels = std::move(region.pixels);
        return image;
    }
    if (const auto* composite = std::get_if<CompositeVariant>(&source.variant)) {
        return render::compose_source_region(pin::capture_source_layers(*composite->source), rect);
    }
    render::TileSet set;
    // Desktop frames and composites have returned above, but without a generic branch the visitor
    // must still name them to compile.
    std::visit(Overloaded{
        [&](const DesktopFramesVariant&) {},
        [&](const CompositeVariant&) {},
        [&](const FrozenScreensVariant& f) {
            for (std::size_t i = 0; i < f.screens.size(); ++i) set.tiles.push_back(tile_of(f.screens[i], capture_screen_rect(source, i)));
        },
        [&](const ImageVariant& v) { set.tiles.push_back(tile_of(v.exact, whole(source))); },
        [&](const TransparentImageVariant& v) { set.tiles.push_back(tile_of(v.exact, whole(source))); },
        [&](const TilesVariant& t) {
            for (const CanvasTile& tile : t.tiles) set.tiles.push_back(tile_of(tile.exact, tile.rect));
        },
        [&](const ScaledImageVariant& s) { set.tiles.push_back(tile_of(s.full, whole(source))); },
        [&](const SolidVariant& s) {
            // Splits 0xAARRGGBB into blue, green, red, alpha: 0xFF336699 gives 99, 66, 33, FF. A
            // solid source has no tiles, only this background.
            set.background = image::BgraColour{static_cast<std::uint8_t>(s.colour & 0xFF),
                                                static_cast<std::uint8_t>((s.colour >> 8) & 0xFF),
                                                static_cast<std::uint8_t>((s.colour >> 16) & 0xFF),
                                                static_cast<std::uint8_t>(s.colour >> 24)};
        },
    }, source.variant);
    return render::compose_tile_canvas(set, rect);
}

RenderImage canvas_source_preview_image(const CanvasSource& source, const RenderImage& preview) {
    return std::visit(Overloaded{
        [&](const ImageVariant& v) { return v.exact; },
        [&](const TransparentImageVariant& v) { return v.exact; },
        [&](const ScaledImageVariant& s) { return s.full; },
        [&](const TilesVariant& t) {
            // A preview that belongs to no tile is returned unchanged.
            for (const CanvasTile& tile : t.tiles)
                if (tile.preview == preview) return tile.exact;
            return preview;
        },
        [&](const auto&) { return preview; },
    }, source.variant);
}

core::Result<std::vector<SourceLayer>> canvas_source_layers(const CanvasSource& source,
                                                            const std::vector<RenderImage>& previews) {
    // The holder of a composite hands its capture source over as it is.
    if (std::holds_alternative<CompositeVariant>(source.variant)) return internal("合成画布没有图层列表");
    // Must equal the number of previews the builders return for each variant, or the check below
    // rejects a valid source.
    const std::size_t parts = std::visit(Overloaded{
        [](const DesktopFramesVariant& d) { return d.frames.frames.size(); },
        [](const FrozenScreensVariant& f) { return f.screens.size(); },
        [](const TilesVariant& t) { return t.tiles.size(); },
        [](const SolidVariant&) { return std::size_t{0}; },
        [](const auto&) { return std::size_t{1}; },
    }, source.variant);
    if (previews.size() != parts)
        return core::Error::untranslated(core::ErrorKind::bad_input, "截图 CPU 平面与原始屏幕数量不匹配");
    std::vector<SourceLayer> layers;
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const auto* tiles = std::get_if<TilesVariant>(&source.variant);
        // Tiles are taken by index here, which works because the previews keep tile order.
        RenderImage exact = tiles ? tiles->tiles[i].exact : canvas_source_preview_image(source, previews[i]);
        // The layer holds the full image, so its rectangle must be the whole source;
        // capture_screen_rect would give only the visible range.
        const PixelRect rect = std::holds_alternative<ScaledImageVariant>(source.variant) ? whole(source)
                                                                                         : capture_screen_rect(source, i);
        layers.push_back({std::move(exact), rect});
    }
    return layers;
}

std::vector<std::uint8_t> canvas_source_display_pixels(const CanvasSource& source, const BgraImage& image,
                                                       PixelOrigin origin) {
    // Follows the treatment of the previews: screens are premultiplied over black, sources that
    // keep alpha pass unchanged, the rest get the checkerboard. `origin` keeps its pattern in line
    // with the full image.
    return std::visit(Overloaded{
        [&](const DesktopFramesVariant&) { return premultiply_over_black(image.pixels); },
        [&](const FrozenScreensVariant&) { return premultiply_over_black(image.pixels); },
        [&](const TransparentImageVariant&) { return image.pixels; },
        [&](const CompositeVariant&) { return image.pixels; },
        [&](const ScaledImageVariant& s) {
            return s.keep_alpha ? image.pixels : checkerboard_composite(image.pixels, image.width, origin);
        },
        [&](const auto&) { return checkerboard_composite(image.pixels, image.width, origin); },
    }, source.variant);
}

core::Result<std::optional<RenderImage>> refresh_raster_preview(CanvasSource& source, const PixelRange& visible,
                                                                float density) {
    auto* scaled = std::get_if<ScaledImageVariant>(&source.variant);
    // An empty optional means that the current preview stays in use.
    if (!scaled) return std::optional<RenderImage>{};
    const auto* frame = first_frame(scaled->full);
    if (!frame) return internal("图片没有原始像素帧");
    const image::PixelRect range{visible.x, visible.y, visible.width, visible.height};
    if (!core::fits_within(range, (*frame)->width, (*frame)->height))
        return internal("贴图显示预览范围超出原图");
    BRIVANTA_TRY(const RasterPlan plan, plan_raster_preview(visible, static_cast<double>(density)));
    // A pan can change the range without changing the raster, so only the range is stored and no
    // pixels are rendered.
    if (plan.scale == scaled->plan.scale && plan.raster == scaled->plan.raster) {
        scaled->visible = visible;
        return std::optional<RenderImage>{};
    }
    // Rendered before the state is touched, so a failure leaves the old range and plan matching
    // the preview still on screen.
    BRIVANTA_TRY(auto raster, render_raster_preview((*frame)->width, (*frame)->height, (*frame)->pixels, plan, scaled->keep_alpha));
    scaled->visible = visible;
    scaled->plan = plan;
    return std::optional<RenderImage>{render_image_from_bgra(plan.raster.width, plan.raster.height, std::move(raster))};
}

}  // namespace brivanta::canvas
