/*
 * Keeps marked windows out of screen grabs. A property on a window carries the mark; after a grab,
 * the places the marked windows take up are composed again from the other windows' off-screen
 * pixmaps and written over what was read. Both overloads of leave_out_excluded_windows run through
 * with_excluded_parts, which lists the root's children, lets plan_exclusion_cover choose
 * rectangles and windows, paints them with XRender into a pixmap and hands that to a callback. One
 * callback copies into client memory, the other into a drawable. Without a compositor, or with no
 * rectangles in the plan, the grab stays as read.
 */
#include "platform/capture_exclusion.hpp"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include <xcb/composite.h>
#include <xcb/render.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <fmt/format.h>

#include "platform/x11/capture_exclusion.hpp"

namespace brivanta::platform {

// The mark is a CARDINAL of 1, the one value carries_mark accepts. Clearing it deletes the
// property instead of writing 0, so an unmarked window looks like one that never had the mark.
Result<void> set_window_capture_excluded(NativeWindow window, bool excluded) {
    BRIVANTA_TRY(auto* connection, x11::Connection::for_this_thread());
    BRIVANTA_TRY(auto atom, connection->atom(kCaptureExcludedProperty));
    xcb_connection_t* c = connection->raw();
    const std::uint32_t one = 1;
    const auto cookie = excluded ? xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window,
                                                               atom, XCB_ATOM_CARDINAL, 32, 1, &one)
                                 : xcb_delete_property_checked(c, window, atom);
    // The check waits for the server, so once it passes the property is in place and a grab made
    // by another client sees it. A window that is already gone ends up here as an error.
    if (auto error = x11::own(xcb_request_check(c, cookie))) {
        return x11::x_request_error(*error, window,
                                    "Marking the window as left out of screen grabs",
                                    "标记窗口不进入屏幕截取");
    }
    // xcb_request_check returns null for a broken connection as well as for success, so the
    // connection itself is asked before success is reported.
    return connection->check_alive();
}

} // namespace brivanta::platform

namespace brivanta::platform::x11 {

namespace {

using Rect32 = core::Rect<std::int32_t>;

// What painting a window needs beyond its StackedWindow facts. The two are kept in parallel
// vectors: windows[i] and stack[i] describe the same window, and the plan's indices are used for
// both.
struct TopLevel {
    xcb_window_t id = 0;
    xcb_visualid_t visual = 0;
    std::uint16_t border = 0;
};

// The requests of one composition, checked so that their errors never reach an event queue, and
// discarded together once the composition's pixels were read: a window unmapped between the
// listing and the composition only makes its own requests fail.
class Requests {
public:
    explicit Requests(xcb_connection_t* c) : c_(c) {}
    Requests(const Requests&) = delete;
    Requests& operator=(const Requests&) = delete;
    ~Requests() {
        // Discarding does not wait: xcb drops the error of such a sequence whenever it arrives.
        // The connection must outlive this object.
        for (const auto sequence : sequences_)
            xcb_discard_reply(c_, sequence);
    }
    // The request is already queued when this runs, since its cookie is the argument; only the
    // sequence number is kept, for the destructor.
    void operator()(xcb_void_cookie_t cookie) { sequences_.push_back(cookie.sequence); }

private:
    xcb_connection_t* c_;
    std::vector<unsigned int> sequences_;
};

// A reply, or none: an error (a window that went away meanwhile) is dropped here instead of
// reaching the connection's event queue.
template <class Reply, class Cookie>
XcbPtr<Reply> answer(Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                     xcb_connection_t* c, Cookie cookie) {
    // Reading blocks until the reply is there, so code that asks about many windows sends the
    // whole batch first and then collects, which costs about one round trip instead of one per
    // window.
    xcb_generic_error_t* error = nullptr;
    auto reply = own(read(c, cookie, &error));
    std::free(error);
    return reply;
}

// The screen's index is its place in the connection's setup data, found by its root window. If the
// second screen's root matches, the result is 1 and the selection asked for is _NET_WM_CM_S1; with
// no match it is 0.
int screen_number(const Connection& connection) {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.raw()));
    for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
        if (screens.data->root == connection.root()) return i;
    }
    return 0;
}

// A compositing manager owns the selection "_NET_WM_CM_S<screen>" (EWMH).
bool compositor_running(Connection& connection) {
    auto atom = connection.atom(fmt::format("_NET_WM_CM_S{}", screen_number(connection)));
    // Not being able to ask counts as no compositor, so the grab is left as it was read.
    if (!atom) return false;
    xcb_connection_t* c = connection.raw();
    auto owner = answer(xcb_get_selection_owner_reply, c, xcb_get_selection_owner(c, *atom));
    return owner && owner->owner != XCB_NONE;
}

// Reads the first 32-bit value of a property, or gives `otherwise`. A property that is not set
// answers with format 0, and one of another type than asked for answers with its own format but no
// bytes, so both the format and the length are tested.
std::uint32_t cardinal_of(const xcb_get_property_reply_t* reply, std::uint32_t otherwise) {
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return otherwise;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    return value;
}

bool carries_mark(const xcb_get_property_reply_t* reply) { return cardinal_of(reply, 0) == 1; }

// The root's children, bottom first, with what a grab needs of each. A window manager's frame is
// marked when the client it holds is: its children are asked in one more batch.
void list_top_levels(Connection& connection, xcb_atom_t mark, std::vector<TopLevel>& windows,
                     std::vector<StackedWindow>& stack) {
    auto children = children_of(connection, connection.root());
    // Both vectors stay empty when the children cannot be listed.
    if (!children) return;
    xcb_connection_t* c = connection.raw();
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t mark;
    };
    std::vector<Asked> asked;
    asked.reserve(children->size());
    // Three requests go out for each window before the first reply is read below.
    for (const auto window : *children) {
        asked.push_back({xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                         xcb_get_property(c, 0, window, mark, XCB_ATOM_CARDINAL, 0, 1)});
    }
    std::vector<std::size_t> frames;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        auto attributes = answer(xcb_get_window_attributes_reply, c, asked[i].attributes);
        auto geometry = answer(xcb_get_geometry_reply, c, asked[i].geometry);
        auto property = answer(xcb_get_property_reply, c, asked[i].mark);
        // A window that vanished since the listing has no attributes or geometry, and an InputOnly
        // window has no pixels to show or to hide others with. The skip comes after all three
        // replies were taken, so none is left waiting in the connection.
        if (!attributes || !geometry || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
        // X reports the size without the border, while x and y are the border's outer corner. A
        // window 100 wide with a border of 2 takes up 100 + 2 * 2 = 104 pixels.
        const std::int32_t outer_width = geometry->width + 2 * geometry->border_width;
        const std::int32_t outer_height = geometry->height + 2 * geometry->border_width;
        StackedWindow facts{{geometry->x, geometry->y, outer_width, outer_height},
                            attributes->map_state == XCB_MAP_STATE_VIEWABLE,
                            carries_mark(property.get())};
        // Only a visible window that is not marked itself can still gain the mark from a child,
        // and override-redirect windows are left out because a window manager does not frame them.
        // The index is taken before the push, so it names the entry added just below.
        if (facts.viewable && !facts.excluded && attributes->override_redirect == 0)
            frames.push_back(stack.size());
        windows.push_back({(*children)[i], attributes->visual, geometry->border_width});
        stack.push_back(facts);
    }
    std::vector<xcb_query_tree_cookie_t> trees;
    trees.reserve(frames.size());
    for (const auto frame : frames)
        trees.push_back(xcb_query_tree(c, windows[frame].id));
    // Each child's request is paired with the index of its frame, as a frame may hold several
    // children. One marked child is enough to mark the whole frame.
    std::vector<std::pair<std::size_t, xcb_get_property_cookie_t>> clients;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto tree = answer(xcb_query_tree_reply, c, trees[i]);
        if (!tree) continue;
        const auto* held = xcb_query_tree_children(tree.get());
        for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k) {
            clients.emplace_back(frames[i],
                                 xcb_get_property(c, 0, held[k], mark, XCB_ATOM_CARDINAL, 0, 1));
        }
    }
    for (const auto& [frame, cookie] : clients) {
        auto property = answer(xcb_get_property_reply, c, cookie);
        if (carries_mark(property.get())) stack[frame].excluded = true;
    }
}

// The extensions answer a client only after it announced the version it speaks (XFixes insists);
// asked once per connection's thread.
bool extensions_ready(Connection& connection) {
    // The announcement counts for one connection, so a new connection on this thread has to ask
    // again. A negative answer is remembered too and is not asked for again while the connection
    // stays the same.
    thread_local xcb_connection_t* asked = nullptr;
    thread_local bool ready = false;
    if (asked != connection.raw()) {
        xcb_connection_t* c = connection.raw();
        const auto composite = xcb_composite_query_version(c, 0, 4);
        const auto render = xcb_render_query_version(c, 0, 11);
        const auto xfixes = xcb_xfixes_query_version(c, 5, 0);
        auto composite_reply = answer(xcb_composite_query_version_reply, c, composite);
        auto render_reply = answer(xcb_render_query_version_reply, c, render);
        auto xfixes_reply = answer(xcb_xfixes_query_version_reply, c, xfixes);
        // Naming a window's pixmap came with Composite 0.2 and regions came with XFixes 2, so
        // those are the lowest versions accepted. For Render, having a reply is enough.
        ready = composite_reply &&
                 (composite_reply->major_version > 0 || composite_reply->minor_version >= 2) &&
                 render_reply && xfixes_reply && xfixes_reply->major_version >= 2;
        asked = connection.raw();
    }
    return ready;
}

// XRender's picture formats of the screen's visuals, read once per connection's thread.
class PictureFormats {
public:
    // The pointer leads into thread-local storage: use it on this thread, and not past a call with
    // another connection, which replaces the formats. Null means the query failed, and that is
    // remembered for the connection as well.
    static const PictureFormats* of(Connection& connection) {
        thread_local xcb_connection_t* asked = nullptr;
        thread_local std::optional<PictureFormats> formats;
        if (asked != connection.raw()) {
            xcb_connection_t* c = connection.raw();
            auto reply =
                answer(xcb_render_query_pict_formats_reply, c, xcb_render_query_pict_formats(c));
            // Clearing first keeps the formats of an earlier connection from being returned when
            // this query fails.
            formats.reset();
            if (reply) formats = PictureFormats(std::move(reply));
            asked = connection.raw();
        }
        return formats ? &*formats : nullptr;
    }

    // The format of a visual and whether it carries alpha; none for a visual XRender does not know.
    std::optional<std::pair<xcb_render_pictformat_t, bool>>
    for_visual(xcb_visualid_t visual) const {
        // The reply nests screens, depths and visuals as lists of varying length, so they are
        // walked with iterators until the visual's id turns up.
        auto screens = xcb_render_query_pict_formats_screens_iterator(reply_.get());
        for (; screens.rem > 0; xcb_render_pictscreen_next(&screens)) {
            auto depths = xcb_render_pictscreen_depths_iterator(screens.data);
            for (; depths.rem > 0; xcb_render_pictdepth_next(&depths)) {
                auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data);
                for (; visuals.rem > 0; xcb_render_pictvisual_next(&visuals)) {
                    if (visuals.data->visual == visual)
                        return std::pair{visuals.data->format, has_alpha(visuals.data->format)};
                }
            }
        }
        return std::nullopt;
    }

private:
    explicit PictureFormats(XcbPtr<xcb_render_query_pict_formats_reply_t> reply)
        : reply_(std::move(reply)) {}

    // A direct format without alpha has an alpha mask of 0. A format id missing from the list
    // counts as having no alpha.
    bool has_alpha(xcb_render_pictformat_t format) const {
        auto formats = xcb_render_query_pict_formats_formats_iterator(reply_.get());
        for (; formats.rem > 0; xcb_render_pictforminfo_next(&formats)) {
            if (formats.data->id == format) return formats.data->direct.alpha_mask != 0;
        }
        return false;
    }

    // Owned for as long as the object lives, because the lookups walk this memory directly instead
    // of a copy.
    XcbPtr<xcb_render_query_pict_formats_reply_t> reply_;
};

// The desktop background that a compositor paints where no window is: the pixmap a background
// setter published (_XROOTPMAP_ID, else _XSETROOT_ID) when it has the root's depth.
xcb_pixmap_t root_background(Connection& connection) {
    xcb_connection_t* c = connection.raw();
    auto current = connection.atom("_XROOTPMAP_ID");
    auto fallback = connection.atom("_XSETROOT_ID");
    if (!current || !fallback) return XCB_NONE;
    // Both properties are asked for together, so falling back to the second costs no further round
    // trip.
    const auto first = xcb_get_property(c, 0, connection.root(), *current, XCB_ATOM_PIXMAP, 0, 1);
    const auto second = xcb_get_property(c, 0, connection.root(), *fallback, XCB_ATOM_PIXMAP, 0, 1);
    auto first_reply = answer(xcb_get_property_reply, c, first);
    auto second_reply = answer(xcb_get_property_reply, c, second);
    xcb_pixmap_t pixmap = cardinal_of(first_reply.get(), XCB_NONE);
    if (pixmap == XCB_NONE) pixmap = cardinal_of(second_reply.get(), XCB_NONE);
    if (pixmap == XCB_NONE) return XCB_NONE;
    auto geometry = answer(xcb_get_geometry_reply, c, xcb_get_geometry(c, pixmap));
    // The property may name a pixmap that was freed since, which then has no geometry. The depth
    // must match because the pixmap is later wrapped in the root visual's picture format, and the
    // server refuses a picture whose format has another depth than its drawable.
    return geometry && geometry->depth == connection.screen()->root_depth ? pixmap : XCB_NONE;
}

// Without a published background a compositor fills the desktop with a colour of its own: the
// one the screen shows where no window is, black when windows cover every place looked at.
xcb_render_color_t uncovered_colour(Connection& connection, std::span<const StackedWindow> stack) {
    const xcb_render_color_t black{0, 0, 0, 0xFFFF};
    const auto point = uncovered_point(stack, connection.screen()->width_in_pixels,
                                       connection.screen()->height_in_pixels);
    if (!point) return black;
    xcb_connection_t* c = connection.raw();
    auto image = answer(xcb_get_image_reply, c,
                        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(),
                                      static_cast<std::int16_t>(point->x),
                                      static_cast<std::int16_t>(point->y), 1, 1, ~0u));
    // One pixel of four bytes is expected; a failed or shorter answer gives black.
    if (!image || xcb_get_image_data_length(image.get()) < 4) return black;
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    // XRender channels have 16 bits. Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080
    // and 0xFF becomes exactly 0xFFFF, where a plain shift would stop at 0xFF00.
    auto wide = [](std::uint8_t channel) { return static_cast<std::uint16_t>(channel * 0x101); };
    return {wide(bgrx[2]), wide(bgrx[1]), wide(bgrx[0]), 0xFFFF};
}

// Moves a root rectangle into a pixmap whose corner lies at `origin`. With the origin at (100,
// 60), a window at (40, 80) lands at (-60, 20); a negative position is fine, as the part outside
// the pixmap is cut off. Sizes and positions must fit the protocol's 16 bits.
xcb_rectangle_t local_rectangle(const Rect32& rect, const Rect32& origin) {
    return {static_cast<std::int16_t>(rect.x - origin.x),
            static_cast<std::int16_t>(rect.y - origin.y), static_cast<std::uint16_t>(rect.width),
            static_cast<std::uint16_t>(rect.height)};
}

// Paints one window's own pixmap into the composition: OVER, so an ARGB window blends with what
// is below it, through its bounding shape and its whole-window opacity, as the compositor shows it.
void compose_window(Connection& connection, Requests& requests, const PictureFormats& formats,
                    xcb_render_picture_t target, const TopLevel& window, const Rect32& rect,
                    const Rect32& origin, std::uint32_t opacity) {
    // A window whose visual has no picture format is left out of the composition, before any id is
    // made for it.
    const auto format = formats.for_visual(window.visual);
    if (!format) return;
    xcb_connection_t* c = connection.raw();
    // Ids are chosen by the client, so the requests below can build on each other without waiting
    // for answers. If the window was unmapped meanwhile, naming its pixmap fails, whatever depends
    // on that fails too, and nothing is painted for it.
    const xcb_pixmap_t contents = xcb_generate_id(c);
    requests(xcb_composite_name_window_pixmap_checked(c, window.id, contents));
    const xcb_render_picture_t source = xcb_generate_id(c);
    requests(xcb_render_create_picture_checked(c, source, contents, format->first, 0, nullptr));
    const xcb_xfixes_region_t shape = xcb_generate_id(c);
    requests(
        xcb_xfixes_create_region_from_window_checked(c, shape, window.id, XCB_SHAPE_SK_BOUNDING));
    // The shape is given from the window's origin, inside its border; the pixmap starts at the
    // border.
    requests(xcb_xfixes_set_picture_clip_region_checked(c, source, shape,
                                                        static_cast<std::int16_t>(window.border),
                                                        static_cast<std::int16_t>(window.border)));
    // Full opacity needs no mask. Otherwise the upper 16 bits become the alpha of a solid mask:
    // 0x7FFFFFFF gives 0x7FFF, about half.
    xcb_render_picture_t mask = XCB_NONE;
    if (opacity != 0xFFFF'FFFFu) {
        mask = xcb_generate_id(c);
        const xcb_render_color_t alpha{0, 0, 0, static_cast<std::uint16_t>(opacity >> 16)};
        requests(xcb_render_create_solid_fill_checked(c, mask, alpha));
    }
    const auto at = local_rectangle(rect, origin);
    // The whole window with its border is composited; the clip set on the target beforehand limits
    // the paint to the planned rectangles.
    requests(xcb_render_composite_checked(c, XCB_RENDER_PICT_OP_OVER, source, mask, target, 0, 0, 0,
                                          0, at.x, at.y, at.width, at.height));
    // These can be released at once, because the server handles a connection's requests in order
    // and has painted by then.
    if (mask != XCB_NONE) requests(xcb_render_free_picture_checked(c, mask));
    requests(xcb_xfixes_destroy_region_checked(c, shape));
    requests(xcb_render_free_picture_checked(c, source));
    requests(xcb_free_pixmap_checked(c, contents));
}

// Composes the parts of `area` under marked windows into a pixmap of their bounds (root depth)
// and hands it to `use` with the plan; `use` is not called when there is nothing to compose.
template <class Use>
void with_excluded_parts(Connection& connection, PhysicalRect area, Use&& use) {
    // Without a compositor the server keeps nothing of what a window covers: there is nothing to
    // compose from, and the grab stays as read at the price of this one request.
    if (!compositor_running(connection)) return;
    auto mark = connection.atom(kCaptureExcludedProperty);
    if (!mark) return;
    std::vector<TopLevel> windows;
    std::vector<StackedWindow> stack;
    list_top_levels(connection, *mark, windows, stack);
    // The plan works in root coordinates on the stack as listed, bottom first. Its `composed`
    // entries are indices into both `stack` and `windows`.
    const auto cover = plan_exclusion_cover(stack, {area.x, area.y, area.width, area.height});
    // The extensions are asked about only once there is something to compose, so a grab with an
    // empty plan does not pay for it.
    if (cover.rects.empty() || !extensions_ready(connection)) return;
    const PictureFormats* formats = PictureFormats::of(connection);
    const auto root_format =
        formats ? formats->for_visual(connection.screen()->root_visual) : std::nullopt;
    // The pixmap made below has the root's depth, so its picture needs the root visual's format.
    if (!root_format) return;

    xcb_connection_t* c = connection.raw();
    auto opacity_atom = connection.atom("_NET_WM_WINDOW_OPACITY");
    std::vector<xcb_get_property_cookie_t> opacity_asked;
    if (opacity_atom) {
        for (const auto index : cover.composed) {
            opacity_asked.push_back(
                xcb_get_property(c, 0, windows[index].id, *opacity_atom, XCB_ATOM_CARDINAL, 0, 1));
        }
    }
    // Opaque is the default for windows without the property, and for all of them when the atom
    // could not be had, as then nothing was asked. Where it was asked, opacity_asked[i] belongs to
    // cover.composed[i].
    std::vector<std::uint32_t> opacities(cover.composed.size(), 0xFFFF'FFFFu);
    for (std::size_t i = 0; i < opacity_asked.size(); ++i) {
        auto reply = answer(xcb_get_property_reply, c, opacity_asked[i]);
        opacities[i] = cardinal_of(reply.get(), 0xFFFF'FFFFu);
    }
    const xcb_pixmap_t background = root_background(connection);
    const xcb_render_color_t fill = background == XCB_NONE ? uncovered_colour(connection, stack)
                                                           : xcb_render_color_t{0, 0, 0, 0xFFFF};

    // Lives until the end of the function, so errors from the callback's own requests are dropped
    // along with those of the composition.
    Requests requests(c);
    const Rect32& bounds = cover.bounds;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    requests(xcb_create_pixmap_checked(c, connection.screen()->root_depth, pixmap,
                                       connection.root(), static_cast<std::uint16_t>(bounds.width),
                                       static_cast<std::uint16_t>(bounds.height)));
    const xcb_render_picture_t target = xcb_generate_id(c);
    requests(xcb_render_create_picture_checked(c, target, pixmap, root_format->first, 0, nullptr));
    // The planned rectangles are shifted so that the corner of their bounds is (0, 0), which is
    // where the pixmap begins.
    std::vector<xcb_rectangle_t> clip;
    for (const auto& rect : cover.rects)
        clip.push_back(local_rectangle(rect, bounds));
    requests(xcb_render_set_picture_clip_rectangles_checked(
        c, target, 0, 0, static_cast<std::uint32_t>(clip.size()), clip.data()));
    const xcb_rectangle_t whole{0, 0, static_cast<std::uint16_t>(bounds.width),
                                static_cast<std::uint16_t>(bounds.height)};
    // A new pixmap's contents are undefined, so it is filled before anything is laid over it. SRC
    // replaces what is there instead of blending with it.
    requests(
        xcb_render_fill_rectangles_checked(c, XCB_RENDER_PICT_OP_SRC, target, fill, 1, &whole));
    if (background != XCB_NONE) {
        // The background is tiled from the root's origin, as a compositor lays it.
        const xcb_render_picture_t tile = xcb_generate_id(c);
        const std::uint32_t repeat = XCB_RENDER_REPEAT_NORMAL;
        requests(xcb_render_create_picture_checked(c, tile, background, root_format->first,
                                                   XCB_RENDER_CP_REPEAT, &repeat));
        // The source offset is the bounds' place on the root, so the pattern lines up with the
        // desktop. With bounds starting at x 2000 and a background 1920 wide, the first column
        // comes from 2000 - 1920 = 80.
        requests(xcb_render_composite_checked(
            c, XCB_RENDER_PICT_OP_SRC, tile, XCB_NONE, target, static_cast<std::int16_t>(bounds.x),
            static_cast<std::int16_t>(bounds.y), 0, 0, 0, 0, whole.width, whole.height));
        requests(xcb_render_free_picture_checked(c, tile));
    }
    // Windows are painted in the order the plan lists them; with OVER, each one lies on top of
    // those painted before it.
    for (std::size_t i = 0; i < cover.composed.size(); ++i) {
        const auto index = cover.composed[i];
        compose_window(connection, requests, *formats, target, windows[index], stack[index].rect,
                       bounds, opacities[i]);
    }
    requests(xcb_render_free_picture_checked(c, target));
    // The pixmap is valid only during this call. Requests the callback queues still see it, since
    // the request that frees it follows them.
    use(pixmap, cover, requests);
    requests(xcb_free_pixmap_checked(c, pixmap));
    // Without the flush, the last requests could sit in the client's buffer and the server would
    // keep the pixmap until something else is sent.
    xcb_flush(c);
}

} // namespace

// Patches a grab held in memory: `pixels` begins at the corner of `area`, has four bytes per pixel
// and has rows `stride` bytes apart. The offsets below rely on the planned rectangles lying within
// `area`.
void leave_out_excluded_windows(Connection& connection, PhysicalRect area, std::uint8_t* pixels,
                                std::size_t stride) {
    with_excluded_parts(
        connection, area, [&](xcb_pixmap_t pixmap, const ExclusionCover& cover, Requests&) {
            xcb_connection_t* c = connection.raw();
            std::vector<xcb_get_image_cookie_t> asked;
            // One image per rectangle, all requested before the first is read. The pixmap may be
            // freed afterwards, but the replies are collected here, before the callback returns.
            for (const auto& rect : cover.rects) {
                const auto local = local_rectangle(rect, cover.bounds);
                asked.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, local.x,
                                              local.y, local.width, local.height, ~0u));
            }
            for (std::size_t i = 0; i < asked.size(); ++i) {
                auto image = answer(xcb_get_image_reply, c, asked[i]);
                const Rect32& rect = cover.rects[i];
                const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * 4;
                // A missing image, or one with fewer than four bytes per pixel, is passed over,
                // and that rectangle keeps the pixels of the grab.
                if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) <
                                  row_bytes * static_cast<std::size_t>(rect.height)) {
                    continue;
                }
                const std::uint8_t* source = xcb_get_image_data(image.get());
                for (std::int32_t row = 0; row < rect.height; ++row) {
                    // With `area` at (100, 50) and a rectangle at (110, 60), row 0 goes to 10 *
                    // stride + 40 bytes. The image's rows are packed, while the destination's
                    // follow `stride`.
                    std::uint8_t* line = pixels +
                                         static_cast<std::size_t>(rect.y - area.y + row) * stride +
                                         static_cast<std::size_t>(rect.x - area.x) * 4;
                    std::memcpy(line, source + static_cast<std::size_t>(row) * row_bytes,
                                row_bytes);
                }
            }
        });
}

// Patches a grab held by the server, where (x, y) is the place of the area's corner in `target`.
// CopyArea requires equal depths, so `target` and `gc` must have the root's depth; a refused copy
// leaves the target unchanged and its error is dropped.
void leave_out_excluded_windows(Connection& connection, PhysicalRect area, xcb_drawable_t target,
                                xcb_gcontext_t gc, std::int32_t x, std::int32_t y) {
    with_excluded_parts(connection, area,
                        [&](xcb_pixmap_t pixmap, const ExclusionCover& cover, Requests& requests) {
                            for (const auto& rect : cover.rects) {
                                const auto local = local_rectangle(rect, cover.bounds);
                                // With x 0, an area starting at 100 and a rectangle at 130, the
                                // copy lands at 0 + 130 - 100 = 30.
                                requests(xcb_copy_area_checked(
                                    connection.raw(), pixmap, target, gc, local.x, local.y,
                                    static_cast<std::int16_t>(x + rect.x - area.x),
                                    static_cast<std::int16_t>(y + rect.y - area.y), local.width,
                                    local.height));
                            }
                            // The target may be read next on another connection, which does not
                            // wait for this one.
                            connection.sync();
                        });
}

} // namespace brivanta::platform::x11
