#include "platform/surface_canvas.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <xcb/render.h>
#include <xcb/res.h>

#include "platform/x11/connection.hpp"
#include "platform/x11/root_pixel_format.hpp"
#include "platform/x11/surface_requests.hpp"

namespace brivanta::platform {

using core::Error;
using x11::Connection;
using x11::own;

namespace {

// The Render picture format of the root visual, found in the server's list.
std::optional<xcb_render_pictformat_t> root_picture_format(Connection& connection) {
    auto reply = own(xcb_render_query_pict_formats_reply(connection.raw(), xcb_render_query_pict_formats(connection.raw()), nullptr));
    if (!reply) return std::nullopt;
    const xcb_visualid_t visual = connection.screen()->root_visual;
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(reply.get()); screens.rem > 0;
         xcb_render_pictscreen_next(&screens)) {
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem > 0;
             xcb_render_pictdepth_next(&depths)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_render_pictvisual_next(&visuals)) {
                if (visuals.data->visual == visual) return visuals.data->format;
            }
        }
    }
    return std::nullopt;
}

class X11SurfaceCanvas final : public SurfaceCanvas {
public:
    X11SurfaceCanvas(Connection& connection, std::uint32_t width, std::uint32_t height)
        : connection_(connection), width_(width), height_(height) {}

    ~X11SurfaceCanvas() override {
        xcb_connection_t* c = connection_.raw();
        if (solid_ != 0) xcb_render_free_picture(c, solid_);
        if (picture_ != 0) xcb_render_free_picture(c, picture_);
        if (pixmap_ != 0) xcb_free_pixmap(c, pixmap_);
        if (gc_ != 0) xcb_free_gc(c, gc_);
        xcb_flush(c);
    }

    Result<void> build() {
        xcb_connection_t* c = connection_.raw();
        if (auto fault = bgrx_format_fault(x11::root_pixel_format(connection_))) {
            return Error::unavailable({fmt::format("快速首屏显示的像素不是 B、G、R、x 字节：{}", *fault),
                                       fmt::format("The display's pixels are not B, G, R, x bytes: {}", *fault)});
        }
        pixmap_ = xcb_generate_id(c);
        BRIVANTA_TRY_VOID(x11::checked_request(connection_,
                                               xcb_create_pixmap_checked(c, connection_.screen()->root_depth, pixmap_, connection_.root(),
                                                                         static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_)),
                                               "创建快速首屏画布失败", "Creating the first surface's canvas failed"));
        gc_ = xcb_generate_id(c);
        BRIVANTA_TRY_VOID(x11::checked_request(connection_, xcb_create_gc_checked(c, gc_, pixmap_, 0, nullptr), "创建绘图上下文失败",
                                               "Creating the graphics context failed"));
        const auto format = root_picture_format(connection_);
        if (!format) {
            return Error::unavailable({"X 服务器没有根视觉的 Render 图片格式", "The X server offers no Render format for the root visual"});
        }
        picture_ = xcb_generate_id(c);
        return x11::checked_request(connection_, xcb_render_create_picture_checked(c, picture_, pixmap_, *format, 0, nullptr),
                                    "创建快速首屏 Render 图片失败", "Creating the first surface's Render picture failed");
    }

    NativeWindow drawable() const override { return pixmap_; }
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }

    Result<void> upload(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height, std::int32_t x,
                        std::int32_t y) override {
        if (width == 0 || height == 0) return core::ok();
        if (bgra.size() != static_cast<std::size_t>(width) * height * 4) return Error::internal("快速首屏上传像素长度与尺寸不符");
        xcb_connection_t* c = connection_.raw();
        // PutImage requests are bounded by the server's maximum request length; send row bands.
        const std::size_t max_bytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
        const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
        const auto rows = static_cast<std::uint32_t>(std::max<std::size_t>(1, max_bytes / row_bytes));
        for (std::uint32_t top = 0; top < height; top += rows) {
            const std::uint32_t band = std::min(rows, height - top);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(band),
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + static_cast<std::int32_t>(top)), 0,
                          connection_.screen()->root_depth, static_cast<std::uint32_t>(row_bytes * band), bgra.data() + row_bytes * top);
        }
        return connection_.check_alive();
    }

    Result<void> fill(std::span<const PhysicalRect> rects, std::uint32_t rgb) override {
        if (rects.empty()) return core::ok();
        std::vector<xcb_rectangle_t> boxes;
        boxes.reserve(rects.size());
        for (const auto& r : rects) boxes.push_back(x11::to_rectangle(r));
        xcb_change_gc(connection_.raw(), gc_, XCB_GC_FOREGROUND, &rgb);
        xcb_poly_fill_rectangle(connection_.raw(), pixmap_, gc_, static_cast<std::uint32_t>(boxes.size()), boxes.data());
        return connection_.check_alive();
    }

    Result<void> darken(std::span<const PhysicalRect> rects, std::uint8_t alpha) override {
        if (rects.empty()) return core::ok();
        xcb_connection_t* c = connection_.raw();
        if (alpha != solid_alpha_ || solid_ == 0) {
            if (solid_ != 0) xcb_render_free_picture(c, solid_);
            solid_ = xcb_generate_id(c);
            // Render colours are premultiplied 16-bit channels: black stays 0 at any alpha.
            const xcb_render_color_t colour{0, 0, 0, static_cast<std::uint16_t>(alpha * 257u)};
            BRIVANTA_TRY_VOID(x11::checked_request(connection_, xcb_render_create_solid_fill_checked(c, solid_, colour),
                                                   "创建遮罩颜色失败", "Creating the dimming colour failed"));
            solid_alpha_ = alpha;
        }
        for (const auto& r : rects) {
            xcb_render_composite(c, XCB_RENDER_PICT_OP_OVER, solid_, XCB_RENDER_PICTURE_NONE, picture_, 0, 0, 0, 0,
                                 static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.width),
                                 static_cast<std::uint16_t>(r.height));
        }
        return connection_.check_alive();
    }

    Result<void> copy_from(NativeWindow source, const PhysicalRect& rect, std::int32_t x, std::int32_t y) override {
        xcb_copy_area(connection_.raw(), source, pixmap_, gc_, static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y),
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(rect.width),
                      static_cast<std::uint16_t>(rect.height));
        return connection_.check_alive();
    }

    Result<void> sync() override {
        connection_.sync();
        return connection_.check_alive();
    }

    Result<std::vector<std::uint8_t>> read_back(const PhysicalRect& rect) override {
        return x11::read_drawable(connection_, pixmap_, rect);
    }

private:
    Connection& connection_;
    std::uint32_t width_, height_;
    xcb_pixmap_t pixmap_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_render_picture_t picture_ = 0;
    xcb_render_picture_t solid_ = 0;
    std::uint8_t solid_alpha_ = 0;
};

}  // namespace

Result<std::unique_ptr<SurfaceCanvas>> SurfaceCanvas::create(std::uint32_t width, std::uint32_t height) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        return Error::bad_input({"快速首屏画布尺寸无效", "The first surface's canvas size is invalid"});
    }
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    auto canvas = std::make_unique<X11SurfaceCanvas>(*connection, width, height);
    BRIVANTA_TRY_VOID(canvas->build());
    return std::unique_ptr<SurfaceCanvas>(std::move(canvas));
}

Result<std::uint32_t> thread_client_resource_count() {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    const std::uint32_t base = xcb_get_setup(c)->resource_id_base;
    auto reply = own(xcb_res_query_client_resources_reply(c, xcb_res_query_client_resources(c, base), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return Error::unavailable({"X 服务器不提供资源计数", "The X server does not count client resources"});
    }
    std::uint32_t total = 0;
    for (auto it = xcb_res_query_client_resources_types_iterator(reply.get()); it.rem > 0; xcb_res_type_next(&it)) {
        total += it.data->count;
    }
    return total;
}

}  // namespace brivanta::platform
