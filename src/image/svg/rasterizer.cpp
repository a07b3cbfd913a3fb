/*
 * Turns SVG bytes into straight BGRA pixels, with the cheap refusals first. rasterize_svg_file
 * runs the pre-scan, the parse and the document check, fits the drawing to a raster, then walks it
 * once on a recording surface to learn its cost. Only when that cost fits is the pixel buffer
 * allocated, painted by cairo in place and converted from premultiplied colour. The plan from the
 * measuring walk is handed to the painting one, so both must use the same fit and transform.
 */
#include "image/svg/rasterizer.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "image/svg/cairo_library.hpp"
#include "image/svg/document.hpp"
#include "image/svg/draw.hpp"

namespace brivanta::image {
namespace {

using core::Result;

struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_api().cairo_surface_destroy(surface); }
};
// Declared after its surface wherever it is used, so the context is released first.
struct ContextFree {
    void operator()(cairo_t* cr) const { cairo_api().cairo_destroy(cr); }
};

// cairo applies the latest transform to a point first, so a user x lands at x * scale + tx and the
// offsets stay in raster pixels.
void set_output_transform(cairo_t* cr, const SvgRasterFit& fit) {
    cairo_api().cairo_translate(cr, fit.tx, fit.ty);
    cairo_api().cairo_scale(cr, fit.scale, fit.scale);
}

// On a recording surface, which keeps no pixels.
Result<SvgRenderPlan> measure_drawing(const SvgCheckedDocument& document, const SvgDocumentSize& size,
                                      const SvgRasterFit& fit, const core::CancelToken& cancel) {
    const std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_api().cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    const std::unique_ptr<cairo_t, ContextFree> cr(cairo_api().cairo_create(surface.get()));
    // A failed surface gives a context in an error state, so this one test covers both.
    if (cairo_api().cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return svg_invalid_error();
    set_output_transform(cr.get(), fit);
    return plan_svg_render(document, size, fit, cr.get(), cancel);
}

} // namespace

Result<SvgRasterFit> fit_svg_raster(double w, double h, std::optional<SvgRasterSize> requested,
                                    std::uint64_t output_budget) {
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return svg_invalid_error();
    SvgRasterFit fit;
    if (requested) {
        fit.width = requested->width;
        fit.height = requested->height;
    } else {
        // The limits are compared as doubles, since converting a value beyond 32 bits is
        // undefined. A side of 0.2 becomes one pixel.
        const double width = std::ceil(w), height = std::ceil(h);
        if (width > 65'535 || height > 65'535) return svg_budget_error();
        fit.width = static_cast<std::uint32_t>(width);
        fit.height = static_cast<std::uint32_t>(height);
    }
    BRIVANTA_TRY(fit.pixel_bytes, check_svg_raster_size(fit.width, fit.height, output_budget));
    const double sx = fit.width / w, sy = fit.height / h;
    // The smaller ratio lets both sides fit. A 100 × 50 drawing in a 200 × 200 raster has ratios 2
    // and 4, so it is scaled by 2 and moved down by (200 - 100) / 2 = 50.
    const double s = std::isnan(sx) ? sy : std::min(sx, sy);
    const float scale = static_cast<float>(s);
    // A scale that is fine as a double can be lost as a float: 100 pixels for 1e40 units gives
    // 1e-38, below the smallest normal float.
    if (!std::isfinite(s) || s == 0 || !std::isnormal(scale)) return svg_invalid_error();
    const double tx = (fit.width - w * s) / 2, ty = (fit.height - h * s) / 2;
    if (!std::isfinite(tx) || !std::isfinite(ty)) return svg_invalid_error();
    fit.scale = scale;
    fit.tx = static_cast<float>(tx);
    fit.ty = static_cast<float>(ty);
    return fit;
}

Result<void> unpremultiply_svg_pixels(std::span<std::uint8_t> pixels, std::uint32_t width,
                                      const core::CancelToken& cancel) {
    const std::size_t row_bytes = std::size_t{width} * 4;
    // Needs a width of at least 1 and whole rows: with width 0 the row offset would never advance,
    // and a partial last row would be read past its end.
    for (std::size_t row = 0; row * row_bytes < pixels.size(); ++row) {
        BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
        std::uint8_t* p = pixels.data() + row * row_bytes;
        for (std::size_t x = 0; x < width; ++x, p += 4) {
            const std::uint32_t a = p[3];
            // Transparent pixels have no colour to recover, and the division below needs a nonzero
            // alpha.
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (64 + 16,320) / 128 =
            // 128. The cap holds a colour above its alpha at 255.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (a / 2 + p[c] * 255u) / a));
        }
    }
    return check_svg_canceled(cancel);
}

Result<DecodedImage> rasterize_svg_file(std::span<const std::uint8_t> source, std::uint64_t resident_bytes,
                                        std::optional<SvgRasterSize> requested, std::uint64_t output_budget,
                                        const core::CancelToken& cancel) {
    BRIVANTA_TRY(const std::uint64_t text_estimate,
                 prescan_svg_text(source, resident_bytes, requested, output_budget, cancel));
    // The pre-scan accepts a byte-order mark, but the parser is given only the text after it.
    const std::size_t bom = source.size() >= 3 && source[0] == 0xEF && source[1] == 0xBB && source[2] == 0xBF ? 3 : 0;
    BRIVANTA_TRY(const SvgXmlDocument xml, parse_svg_xml(source.subspan(bom), cancel));
    BRIVANTA_TRY(const SvgCheckedDocument document, check_svg_document(xml.get(), source.size(), cancel));
    // Both figures estimate the same document, so the larger stands and they are not added.
    const std::uint64_t workspace = std::max(text_estimate, document.estimate);
    BRIVANTA_TRY_VOID(check_svg_resident_total(resident_bytes, workspace));

    const SvgDocumentSize size = svg_document_size(document);
    BRIVANTA_TRY(const SvgRasterFit fit, fit_svg_raster(size.width, size.height, requested, output_budget));
    // The drawing's cost is measured before its pixels exist, so that a small file of deeply
    // nested translucent groups ends here instead of painting for minutes.
    BRIVANTA_TRY_VOID(load_cairo());
    BRIVANTA_TRY(const SvgRenderPlan plan, measure_drawing(document, size, fit, cancel));
    BRIVANTA_TRY_VOID(check_svg_resident_total(resident_bytes, workspace, fit.pixel_bytes, plan.layer_bytes));

    DecodedImage image;
    try {
        // Reserving alone lets the real capacity, which may exceed the request, be checked before
        // the bytes are filled.
        image.pixels.pixels.reserve(static_cast<std::size_t>(fit.pixel_bytes));
    } catch (const std::bad_alloc& error) {
        return core::Error::untranslated(core::ErrorKind::budget, error.what());
    }
    BRIVANTA_TRY_VOID(
        check_svg_resident_total(resident_bytes, workspace, image.pixels.pixels.capacity(), plan.layer_bytes));
    // Stays within the reserved capacity; the zeros are a fully transparent raster to paint on.
    image.pixels.pixels.resize(static_cast<std::size_t>(fit.pixel_bytes), 0);
    BRIVANTA_TRY_VOID(check_svg_canceled(cancel));

    const int stride = cairo_api().cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(fit.width));
    // Rows must be packed without padding, as unpremultiply_svg_pixels steps exactly four bytes a
    // pixel.
    if (stride != static_cast<int>(fit.width) * 4) return svg_invalid_error();
    // cairo paints straight into the image's own buffer, so the vector must not reallocate while
    // the surface is in use.
    const std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_api().cairo_image_surface_create_for_data(
        image.pixels.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(fit.width), static_cast<int>(fit.height), stride));
    if (cairo_api().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return svg_invalid_error();
    {
        const std::unique_ptr<cairo_t, ContextFree> cr(cairo_api().cairo_create(surface.get()));
        set_output_transform(cr.get(), fit);
        BRIVANTA_TRY_VOID(draw_svg_document(document, size, plan, cr.get(), cancel));
    }
    // Pending drawing must reach the buffer before the code below reads it directly.
    cairo_api().cairo_surface_flush(surface.get());
    BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
    BRIVANTA_TRY_VOID(unpremultiply_svg_pixels(image.pixels.pixels, fit.width, cancel));

    image.pixels.width = fit.width;
    image.pixels.height = fit.height;
    image.width = fit.width;
    image.height = fit.height;
    image.encoded_size = source.size();
    image.source_format = ImageSourceFormat::Svg;
    image.source_color_type = SourceColorType::None;
    BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
    return image;
}

} // namespace brivanta::image
