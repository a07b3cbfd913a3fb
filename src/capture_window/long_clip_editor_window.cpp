/*
 * Runs the window in which a finished long capture is cut, trimmed, annotated and handed on. One
 * shared state object holds the clip view, the cached pictures and the drag flags; a thin view
 * rebuilds the element tree from it on each frame, and one input handler on the root changes it
 * and asks for a new frame. A press goes first to the navigation strips, then to the clip
 * gestures, then to the annotation editor. Pixels are cut into tiles, scaled and exported on
 * background tasks that read the shared source image and return their results to the state. A
 * hand-over first commits what is being drawn, then builds the image, passes it to an output
 * callback and closes the window; a failure keeps the window open with a status text.
 */
#include "capture_window/long_clip_editor_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object_geometry.hpp"
#include "canvas/editor_overlay_input.hpp"
#include "capture_view/editor_output_readiness.hpp"
#include "capture_window/capture_cursor.hpp"
#include "capture_window/long_clip_annotations.hpp"
#include "capture_window/long_clip_chrome_labels.hpp"
#include "capture_window/long_clip_overlay.hpp"
#include "capture_window/long_clip_properties.hpp"
#include "capture_window/long_clip_palette.hpp"
#include "capture_window/long_clip_tools.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "long_clip/clip_actions.hpp"
#include "long_clip/clip_annotation.hpp"
#include "long_clip/clip_editor_keys.hpp"
#include "long_clip/clip_chrome_layout.hpp"
#include "long_clip/clip_cut_preview.hpp"
#include "long_clip/clip_input.hpp"
#include "long_clip/clip_labels.hpp"
#include "long_clip/clip_navigation.hpp"
#include "long_clip/clip_preview.hpp"
#include "long_clip/clip_trim_fields.hpp"
#include "long_clip/clipped_export.hpp"
#include "image/resize.hpp"
#include "render/layer_reach.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/capture_properties.hpp"
#include "toolbar/editor_property_host.hpp"
#include "toolbar/pin_property_bar.hpp"
#include "toolbar/popup_placement.hpp"
#include "toolbar/property_popups.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/watermark_input.hpp"
#include "ui/embedded_icons.hpp"
#include "ui/executor.hpp"
#include "ui/painter.hpp"
#include "ui/render_image.hpp"

namespace brivanta::capture_window {
namespace {

using long_clip::ClipButton;
using long_clip::LongClipView;
using TileKey = std::pair<std::uint32_t, std::uint32_t>;  // the cell's source x and y

// The root element and the pointer captures share this id, so a captured drag keeps reaching the
// root's handler. Changing it in one place alone would separate the capture from that handler.
constexpr const char* kRootId = "long-clip-editor";

// Carried through the background build by leave(), so that hand_over() knows which output callback
// gets the finished image.
enum class Exit : std::uint8_t { copy, save, pin };

// Palette values come in two widths: those with an alpha part go through colour(), the plain ones
// through solid(). rgb_with_alpha() turns a plain one into the wider form.
ui::Rgba colour(std::uint32_t rgba) { return ui::rgba(rgba); }
ui::Rgba solid(std::uint32_t rgb) { return ui::rgb(rgb); }
// Returns an owned string, so that callers can join it with + and move it into an element.
std::string pick(const char* zh, const char* en) { return std::string(settings::pick_ui_text(zh, en)); }

// One rendered cell of the source. The cache key is the cell's corner without its step, so a
// rendering at a new step takes the place of the old one instead of lying beside it.
struct CachedTile {
    // The step this picture was rendered at. schedule_tiles() compares it with the plan's step and
    // asks for a new rendering when they differ.
    std::uint16_t step = 0;
    // Kept beside the picture because painting places it by the tile's source position and covered
    // size, not by the picture's own pixel size.
    long_clip::ClipPreviewTile tile;
    ui::RenderImage image;
};

// The editor's whole state. It has to be made with make_shared: timers and background jobs take
// weak pointers from it, and the hooks made in the constructor hold its address, so it must not be
// copied or moved.
struct EditorState : std::enable_shared_from_this<EditorState> {
    // Null until open_long_clip_editor() sets it after construction, which is why refresh() tests
    // it.
    ui::App* app = nullptr;
    // A handle rather than a pointer: it is looked up again at each use, and the lookup can come
    // back null.
    ui::WindowHandle window;
    // Stands before annotations, styles and watermark, whose initialisers use view.editor. Members
    // are built in the order of declaration, so moving it below them would hand them an unbuilt
    // editor.
    LongClipView view;
    // Shared and const, so a background job can hold its own reference and read the pixels while
    // the UI thread goes on.
    std::shared_ptr<const image::BgraImage> source;
    // finish() empties the `finished` callback when it reports, so a null one also means that the
    // end was already told.
    LongClipEditorOutputs outputs;
    // The capture toolbar's tools, as the tools column and the digit keys offer them.
    toolbar::ToolbarConfig tools;
    ui::FocusHandle focus;
    // The 16 ms timer that scrolls while a gesture is held at the canvas edge. It cancels itself
    // when the tick says stop, and finish() cancels it too.
    ui::Task autoscroll;
    ui::Task output_task;
    // True while an output is being built. Input, buttons and style hooks do nothing meanwhile and
    // a close is refused, so the document does not change under the running export.
    bool busy = false;
    // False until the first frame, which is where the window size needed for fitting becomes
    // known.
    bool placed = false;
    std::map<TileKey, CachedTile> tiles;
    // The whole source at the readable map's scale, made once in the background, and the map's
    // picture: that with the marks drawn over it, made again after the marks changed.
    std::shared_ptr<const image::BgraImage> plain_map;
    // First the plain reduced source, later replaced by marked versions of it. Until the first one
    // arrives the map shows its pieces without a picture.
    std::optional<ui::RenderImage> thumbnail;
    // Set when the one reduction of the source has been asked for; later frames then go on to
    // mark_map() instead.
    bool thumbnail_started = false;
    // Holds back a second marking job until the running one has returned, whether that one
    // succeeded or not.
    bool map_running = false;
    // The pictures of the selected cut's preview, for the cut and axis they were made of, and
    // whether its tag or the preview itself holds the pointer.
    struct CutPreview {
        // A copy of the cut, not its index: after an undo the same index can stand for another
        // cut, and comparing the values shows it.
        long_clip::ClipCut cut;
        bool horizontal = false;
        std::vector<ClipCutPicture> pictures;
        // This flag and the next are read together when the leave timer fires; one of them being
        // true keeps the preview open.
        bool tag_hovered = false;
        bool preview_hovered = false;
    };
    std::optional<CutPreview> cut_preview;
    ui::Task unhover;
    // The properties panel's trim numbers, and the one being typed into.
    std::optional<long_clip::ClipTrimFields> trim_fields;
    // An index from 0 to 3 into the trim fields' texts. While it is set, trim_field_key() takes
    // every key.
    std::optional<std::size_t> focused_field;
    // A press on the map (false) or the full ruler (true) scrolls the view while it is held.
    std::optional<bool> navigation_drag;
    // The cells being rendered now, each with its step. The step belongs to the key because a zoom
    // can ask for the same cell at another step while the first job is still running.
    std::set<std::pair<TileKey, std::uint16_t>> rendering;
    // Replaced at the start of each frame from the current theme. The paint callbacks read this
    // copy instead of asking for the theme again.
    ClipChromePalette palette = clip_chrome_palette(false);

    // The annotations drawn on the image, as pixels.
    LongClipAnnotations annotations;
    // The annotation editor holds the pointer: a drag of a shape, a selection or a marquee.
    bool annotation_drag = false;
    // The pointer's shape over the canvas: what a press with the annotation tool would grip.
    ui::CursorKind cursor = ui::CursorKind::arrow;

    // The style controls in the properties panel: the capture view's property row and its
    // popups over this editor, the tool they were shown for and the watermark's text box.
    std::shared_ptr<toolbar::EditorPropertyHost> styles;
    // Compared with the tool the property row now asks for; a difference closes the popup left
    // over from the earlier tool.
    std::optional<annotation::Tool> style_tool;
    toolbar::WatermarkInput watermark;

    // style_hooks() runs while watermark is not built yet. That works because it only stores
    // lambdas, which reach the members through `this` when they are called.
    EditorState(LongClipView v, std::shared_ptr<const image::BgraImage> image)
        : view(std::move(v)), source(std::move(image)), annotations(source, view.editor),
          styles(toolbar::EditorPropertyHost::create(style_hooks())), watermark(view.editor, [this] { refresh(); }) {}

    void refresh() {
        // Does nothing before the app is set or when the handle no longer leads to a window, so
        // late callbacks may call it freely.
        if (ui::Window* w = app ? app->window(window) : nullptr) w->refresh();
    }

    // What the style controls reach of the editor: its annotation editor, its history, its
    // tools and its status line.
    toolbar::EditorPropertyHooks style_hooks() {
        // The lambdas capture plain `this` because they are made inside the constructor, where
        // weak_from_this() would still give an empty pointer.
        toolbar::EditorPropertyHooks hooks;
        // A null editor while an output is built takes the document out of the style controls'
        // reach for that time.
        hooks.editor = [this]() -> annotation::AnnotationEditor* { return busy ? nullptr : &view.editor; };
        hooks.edited = [] {};
        hooks.changed = [this] { refresh(); };
        // A running clip gesture is given up before the tool changes, as in tool_key(), so a drag
        // begun under the old tool does not go on under the new one.
        hooks.select_tool = [this](annotation::Tool tool) -> core::Result<void> {
            (void)long_clip::abort_clip_gesture(view);
            apply_clip_tool_action(view, {ClipToolAction::Kind::select_tool, static_cast<std::uint8_t>(tool)});
            return core::ok();
        };
        // Uses the same undo and redo as the top bar's buttons, so both walk one history.
        hooks.undo = [this](bool redo) { (void)(redo ? long_clip::redo_clip_edit(view) : long_clip::undo_clip_edit(view)); };
        hooks.show_status = [this](core::BilingualText text) { view.status = std::move(text); };
        hooks.unoffered = {"剪辑编辑器不支持此命令", "The clip editor does not offer this command"};
        return hooks;
    }

    // A property popup belongs to the tool it was opened for; a press elsewhere closes it too.
    void close_style_popup() {
        // Popups of other kinds are left alone; the test also makes repeated calls harmless.
        if (!toolbar::is_property_popup(styles->popup.kind)) return;
        pin_property_bar::close_property_popup(styles->popup);
        styles->picker.reset();
    }

    // The annotation keys come first while a drawing or selecting tool is chosen and no trim
    // field holds the keys.
    bool annotation_keys_active() const { return view.editor.tool != annotation::Tool::Crop && !focused_field; }

    // The original pixels the canvas shows now: the visible part of every shown piece.
    std::optional<image::PixelRect> visible_source_rect() const {
        // Turns the canvas into clipped coordinates, intersects it with each shown piece and
        // shifts the parts back to the source. With the canvas starting at 100, an offset of 20
        // and zoom 2, the first visible clipped pixel is (100 - 20) / 2 = 40.
        const auto projection = long_clip::shown_projection(view);
        const auto rect = long_clip::clip_viewport_rect(view);
        if (!projection || !rect) return std::nullopt;
        const long_clip::ClipViewport& v = view.viewport;
        const core::RectF seen{(rect->x - v.offset_x) / v.zoom, (rect->y - v.offset_y) / v.zoom, rect->width / v.zoom, rect->height / v.zoom};
        std::optional<image::PixelRect> out;
        for (const long_clip::ProjectionSegment& segment : projection->segments) {
            const image::PixelRect& at = segment.projected_rect;
            const auto part = core::intersect(core::RectF{static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.width),
                                                          static_cast<float>(at.height)},
                                              seen);
            if (!part) continue;
            // A segment's offset is its shown position minus its source position, so subtracting
            // it leads back. A piece from source row 500 shown at row 300 has offset -200, and
            // shown row 350 is source row 350 + 200 = 550.
            const core::RectF source_part{part->x - static_cast<float>(segment.offset_x), part->y - static_cast<float>(segment.offset_y),
                                          part->width, part->height};
            const auto clipped = image::pixel_rect_in_canvas(source_part, segment.source_rect);
            if (!clipped) continue;
            // The parts are joined into one rectangle, so with a cut in view the result also spans
            // the source rows between the two pieces.
            out = out ? render::unite_pixel_rects(*out, *clipped) : *clipped;
        }
        // Empty when no piece is in view; the canvas then paints without asking for marks.
        return out;
    }

    // Once per frame: the cells the visible pieces touch, rendered in the background at the
    // plan's step; a cell shown at another step stays until its new rendering arrives.
    void schedule_tiles(ui::Window& w) {
        // Called from render() after the view was fitted, so the plan is made for this frame's
        // zoom and offset.
        const auto projection = long_clip::shown_projection(view);
        const auto rect = long_clip::clip_viewport_rect(view);
        if (!projection || !rect) return;
        // The position is held at 0 or more before the conversion, because turning a negative
        // float into an unsigned number is undefined.
        const image::PixelRect client{static_cast<std::uint32_t>(std::max(rect->x, 0.0f)), static_cast<std::uint32_t>(std::max(rect->y, 0.0f)),
                                      static_cast<std::uint32_t>(std::lround(rect->width)), static_cast<std::uint32_t>(std::lround(rect->height))};
        auto plan = long_clip::plan_clip_preview_tiles(*projection, long_clip::clip_view_transform(view), client);
        if (!plan) {
            // A failed plan changes only the status text; tiles cached earlier go on being
            // painted.
            view.status = plan.error().message();
            return;
        }
        for (const image::PixelRect& cell : plan->tiles) {
            const TileKey key{cell.x, cell.y};
            const auto found = tiles.find(key);
            // Skips a cell that is cached at the wanted step or on its way at that step. Without
            // the second test each new frame would start the same job again.
            if ((found != tiles.end() && found->second.step == plan->step) || rendering.contains({key, plan->step})) continue;
            // Entered before the job starts, so the next frame already finds it.
            rendering.insert({key, plan->step});
            w.spawn_background<core::Result<long_clip::ClipPreviewTile>>(
                 [source = source, cell, step = plan->step] {
                     // The cell is copied out of the source inside the job, which keeps the
                     // copying off the UI thread.
                     image::BgraImage part{{}, 0, cell.width, cell.height};
                     part.pixels.resize(static_cast<std::size_t>(cell.width) * cell.height * 4);
                     // Copies row by row because the cell is narrower than the source. In a source
                     // 1000 wide, the cell at x 256, y 256 starts at byte (256 * 1000 + 256) * 4 =
                     // 1025024. The casts to size_t come before the products, as a long image can
                     // pass 32 bits. The cell has to lie inside the source; nothing here clips it.
                     for (std::uint32_t row = 0; row < cell.height; ++row)
                         std::memcpy(part.pixels.data() + static_cast<std::size_t>(row) * cell.width * 4,
                                     source->pixels.data() + ((static_cast<std::size_t>(cell.y) + row) * source->width + cell.x) * 4,
                                     static_cast<std::size_t>(cell.width) * 4);
                     return long_clip::render_clip_preview_tile(part, cell, step);
                 },
                 [weak = weak_from_this(), key, step = plan->step](core::Result<long_clip::ClipPreviewTile> done, ui::Window& win) {
                     // The editor may have closed while the job ran; its result is then dropped.
                     auto self = weak.lock();
                     if (!self) return;
                     // Taken out before the result is looked at, so a cell that failed can be
                     // asked for again by a later frame.
                     self->rendering.erase({key, step});
                     if (!done) {
                         self->view.status = done.error().message();
                     } else {
                         // Made before the next line moves the tile, and its image with it, into
                         // the cache.
                         ui::RenderImage picture = ui::RenderImage::from_image(done->image);
                         self->tiles[key] = {step, std::move(*done), std::move(picture)};
                     }
                     win.refresh();
                 })
                .detach();
        }
    }

    void start_thumbnail(ui::Window& w) {
        // Called on each frame: the first call starts the reduction, later ones look after the
        // marks.
        if (thumbnail_started) return mark_map(w);
        thumbnail_started = true;
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        if (!clip) return;
        // The map's width in device pixels, so that it stays sharp on a scaled display: 116
        // logical pixels at scale 1.5 are 174.
        const auto side = static_cast<std::uint32_t>(std::lround(116 * w.scale_factor()));
        const bool h = clip->horizontal;
        w.spawn_background<image::BgraImage>(
             [source = source, side, h] {
                 // Only the side across the clip is limited; the box's other side is the source's
                 // own length. A vertical source of 1160 x 20000 with side 116 gets a box of 116 x
                 // 20000.
                 const image::ScaledImage small = image::downscale_to_fit_box(
                     source->width, source->height, source->pixels, h ? source->width : side, h ? side : source->height);
                 return image::BgraImage{small.pixels, 0, small.width, small.height};
             },
             [weak = weak_from_this()](image::BgraImage small, ui::Window& win) {
                 auto self = weak.lock();
                 // A picture of width 0 stands for a failed reduction; the map then stays without
                 // one.
                 if (!self || small.width == 0) return;
                 // Copied before the next line moves the picture away. The marking jobs start from
                 // this unmarked copy, so marks that were deleted do not stay on the map.
                 self->plain_map = std::make_shared<const image::BgraImage>(small);
                 self->thumbnail = ui::RenderImage::from_image(std::move(small));
                 win.refresh();
             })
            .detach();
    }

    // The marks reach the map once they changed: one picture made at a time, none while a mark
    // is being dragged; a change meanwhile is drawn by the next.
    void mark_map(ui::Window& w) {
        // Runs on each frame and returns cheaply when there is nothing to do. A change made during
        // a drag waits here until the frame after the drag ended.
        if (!plain_map || map_running || annotation_drag || !annotations.map_stale()) return;
        map_running = true;
        w.spawn_background<core::Result<image::BgraImage>>(
             annotations.marked_map_job(plain_map),
             [weak = weak_from_this()](core::Result<image::BgraImage> made, ui::Window& win) {
                 auto self = weak.lock();
                 if (!self) return;
                 // Cleared before the result is tested, so that one failure does not stop later
                 // markings.
                 self->map_running = false;
                 if (!made) self->view.status = made.error().message();
                 else self->thumbnail = ui::RenderImage::from_image(std::move(*made));
                 // The frame asked for here calls mark_map() again, which picks up changes made
                 // while this job ran.
                 win.refresh();
             })
            .detach();
    }

    // The two navigations' scroll state for the current view, logical pixels.
    std::optional<std::pair<long_clip::NavigationScroll, long_clip::NavigationScroll>> navigation() const {
        // Returns the map's scroll first and the ruler's second. paint_navigation(),
        // map_seam_labels() and navigate() share this result, so what is drawn and what a press
        // hits agree.
        const auto projection = long_clip::shown_projection(view);
        const auto rect = long_clip::clip_viewport_rect(view);
        if (!projection || !rect) return std::nullopt;
        const bool h = projection->horizontal;
        const long_clip::ClipChromeLayout l = long_clip::clip_chrome_layout(view.window.width, view.window.height, h, view.state.properties_open);
        // Both strips use the map's length along the clip; only their widths across it differ.
        const float along_extent = h ? l.navigation_area.width : l.navigation_area.height;
        const float map_cross = h ? l.navigation_area.height : l.navigation_area.width;
        const float ruler_cross = h ? l.gap_strip.height : l.gap_strip.width;
        // A layout without room for the map gives no navigation at all, and callers treat that as
        // nothing to draw or press.
        if (map_cross <= 0) return std::nullopt;
        const float clipped_along = static_cast<float>(h ? projection->projected_width : projection->projected_height);
        const float clipped_cross = static_cast<float>(h ? projection->projected_height : projection->projected_width);
        const long_clip::ClipViewport& v = view.viewport;
        // The first visible clipped pixel, from device pixels. With the canvas starting at 80, an
        // offset of -320 and zoom 0.5 it is (80 + 320) / 0.5 = 800; a canvas 600 long then shows
        // 600 / 0.5 = 1200 clipped pixels.
        const float start = ((h ? rect->x : rect->y) - (h ? v.offset_x : v.offset_y)) / v.zoom;
        const float length = (h ? rect->width : rect->height) / v.zoom;
        // The leading flag is false for the map and true for the ruler, the same meaning that
        // navigation_drag has.
        return std::pair{long_clip::clip_navigation_scroll(false, along_extent, map_cross, clipped_along, clipped_cross, start, length),
                         long_clip::clip_navigation_scroll(true, along_extent, ruler_cross, clipped_along, clipped_cross, start, length)};
    }

    // Centres the view on the clipped position under a navigation press (logical window point).
    void navigate(ui::Point at) {
        const auto scrolls = navigation();
        const auto rect = long_clip::clip_viewport_rect(view);
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        // navigation_drag has to be set before the call, as it says which strip's scale applies.
        if (!scrolls || !rect || !navigation_drag || !clip) return;
        const bool h = clip->horizontal;
        const long_clip::ClipChromeLayout l = long_clip::clip_chrome_layout(view.window.width, view.window.height, h, view.state.properties_open);
        const float position = h ? at.x - l.navigation_area.x : at.y - l.navigation_area.y;
        // Uses the strip on which the drag began, even when the pointer has since wandered over
        // the other one.
        const float clipped = long_clip::navigation_to_clipped(*navigation_drag ? scrolls->second : scrolls->first, position);
        float& offset = h ? view.viewport.offset_x : view.viewport.offset_y;
        // Solves the painting formula for the offset, so that the clipped position lands in the
        // middle of the canvas. With the middle at 500, position 1200 and zoom 0.5 the offset is
        // 500 - 600 = -100, and -100 + 1200 * 0.5 is 500 again.
        offset = (h ? rect->x + rect->width / 2 : rect->y + rect->height / 2) - clipped * view.viewport.zoom;
        // Otherwise render() would take the view for a fitted one and fit it again on the next
        // frame, undoing the scroll.
        view.viewport.fitted = false;
    }

    // Back to capturing without a hand-over; a window closed by its frame says the same.
    void leave_to_capture(ui::Window& w) {
        // Reported before the window closes, so the close handler's own report finds the callback
        // already taken.
        finish(false);
        w.close();
    }

    // Reports the end once; later calls do nothing.
    void finish(bool handed_over) {
        autoscroll.cancel();
        // The exchange takes the callback out, so the first end reported decides the flag. It is
        // posted instead of called, so the receiver does not run inside the input or close handler
        // that ends the editor.
        if (auto done = std::exchange(outputs.finished, nullptr)) ui::post_to_ui([done, handed_over] { done(handed_over); });
    }

    // Carries out what a clip gesture asked of the window. The capture is released only if it is
    // held. key() passes a default outcome when a new frame is all it needs.
    void apply(const long_clip::ClipInputOutcome& outcome, ui::Window& w) {
        if (outcome.capture_pointer) w.capture_pointer(kRootId);
        if (outcome.release_pointer && w.pointer_captured()) w.release_pointer();
        // The timer is tied to the present gesture's number, so a tick left from an earlier
        // gesture can be told apart.
        if (outcome.start_autoscroll) start_autoscroll(view.state.gesture_generation);
        w.refresh();
    }

    void start_autoscroll(std::uint64_t generation) {
        autoscroll.cancel();
        // About sixty ticks a second. The timer holds a weak pointer, so it does not keep a closed
        // editor alive.
        autoscroll = ui::timer_repeat(16, [weak = weak_from_this(), generation] {
            auto self = weak.lock();
            if (!self) return;
            ui::Window* w = self->app->window(self->window);
            // Ends when the window is gone or the tick reports that this gesture no longer
            // scrolls; the capture state is passed in so that the tick can take a lost pointer
            // into account.
            if (!w || !long_clip::clip_auto_scroll_tick(self->view, generation, w->pointer_captured())) {
                self->autoscroll.cancel();
                // One more frame after the last tick shows the state the scroll ended in.
                if (w) w->refresh();
                return;
            }
            w->refresh();
        });
    }

    // The image of only the kept rows is built away from the UI thread, then handed on; the
    // window closes once it was handed over and stays with the failure otherwise.
    void leave(Exit exit) {
        // Repeats the test behind the buttons' enabled state, because the copy and save shortcuts
        // come here directly.
        if (busy || !long_clip::clip_edits_allowed(view)) return;
        ui::Window* w = app->window(window);
        if (!w) return;
        // What is being drawn or typed belongs to the output.
        if (auto ready = annotations_ready(*w); !ready) {
            view.status = ready.error().message();
            w->refresh();
            return;
        }
        // Set only after the annotations were committed, so a failure there leaves the editor
        // usable.
        busy = true;
        view.status = core::BilingualText{"正在生成长图…", "Building the long image…"};
        // The job takes a copy of the clip and a prepared annotation job, so it does not read the
        // live document from another thread.
        output_task = w->spawn_background<core::Result<image::BgraImage>>(
            [annotated = annotations.annotated_image_job(), clip = *view.editor.document.long_clip]() -> core::Result<image::BgraImage> {
                // The marks are drawn on the whole source first and the cuts applied afterwards.
                // Annotations are stored in source coordinates, so the other order would shift
                // those that lie behind a cut.
                BRIVANTA_TRY(const image::BgraImage whole, annotated());
                return long_clip::export_clipped_long_image(whole, clip);
            },
            [weak = weak_from_this(), exit](core::Result<image::BgraImage> image, ui::Window& win) {
                auto self = weak.lock();
                if (!self) return;
                // Cleared before the hand-over, because the close handler refuses while it is set
                // and the window is to close below.
                self->busy = false;
                // A failed build and a failed hand-over become one result, so both end in the
                // status line with the window still open.
                core::Result<void> done = image ? self->hand_over(exit, *image) : core::Result<void>(std::unexpected(image.error()));
                if (!done) {
                    self->view.status = done.error().message();
                    win.refresh();
                    return;
                }
                // Reports success before closing; the close handler's finish(false) then has
                // nothing left to report.
                self->finish(true);
                win.close();
            });
    }

    // The local fill completed, the pending gesture and the open text committed, the drag ended.
    core::Result<void> annotations_ready(ui::Window& w) {
        // The order matters: the fill needs the gesture that the commit then ends, and the pointer
        // is given back last. Either failure returns early, and leave() shows it without starting
        // the export.
        BRIVANTA_TRY_VOID(annotations.complete_local_fill());
        BRIVANTA_TRY_VOID(capture_view::commit_editor_for_output(view.editor));
        end_annotation_drag(w);
        return core::ok();
    }

    void end_annotation_drag(ui::Window& w) {
        // Clears the flag in the same step as reading it, and releases the pointer only if an
        // annotation drag was on, so a clip gesture's capture is left alone.
        if (std::exchange(annotation_drag, false) && w.pointer_captured()) w.release_pointer();
    }

    // The cursor for a window point (device pixels); true when it changed.
    bool update_cursor(core::PointF at) {
        // The arrow stays for the cropping tool and for points that lead to no document position,
        // such as those beside the image.
        ui::CursorKind next = ui::CursorKind::arrow;
        if (view.editor.tool != annotation::Tool::Crop) {
            if (const auto p = long_clip::clip_document_point(view, at))
                next = editor_cursor_kind(
                    annotation::editor_classify_point(view.editor, *p, annotation::editor_hit_tolerance(view.window.scale, view.viewport.zoom)));
        }
        // Stores the new shape and compares the old one with it, so the caller redraws on a change
        // and not on each mouse move.
        return std::exchange(cursor, next) != next;
    }

    // A press the clip gestures left: the annotation editor's when a drawing tool is chosen.
    bool annotation_press(const long_clip::ClipPointer& pointer, const ui::MouseDownEvent& down, ui::Window& w) {
        // The click count is held at 0 or more, since a negative one would become a huge unsigned
        // number.
        const long_clip::ClipInputOutcome taken =
            long_clip::clip_annotation_press(view, pointer, down.modifiers.control, static_cast<std::uint64_t>(std::max(down.click_count, 0)));
        // A press nobody took goes back to the input handler, which then applies the clip's own
        // outcome.
        if (!taken.handled) return false;
        view.state.open_popup = long_clip::kNoClipPopup;
        if (taken.capture_pointer) {
            // Flag and capture are set together: render() reads a set flag without a captured
            // pointer as a drag that was taken away.
            annotation_drag = true;
            w.capture_pointer(kRootId);
        }
        w.refresh();
        return true;
    }

    // The release of an annotation drag; a LocalFill is filled from what lies under it first.
    void annotation_release(const long_clip::ClipPointer& pointer, ui::Window& w) {
        // The fill area is first moved to the release point, then filled, and only then released,
        // so that the finished object already has its pixels.
        if (annotation::editor_pending_local_fill(view.editor)) {
            (void)long_clip::clip_annotation_move(view, pointer);
            // A failed fill shows its reason, but the release below still runs so that the gesture
            // and the capture end.
            if (auto filled = annotations.complete_local_fill(); !filled) view.status = filled.error().message();
        }
        (void)long_clip::clip_annotation_release(view, pointer);
        end_annotation_drag(w);
        w.refresh();
    }

    // Returns the callback's own result. A callback that was not supplied gives an error instead,
    // so leave() keeps the window and the work in it.
    core::Result<void> hand_over(Exit exit, const image::BgraImage& image) {
        const core::Error missing = core::Error::unavailable({"此功能尚未构建", "This feature is not built yet"});
        switch (exit) {
            case Exit::copy: return outputs.copy ? outputs.copy(image) : missing;
            case Exit::save: return outputs.save ? outputs.save(image) : missing;
            case Exit::pin: return outputs.pin ? outputs.pin(*app, image) : missing;
        }
        return missing;
    }

    // Keeps the image point under `at` in its place. With `at` 400, offset 100 and zoom 1, a
    // factor of 1.1 gives the offset 400 - 300 * 1.1 = 70, and (400 - 70) / 1.1 is again the image
    // position 300.
    void zoom_about(float factor, core::PointF at) {
        long_clip::ClipViewport& v = view.viewport;
        // The offsets below use the limited zoom, not the factor, so pushing against a limit does
        // not make the image drift.
        const float zoom = std::clamp(v.zoom * factor, 0.01f, 8.0f);
        v.offset_x = at.x - (at.x - v.offset_x) * zoom / v.zoom;
        v.offset_y = at.y - (at.y - v.offset_y) * zoom / v.zoom;
        // Assigned after both offsets, which still need the old zoom.
        v.zoom = zoom;
        v.fitted = false;
    }

    // For the buttons and keys, which have no pointer position to zoom around. Does nothing while
    // there is no canvas area.
    void zoom_about_centre(float factor) {
        if (const auto rect = long_clip::clip_viewport_rect(view)) zoom_about(factor, {rect->x + rect->width / 2, rect->y + rect->height / 2});
    }

    // Hovering a tag selects its cut; leaving the tag or the preview closes the preview 180 ms
    // later unless the pointer reached the other meanwhile.
    void cut_hover(std::size_t cut, bool hovered, bool on_tag) {
        if (hovered) view.state.selected_cut = cut;
        // While no preview exists there is no flag to set; cut_pictures() makes up for that when
        // it creates one.
        if (cut_preview) (on_tag ? cut_preview->tag_hovered : cut_preview->preview_hovered) = hovered;
        // Arriving needs no timer; the flag just set already stops a pending one from closing the
        // preview.
        if (hovered) return;
        unhover = ui::timer_once(180, [weak = weak_from_this(), cut] {
            auto self = weak.lock();
            // Another cut may have been selected within the delay; its preview is not this timer's
            // to close.
            if (!self || self->view.state.selected_cut != cut) return;
            if (self->cut_preview && (self->cut_preview->tag_hovered || self->cut_preview->preview_hovered)) return;
            self->view.state.selected_cut.reset();
            if (ui::Window* w = self->app->window(self->window)) w->refresh();
        });
    }

    // The selected cut's pictures, made again only when the cut or the axis changed.
    const std::vector<ClipCutPicture>& cut_pictures() {
        // A lasting empty list, so that the function can return a reference when there is nothing
        // to show.
        static const std::vector<ClipCutPicture> none;
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        const auto index = view.state.selected_cut;
        // The selected index can outlive its cut, for instance after an undo, so it is checked
        // against the present list.
        if (!clip || !index || *index >= clip->cuts.size()) return none;
        const long_clip::ClipCut cut = clip->cuts[*index];
        if (!cut_preview || cut_preview->cut != cut || cut_preview->horizontal != clip->horizontal) {
            // Begins as hovered on its tag: the hover that selected the cut came before this
            // object existed, so cut_hover() could not record it here.
            CutPreview made{cut, clip->horizontal, {}, true, false};
            for (image::BgraImage& picture : long_clip::cut_preview_images(*source, *clip, *index)) {
                // The size is read before the picture is moved away on the next line.
                const std::uint32_t w = picture.width, h = picture.height;
                made.pictures.push_back({ui::RenderImage::from_image(std::move(picture)), w, h});
            }
            cut_preview = std::move(made);
        }
        return cut_preview->pictures;
    }

    // Opens or closes the properties panel; a view at the fitted zoom stays fitted.
    void toggle_properties() {
        // Asked before the panel changes, because the panel alters the canvas size and with it the
        // answer.
        const bool fitted = long_clip::clip_view_is_fitted(view);
        // An open trim entry keeps the panel open, so the field being typed into does not vanish.
        view.state.properties_open = !view.state.properties_open || view.state.trim_entry_active;
        if (fitted) long_clip::fit_long_clip_view(view);
    }

    // The keys of a trim field being typed into: digits, Backspace, Enter commits, Escape gives
    // the field back its value, Tab moves on.
    bool trim_field_key(const ui::KeyDownEvent& key) {
        // With a field focused the function answers true even for keys it ignores, so digits and
        // letters typed there do not change the tool.
        if (!focused_field || !trim_fields) return false;
        std::string text = trim_fields->texts[*focused_field];
        // Nine digits at most, which fits a 32-bit number. A lone "0" is replaced, so typing 5
        // gives "5" and not "05".
        if (key.text.size() == 1 && key.text[0] >= '0' && key.text[0] <= '9' && text.size() < 9) {
            long_clip::edit_clip_trim_field(*trim_fields, *focused_field, (text == "0" ? std::string() : text) + key.text, view);
        } else if (key.key == "backspace") {
            // Backspace on an empty text leaves it empty; the field is still told, as with any
            // other edit.
            if (!text.empty()) text.pop_back();
            long_clip::edit_clip_trim_field(*trim_fields, *focused_field, text, view);
        } else if (key.key == "enter") {
            // The field keeps the focus when its numbers were refused, so they can be corrected.
            if (long_clip::commit_clip_trim_fields(*trim_fields, view)) focused_field.reset();
        } else if (key.key == "escape") {
            long_clip::cancel_clip_trim_fields(*trim_fields, view);
            focused_field.reset();
        } else if (key.key == "tab") {
            // Adding 3 modulo 4 is one step back: Shift+Tab goes from field 0 to field 3, and Tab
            // from field 3 to field 0.
            focused_field = (*focused_field + (key.modifiers.shift ? 3 : 1)) % 4;
        }
        return true;
    }

    // Offers the key to one owner after another: trim field, style popup, chosen band, annotation
    // editor, clip, tool letters and digits, and last the window's own shortcuts. The first to
    // take it ends the search, so moving a step changes which meaning wins. False means nobody
    // wanted it.
    bool key(const ui::KeyDownEvent& key, ui::Window& w) {
        const ui::Modifiers& m = key.modifiers;
        // A held Enter or Escape acts once; while an output is built every key waits.
        if (busy || ((key.key == "enter" || key.key == "escape") && key.is_repeat)) return true;
        if (trim_field_key(key)) {
            w.refresh();
            return true;
        }
        // Escape closes an open style popup before it reaches the editor.
        if (key.key == "escape" && toolbar::is_property_popup(styles->popup.kind)) {
            close_style_popup();
            w.refresh();
            return true;
        }
        // A band chosen on the rail keeps its keys while drawing (not while typing into a text):
        // Delete, Backspace and Enter cut it, K keeps only it.
        const bool plain = !m.control && !m.alt && !m.shift && !m.platform && !m.function;
        // The band claims just these keys ahead of the annotation editor; others fall through to
        // the usual order below.
        const bool band_key = key.key == "delete" || key.key == "backspace" || key.key == "enter" || key.key == "k";
        if (view.state.selected_band && !view.editor.text_edit && plain && band_key &&
            long_clip::clip_key_down(view, {key.key, m.control, m.shift, m.alt, key.is_repeat})) {
            apply({}, w);
            return true;
        }
        if (annotation_keys_active()) {
            // The annotation keys call back for typed text and for tool changes, so the order
            // between those two is decided there and not here.
            const long_clip::ClipEditorKeyHost host{annotation_drag, [&] { return annotations.text_key(key); }, [&] { return tool_key(key); }};
            const long_clip::ClipEditorKeyOutcome outcome =
                long_clip::clip_editor_key(view, {key.key, {m.control, m.alt, m.shift, m.platform, m.function}, key.is_repeat}, host);
            // The key ended a drag, so the captured pointer is given back even if the key itself
            // goes on to the next owner.
            if (outcome.release_pointer) end_annotation_drag(w);
            if (outcome.handled) {
                w.refresh();
                return true;
            }
        }
        // Tried before the tool keys, so a key that means something to the clip does not also pick
        // a tool.
        if (long_clip::clip_key_down(view, {key.key, m.control, m.shift, m.alt, key.is_repeat})) {
            apply({}, w);
            return true;
        }
        if (tool_key(key)) {
            w.refresh();
            return true;
        }
        // Alt and Shift are ruled out, so Ctrl+Shift+S and the like are not taken for a save.
        const bool control = m.control && !m.alt && !m.shift;
        // leave() refuses by itself while busy or while edits are not allowed, so no test is
        // needed here. The zoom steps 1.1 and 1 / 1.1 undo each other.
        if (control && key.key == "c") leave(Exit::copy);
        else if (control && key.key == "s") leave(Exit::save);
        else if (control && key.key == "0") long_clip::fit_long_clip_view(view);
        else if (control && (key.key == "equal" || key.key == "plus")) zoom_about_centre(1.1f);
        else if (control && key.key == "minus") zoom_about_centre(1 / 1.1f);
        else if (key.key == "escape" && !key.is_repeat) leave_to_capture(w);
        else return false;
        w.refresh();
        return true;
    }

    // Digits pick from the tools column (a held digit and one past the toolbar do nothing), the
    // letters pick the drawing tools the capture toolbar's letters pick.
    bool tool_key(const ui::KeyDownEvent& key) {
        const ui::Modifiers& m = key.modifiers;
        const bool plain = !m.control && !m.alt && !m.shift && !m.platform && !m.function;
        // The length is tested before the first character is read, and it also keeps named keys of
        // several letters out.
        if (plain && key.key.size() == 1 && key.key[0] >= '0' && key.key[0] <= '9') {
            if (key.is_repeat) return true;
            (void)long_clip::abort_clip_gesture(view);
            if (const auto action = clip_tool_digit_action(key.key, tools)) apply_clip_tool_action(view, *action);
            return true;
        }
        // Nothing found means that the key is no tool letter, and key() goes on to the window's
        // shortcuts.
        const auto tool = capture_view::tool_for_shortcut_key(key, false);
        if (!tool) return false;
        if (key.is_repeat) return true;
        (void)long_clip::abort_clip_gesture(view);
        apply_clip_tool_action(view, {ClipToolAction::Kind::select_tool, static_cast<std::uint8_t>(*tool)});
        return true;
    }

    // Whether a window point lies where the open palette may reach; its body scrolls there.
    bool over_palette(ui::Point at, ui::Size size) const {
        // Without an open palette the wheel belongs to the canvas everywhere.
        if (view.state.open_popup == long_clip::kNoClipPopup) return false;
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        const long_clip::ClipChromeLayout l = long_clip::clip_chrome_layout(size.width, size.height, clip && clip->horizontal, view.state.properties_open);
        // Tests against the palette's greatest height, not the height drawn, so the strip below a
        // short palette counts as its own too.
        const ClipToolPaletteLayout p = clip_tool_palette_layout(l.canvas);
        return at.x >= p.left && at.x <= p.left + p.width && at.y >= p.top && at.y <= p.top + p.max_height;
    }

    void wheel(const ui::ScrollWheelEvent& wheel, ui::Window& w) {
        const float s = w.scale_factor();
        // Wheels that report lines count 48 logical pixels for each: 3 lines are 144, and 216
        // device pixels at scale 1.5. The offsets are kept in device pixels.
        const float dx = (wheel.in_pixels ? wheel.delta.x : wheel.delta.x * 48) * s;
        const float dy = (wheel.in_pixels ? wheel.delta.y : wheel.delta.y * 48) * s;
        if (wheel.modifiers.control) {
            // The exponential makes opposite turns cancel. 48 logical pixels give exp(0.12), about
            // 1.127, and -48 give about 0.887, whose product is 1. Dividing by the scale keeps the
            // speed equal on all displays.
            zoom_about(std::exp(dy / s / 400), {wheel.position.x * s, wheel.position.y * s});
        } else {
            const bool h = long_clip::shown_clip(view) && long_clip::shown_clip(view)->horizontal;
            // On a horizontal clip, or with Shift, both wheel axes are added along x, so an
            // ordinary vertical wheel scrolls sideways.
            if (h || wheel.modifiers.shift) view.viewport.offset_x += dx + dy;
            else {
                view.viewport.offset_x += dx;
                view.viewport.offset_y += dy;
            }
            // A view scrolled by hand must not be fitted again by the next frame.
            view.viewport.fitted = false;
        }
        w.refresh();
    }
};

// The window's root view. It holds nothing but a weak pointer and rebuilds its elements from the
// state; the handlers it hands out lock that pointer again when they run.
class EditorView final : public ui::View {
public:
    explicit EditorView(std::weak_ptr<EditorState> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window& window) override {
        auto self = state_.lock();
        // A frame asked for after the state is gone draws an empty element.
        if (!self) return ui::div();
        self->palette = clip_chrome_palette(theme::theme_is_light(window.app()));
        const ClipChromePalette& c = self->palette;
        const ui::Size size = window.viewport_size();
        const float s = window.scale_factor();
        LongClipView& view = self->view;
        // Read before the new window size is stored, since the test depends on that size. The flag
        // is asked as well, because scrolling by hand clears it even where the numbers would still
        // match.
        const bool was_fitted = long_clip::clip_view_is_fitted(view) && view.viewport.fitted;
        // Has to come before the fit, the tile plan and the layout, all of which use the stored
        // size and scale.
        long_clip::set_clip_window(view, {size.width, size.height, s});
        // The first frame fits the image; a resize keeps a fitted view fitted.
        if (!self->placed || was_fitted) long_clip::fit_long_clip_view(view);
        self->placed = true;
        // A gesture without the pointer would never see its release, so it is given up here.
        if (view.state.gesture && !window.pointer_captured()) (void)long_clip::abort_clip_gesture(view);
        // A drawing drag whose pointer was taken away ends without a step.
        if (self->annotation_drag && !window.pointer_captured()) {
            self->annotation_drag = false;
            (void)annotation::editor_end_gesture(view.editor);
        }
        // After the fit above, so that tiles are planned for the zoom this frame will show.
        self->schedule_tiles(window);
        self->start_thumbnail(window);
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        const bool h = clip && clip->horizontal;
        const long_clip::ClipChromeLayout layout = long_clip::clip_chrome_layout(size.width, size.height, h, view.state.properties_open);
        // The style popups' anchors come from the last frame; the registry then fills anew.
        toolbar::EditorPropertyHost& styles = *self->styles;
        std::optional<core::PointF> popup_anchor;
        if (const auto id = toolbar::popup_anchor_id(styles.popup.kind, styles.popup.sub_index)) popup_anchor = styles.registry->find(*id);
        styles.registry->reset();
        if (const annotation::Tool shown = toolbar::property_bar_request(view.editor).tool; self->style_tool != shown) {
            self->close_style_popup();
            self->style_tool = shown;
        }

        // Children are added from back to front: canvas, editing marks, bars, labels, and last the
        // palette and popup. Moving one changes what it covers.
        auto root = ui::div().id_as(kRootId).w(ui::Length::full()).h(ui::Length::full()).bg(solid(c.deep)).text_color(solid(c.text)).font_size(12);
        // Covers the whole window because the same painter also draws the two navigation strips
        // beside the canvas. Pointer events pass through it to the root.
        root = std::move(root).child(place(canvas(), {{0, 0}, {size.width, size.height}}).pointer_through());
        // An empty element whose one purpose is to carry the cursor shape over the canvas area.
        root = std::move(root).child(place(ui::div(), bounds(layout.canvas)).cursor(self->cursor));
        for (ui::Element& e : editing_marks(*self, theme::theme_is_light(window.app()))) root = std::move(root).child(std::move(e));
        root = std::move(root).child(place(top_bar(*self, size.width), bounds(layout.top_bar)));
        // Locks the state at the click and not at the frame, and ignores clicks while an output is
        // being built.
        const auto act = [weak = state_](ClipToolAction action) {
            auto st = weak.lock();
            if (st && !st->busy) apply_clip_tool_action(st->view, action);
        };
        root = std::move(root).child(place(long_clip_tools_column(clip_tool_column_buttons(view.editor, self->tools, view.state.open_popup),
                                                                  layout.tools_column.width, c, act),
                                           bounds(layout.tools_column)));
        // properties() reads the clip without testing it, so this test has to stay.
        if (clip && layout.properties_panel.width > 0) root = std::move(root).child(place(properties(*self), bounds(layout.properties_panel)));
        std::optional<ui::Element> style_popup;
        // Adds the property row to the root now but returns the popup, which is put on top at the
        // end.
        if (clip) style_popup = style_controls(*self, window, popup_anchor, root);
        root = std::move(root).child(place(status_bar(*self), bounds(layout.status_bar)));
        const ClipCutDispatch dispatch = [weak = state_](ClipCutAction action, std::size_t cut) {
            auto st = weak.lock();
            if (!st || st->busy) return;
            switch (action) {
                case ClipCutAction::restore: (void)long_clip::restore_clip_cut(st->view, cut); break;
                case ClipCutAction::toggle_expanded: (void)long_clip::toggle_expanded_clip_cut(st->view, cut); break;
                // The two flags are whether the pointer arrived, and whether it was over the tag
                // rather than the preview.
                case ClipCutAction::hover_tag: st->cut_hover(cut, true, true); break;
                case ClipCutAction::leave_tag: st->cut_hover(cut, false, true); break;
                case ClipCutAction::hover_preview: st->cut_hover(cut, true, false); break;
                case ClipCutAction::leave_preview: st->cut_hover(cut, false, false); break;
            }
        };
        for (ui::Element& e : long_clip_position_labels(view, c, size)) root = std::move(root).child(std::move(e));
        for (ui::Element& e : long_clip_cut_tags(view, c, size, dispatch)) root = std::move(root).child(std::move(e));
        for (ui::Element& e : band_chrome(*self, size)) root = std::move(root).child(std::move(e));
        if (auto preview = long_clip_cut_preview(view, c, self->cut_pictures(), dispatch)) root = std::move(root).child(std::move(*preview));
        for (ui::Element& e : map_seam_labels(*self, size)) root = std::move(root).child(std::move(e));
        // The open palette lies over everything else, as does an open style popup.
        if (auto palette = long_clip_tool_palette(view.state.open_popup, effective_clip_tool(view.editor), layout.canvas, c, act))
            root = std::move(root).child(std::move(*palette));
        if (style_popup) root = std::move(root).child(std::move(*style_popup));
        // One handler for all kinds of input. Branches that took an event stop it; an early return
        // without that lets it go on to others.
        const auto handler = [weak = state_](const ui::InputEvent& event, ui::EventContext& cx) {
            auto st = weak.lock();
            if (!st) return;
            ui::Window& w = cx.window();
            const float k = w.scale_factor();
            LongClipView& v = st->view;
            // Events come in logical pixels, clip gestures work in device pixels: (100, 40) at
            // scale 1.25 becomes (125, 50).
            const auto pointer = [&](ui::Point at, ui::MouseButton b, const ui::Modifiers& m) {
                const ClipButton button = b == ui::MouseButton::left ? ClipButton::left : b == ui::MouseButton::middle ? ClipButton::middle : ClipButton::other;
                return long_clip::ClipPointer{{at.x * k, at.y * k}, button, m.shift, m.alt};
            };
            if (st->busy) return;
            if (const auto* down = std::get_if<ui::MouseDownEvent>(&event)) {
                // A press anywhere in the root brings the keyboard back to the editor, even when
                // the press itself is not used.
                w.focus(st->focus);
                const long_clip::ClipChromeLayout l = long_clip::clip_chrome_layout(
                    w.viewport_size().width, w.viewport_size().height, long_clip::shown_clip(v) && long_clip::shown_clip(v)->horizontal, v.state.properties_open);
                const ui::Point at = down->position;
                const auto inside = [&](const core::RectF& r) { return at.x >= r.x && at.y >= r.y && at.x <= r.x + r.width && at.y <= r.y + r.height; };
                // The strips answer to the left button and only while no clip gesture runs. They
                // are tested before the canvas, as the return below would otherwise drop the
                // press.
                if (down->button == ui::MouseButton::left && !v.state.gesture && (inside(l.navigation_area) || inside(l.gap_strip))) {
                    st->navigation_drag = inside(l.gap_strip);
                    st->navigate(at);
                    w.capture_pointer(kRootId);
                    w.refresh();
                    cx.stop_propagation();
                    return;
                }
                // The bars keep their own clicks.
                if (!inside(l.canvas)) return;
                // A press on the canvas leaves the trim field, so that keys work on the image
                // again.
                st->focused_field.reset();
                st->close_style_popup();
                const long_clip::ClipPointer press = pointer(at, down->button, down->modifiers);
                // The clip gestures are asked first, so the rail stays usable while a drawing tool
                // is chosen; the annotation editor gets what they leave.
                const long_clip::ClipInputOutcome outcome = long_clip::clip_pointer_down(v, press);
                if (!outcome.handled && st->annotation_press(press, *down, w)) {
                    cx.stop_propagation();
                    return;
                }
                st->apply(outcome, w);
            } else if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
                if (st->navigation_drag) {
                    // A move without the left button means that the release was missed, and the
                    // drag ends here.
                    if (move->pressed_button == ui::MouseButton::left) st->navigate(move->position);
                    else st->navigation_drag.reset();
                    w.refresh();
                    cx.stop_propagation();
                    return;
                }
                // A drawn shape follows the held button; a polyline being placed follows the pointer.
                if (!v.state.gesture && long_clip::clip_annotation_gesture_pending(v)) {
                    const long_clip::ClipPointer at = pointer(move->position, ui::MouseButton::left, move->modifiers);
                    // The button went up where no release was seen, so this move is taken as the
                    // release and the shape is finished at this point.
                    if (st->annotation_drag && move->pressed_button != ui::MouseButton::left) st->annotation_release(at, w);
                    else if (long_clip::clip_annotation_move(v, at)) w.refresh();
                    cx.stop_propagation();
                    return;
                }
                // With nothing being dragged a move only updates the cursor and is passed on.
                if (!v.state.gesture) {
                    if (st->update_cursor({move->position.x * k, move->position.y * k})) w.refresh();
                    return;
                }
                // A pan can be held by the middle button, so the button to look for is taken from
                // the gesture. Testing for the left one alone would end a middle-button pan at its
                // first move.
                const auto* pan = std::get_if<long_clip::PanGesture>(&*v.state.gesture);
                const ui::MouseButton wanted = pan && pan->button == static_cast<std::uint8_t>(ClipButton::middle) ? ui::MouseButton::middle : ui::MouseButton::left;
                const bool held = move->pressed_button == wanted;
                st->apply(long_clip::clip_pointer_move(v, pointer(move->position, wanted, move->modifiers), held, w.pointer_captured()), w);
            } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) {
                if (st->navigation_drag && up->button == ui::MouseButton::left) {
                    st->navigation_drag.reset();
                    if (w.pointer_captured()) w.release_pointer();
                    w.refresh();
                    cx.stop_propagation();
                    return;
                }
                if (st->annotation_drag && up->button == ui::MouseButton::left) {
                    st->annotation_release(pointer(up->position, up->button, up->modifiers), w);
                    cx.stop_propagation();
                    return;
                }
                // A release that belongs to no drag is passed on.
                if (!v.state.gesture) return;
                st->apply(long_clip::clip_pointer_up(v, pointer(up->position, up->button, up->modifiers)), w);
            } else if (const auto* wheel = std::get_if<ui::ScrollWheelEvent>(&event)) {
                // Returns without stopping the event, so the palette can scroll its own body.
                if (st->over_palette(wheel->position, w.viewport_size())) return;
                st->wheel(*wheel, w);
            } else if (const auto* key = std::get_if<ui::KeyDownEvent>(&event)) {
                // Keys nobody took are passed on to whoever listens beyond the root.
                if (!st->key(*key, w)) return;
            } else if (const auto* key_up = std::get_if<ui::KeyUpEvent>(&event)) {
                if (long_clip::clip_key_up(v, key_up->key)) w.refresh();
            }
            cx.stop_propagation();
        };
        // The release outside the root is registered as well, so a drag that ends there reaches
        // the same branch as one that ends inside.
        for (ui::EventType type : {ui::EventType::mouse_down, ui::EventType::mouse_move, ui::EventType::mouse_up,
                                   ui::EventType::mouse_up_outside, ui::EventType::scroll_wheel, ui::EventType::key_down,
                                   ui::EventType::key_up})
            root = std::move(root).on(type, handler);
        // Composed text (an input method's) reaches the text being edited.
        if (auto typing = self->annotations.input_handler()) root = ui::Element(std::move(root).input_handler(std::move(typing)));
        // The focus handle ties the keyboard to the root; presses and open_long_clip_editor()
        // focus that same handle.
        return std::move(root).track_focus(self->focus);
    }

    // A copy of the editor's visible state for a caller outside. Empty when the state is gone or
    // the document carries no clip.
    std::optional<LongClipEditorProbe> probe() const {
        auto self = state_.lock();
        if (!self || !self->view.editor.document.long_clip) return std::nullopt;
        const LongClipView& v = self->view;
        LongClipEditorProbe probe;
        probe.clip = *v.editor.document.long_clip;
        probe.viewport = v.viewport;
        probe.tool = v.editor.tool;
        probe.open_popup = v.state.open_popup;
        probe.annotations = v.editor.document.entries.size();
        if (const auto bar = long_clip_style_bar(v.editor, v.window.width, v.window.height, v.state.properties_open)) probe.style_bar = bar->rect;
        // Ids are copied into strings, so the result does not depend on the registry, which is
        // emptied on each frame.
        for (const auto& [id, at] : self->styles->registry->centres()) probe.controls.emplace(std::string(id), at);
        probe.working_style = v.editor.working_style;
        for (const annotation::AnnotationObject& object : annotation::document_objects(v.editor.document)) probe.styles.push_back(object.style);
        probe.undo_steps = v.editor.document.undo_stack.size();
        probe.style_popup = toolbar::is_property_popup(self->styles->popup.kind);
        return probe;
    }

private:
    static ui::Bounds bounds(const core::RectF& r) { return {{r.x, r.y}, {r.width, r.height}}; }
    // Fixes an element at window coordinates in logical pixels, independent of the flow of its
    // siblings.
    static ui::Element place(ui::Element e, const ui::Bounds& b) {
        return std::move(e).absolute().left(b.left()).top(b.top()).w(ui::Length::px(b.size.width)).h(ui::Length::px(b.size.height));
    }

    ui::Element canvas() const {
        // Runs at paint time and reads the state as it is then, under its own lock.
        return ui::canvas([weak = state_](const ui::Bounds&, ui::Painter& p) {
            auto self = weak.lock();
            if (!self) return;
            const LongClipView& view = self->view;
            const auto projection = long_clip::shown_projection(view);
            const auto rect = long_clip::clip_viewport_rect(view);
            if (!projection || !rect) return;
            const float s = view.window.scale;
            const long_clip::ClipViewport& v = view.viewport;
            // The canvas area comes in device pixels and is divided by the scale, because the
            // painter works in logical ones.
            const ui::Bounds area{{rect->x / s, rect->y / s}, {rect->width / s, rect->height / s}};
            const ClipChromePalette& c = self->palette;
            // Stays null when nothing is in view, when drawing the marks failed, or when there are
            // none; the pieces are then painted bare.
            const LongClipMarks* marks = nullptr;
            if (const auto visible = self->visible_source_rect()) {
                if (auto made = self->annotations.marks(*visible); !made) self->view.status = made.error().message();
                else if (const std::optional<LongClipMarks>& shown = **made) marks = &*shown;
            }
            p.with_clip(area, {}, [&] {
                p.paint_quad(area, solid(c.panel));
                // Each piece shows the cells of its source rows, moved to where the piece lies.
                for (const long_clip::ProjectionSegment& segment : projection->segments) {
                    const image::PixelRect& at = segment.projected_rect;
                    // Shown position to logical pixels: with offset 30, row 400, zoom 0.5 and
                    // scale 2 the piece starts at (30 + 200) / 2 = 115.
                    const ui::Bounds piece{{(v.offset_x + static_cast<float>(at.x) * v.zoom) / s, (v.offset_y + static_cast<float>(at.y) * v.zoom) / s},
                                           {static_cast<float>(at.width) * v.zoom / s, static_cast<float>(at.height) * v.zoom / s}};
                    p.with_clip(piece, {}, [&] {
                        // Goes through all cached cells whatever their step, so a coarser picture
                        // fills in until the sharper one arrives. A cell that spans a cut is drawn
                        // in both pieces, and the clip around each hides what is not its own.
                        for (const auto& [key, cached] : self->tiles) {
                            const auto& t = cached.tile;
                            const image::PixelRect covered{t.x, t.y, t.covered_width, t.covered_height};
                            if (!core::intersect(covered, segment.source_rect)) continue;
                            const float x = (v.offset_x + (static_cast<float>(t.x) + static_cast<float>(segment.offset_x)) * v.zoom) / s;
                            const float y = (v.offset_y + (static_cast<float>(t.y) + static_cast<float>(segment.offset_y)) * v.zoom) / s;
                            p.paint_image(cached.image, {{x, y}, {static_cast<float>(t.covered_width) * v.zoom / s, static_cast<float>(t.covered_height) * v.zoom / s}},
                                          1, v.zoom >= 1 ? 1 : 2);
                        }
                        // Inside the piece's clip, so a mark that reaches into a removed part is
                        // cut off with it.
                        paint_annotations(p, *self, segment, marks);
                    });
                }
                paint_overlay(p, long_clip_overlay(view, c));
            });
            // Outside the canvas clip above, since the strips lie beside the canvas.
            paint_navigation(p, *self, *projection);
        });
    }

    // The annotated pixels of one shown piece, moved with it like its tiles, and the caret of a
    // text being typed there.
    static void paint_annotations(ui::Painter& p, EditorState& st, const long_clip::ProjectionSegment& segment, const LongClipMarks* marks) {
        const LongClipView& view = st.view;
        const long_clip::ClipViewport& v = view.viewport;
        const float s = view.window.scale;
        // Source pixels to logical window pixels for this piece; the segment's offset is what
        // moves them past the cuts before it.
        const auto on_screen = [&](const core::RectF& r) {
            return ui::Bounds{{(v.offset_x + (r.x + static_cast<float>(segment.offset_x)) * v.zoom) / s,
                               (v.offset_y + (r.y + static_cast<float>(segment.offset_y)) * v.zoom) / s},
                              {r.width * v.zoom / s, r.height * v.zoom / s}};
        };
        // The marks are one picture for the whole view, painted once in each piece they touch and
        // clipped to it.
        if (marks && core::intersect(marks->rect, segment.source_rect)) {
            const image::PixelRect& r = marks->rect;
            p.paint_image(marks->picture,
                          on_screen({static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width), static_cast<float>(r.height)}), 1,
                          v.zoom >= 1 ? 1 : 2);
        }
        // Asked for again with each piece, because the transform below is changed to suit this
        // piece alone.
        if (auto text = st.annotations.text_overlay(s)) {
            const annotation::Rect box = annotation::annotation_bounds(*text->object);
            const image::PixelRect& rows = segment.source_rect;
            // Skips a text that lies wholly outside this piece. Otherwise a piece that does not
            // show the text could set the caret box.
            if (box.x + box.width < static_cast<float>(rows.x) || box.x > static_cast<float>(rows.x + rows.width) ||
                box.y + box.height < static_cast<float>(rows.y) || box.y > static_cast<float>(rows.y + rows.height))
                return;
            // Document pixels to the window's device pixels of this piece.
            text->transform = text->transform * QTransform::fromScale(v.zoom, v.zoom) *
                              QTransform::fromTranslate(v.offset_x + static_cast<float>(segment.offset_x) * v.zoom,
                                                        v.offset_y + static_cast<float>(segment.offset_y) * v.zoom);
            // The box is kept only when a caret was really drawn, so a piece without one does not
            // overwrite it.
            if (const auto caret = canvas::paint_text_edit_overlay(*text, p)) st.annotations.set_caret_box(caret);
        }
    }

    // The annotation editor's own marks (selection, handles, hover, marquee, the text being
    // edited) over every shown piece, each copy moved with its piece and clipped to it.
    static std::vector<ui::Element> editing_marks(const EditorState& st, bool light) {
        std::vector<ui::Element> out;
        const LongClipView& view = st.view;
        const auto projection = long_clip::shown_projection(view);
        const auto rect = long_clip::clip_viewport_rect(view);
        if (!projection || !rect) return out;
        const long_clip::ClipViewport& v = view.viewport;
        const float s = view.window.scale;
        // Source pixels to one logical pixel: scale 2 and zoom 0.5 give 4, so a source 1000 wide
        // becomes 250 logical pixels.
        const float ratio = s / v.zoom;
        canvas::EditingOverlayInput in =
            canvas::editor_overlay_input(view.editor, ratio, annotation::editor_hit_tolerance(s, v.zoom));
        // With nothing selected, hovered, framed or typed no elements are made at all.
        if (!in.marquee && !in.focused && in.hovered.empty() && !in.selection_bounds && !in.text_edit) return out;
        in.palette = canvas::canvas_palette(light);
        const core::RectF area{rect->x / s, rect->y / s, rect->width / s, rect->height / s};
        // The overlay is laid out for the whole uncut source; each piece then shows its own window
        // onto it.
        const float full_width = static_cast<float>(projection->original_width) / ratio;
        const float full_height = static_cast<float>(projection->original_height) / ratio;
        for (const long_clip::ProjectionSegment& segment : projection->segments) {
            const image::PixelRect& at = segment.projected_rect;
            const core::RectF piece{(v.offset_x + static_cast<float>(at.x) * v.zoom) / s, (v.offset_y + static_cast<float>(at.y) * v.zoom) / s,
                                    static_cast<float>(at.width) * v.zoom / s, static_cast<float>(at.height) * v.zoom / s};
            const auto shown = core::intersect(piece, area);
            if (!shown) continue;
            // Where the source's origin would lie if this piece went on to it, often outside the
            // window. For a piece from source row 500 shown at 300, at zoom and scale 1, that is
            // -200.
            const float left = (v.offset_x + static_cast<float>(segment.offset_x) * v.zoom) / s;
            const float top = (v.offset_y + static_cast<float>(segment.offset_y) * v.zoom) / s;
            // The outer box clips to the visible part, and the inner one is placed relative to it:
            // with the origin at -200 and the box at 300 its top is -500, which puts source row
            // 500 at the box's upper edge.
            out.push_back(ui::div().absolute().left(shown->x).top(shown->y).w(ui::Length::px(shown->width)).h(ui::Length::px(shown->height))
                              .overflow_hidden().pointer_through()
                              .child(ui::div().absolute().left(left - shown->x).top(top - shown->y).w(ui::Length::px(full_width))
                                         .h(ui::Length::px(full_height)).pointer_through().child(canvas::editing_overlays(in))));
        }
        return out;
    }

    static void stroke(ui::Painter& p, const ClipOverlayLine& l) {
        // A line needs two points; an empty list would also leave front() without an element.
        if (l.points.size() < 2) return;
        ui::Path path;
        path.move_to({l.points.front().x, l.points.front().y});
        for (std::size_t i = 1; i < l.points.size(); ++i) path.line_to({l.points[i].x, l.points[i].y});
        p.stroke_path(path, colour(l.rgba), l.width);
    }

    static void paint_overlay(ui::Painter& p, const std::vector<ClipOverlayItem>& items) {
        // The items are painted in list order, so later ones cover earlier ones.
        for (const ClipOverlayItem& item : items) {
            if (const auto* f = std::get_if<ClipOverlayFill>(&item)) {
                p.paint_quad({{f->bounds.x, f->bounds.y}, {f->bounds.width, f->bounds.height}}, colour(f->rgba), ui::Corners::all(f->radius));
            } else if (const auto* l = std::get_if<ClipOverlayLine>(&item)) {
                stroke(p, *l);
            } else if (const auto* clipped = std::get_if<ClipOverlayClippedLines>(&item)) {
                const core::RectF& r = clipped->clip;
                // Gives a group of lines one shared clip, so that they end at its border.
                p.with_clip({{r.x, r.y}, {r.width, r.height}}, {}, [&] {
                    for (const ClipOverlayLine& one : clipped->lines) stroke(p, one);
                });
            }
        }
    }

    // The readable map (thumbnail pieces at a legible scale, scrolling with the view) and the full
    // ruler (the whole clipped image) with the seams, the band, the anchor and the viewport.
    static void paint_navigation(ui::Painter& p, const EditorState& st, const long_clip::LongClipProjection& projection) {
        // Draws the map and the ruler with one body of code; `ruler` picks the strip, its scale
        // and its widths. Positions are worked out along and across the clip, and only `rect`
        // turns them into x and y.
        const auto scrolls = st.navigation();
        if (!scrolls) return;
        const LongClipView& view = st.view;
        const ClipChromePalette& c = st.palette;
        const bool h = projection.horizontal;
        const long_clip::ClipChromeLayout l = long_clip::clip_chrome_layout(view.window.width, view.window.height, h, view.state.properties_open);
        const float cross_length = static_cast<float>(h ? projection.original_height : projection.original_width);
        // Takes a range along the clip and one across it, both from the strip's corner. For a
        // vertical clip the first becomes y and the second x; for a horizontal one it is the other
        // way round.
        const auto rect = [&](const core::RectF& nav, float a0, float a1, float c0, float c1) {
            const float along0 = (h ? nav.x : nav.y) + a0, cross0 = (h ? nav.y : nav.x) + c0;
            return h ? ui::Bounds{{along0, cross0}, {a1 - a0, c1 - c0}} : ui::Bounds{{cross0, along0}, {c1 - c0, a1 - a0}};
        };
        const auto along_of = [&](const image::PixelRect& r) { return static_cast<float>(h ? r.x : r.y); };
        const auto length_of = [&](const image::PixelRect& r) { return static_cast<float>(h ? r.width : r.height); };
        // Band and anchor are kept in source positions and have to be moved past the cuts. The
        // point halfway across the image is used; a position without a shown counterpart gives 0.
        const auto to_projected = [&](std::uint32_t v) {
            const float half = cross_length / 2;
            const auto q = h ? long_clip::map_original_point_to_projected(projection, static_cast<float>(v), half)
                             : long_clip::map_original_point_to_projected(projection, half, static_cast<float>(v));
            return q ? (h ? q->x : q->y) : 0.0f;
        };
        const ui::Rgba red = solid(c.red);
        for (const bool ruler : {false, true}) {
            const core::RectF& nav = ruler ? l.gap_strip : l.navigation_area;
            const long_clip::NavigationScroll& n = ruler ? scrolls->second : scrolls->first;
            const float extent = h ? nav.width : nav.height, cross = h ? nav.height : nav.width;
            const float scaled_cross = ruler ? cross : cross_length * n.scale;
            // The map is centred in its strip: a strip 120 wide, an image 1000 across and scale
            // 0.1 give a picture 100 wide that starts at 10.
            const float cross0 = ruler ? 0 : (cross - scaled_cross) / 2;
            // The ruler's bars leave 1 pixel free on one side and 5 on the other: a strip 14 wide
            // has them from 1 to 9. A very narrow strip still gets a bar that ends at 2.
            const float bar0 = ruler ? 1 : cross0, bar1 = ruler ? std::max(cross - 5, 2.0f) : cross0 + scaled_cross;
            // From a clipped position to one on the strip: position 2000 at scale 0.1 with a
            // content offset of 150 and no centring lies at 50.
            const auto at = [&](float projected) { return projected * n.scale - n.content_offset + n.centring; };
            p.with_clip(rect(nav, 0, extent, 0, cross), {}, [&] {
                p.paint_quad(rect(nav, 0, extent, 0, cross), solid(ruler ? c.card : c.panel));
                for (const long_clip::ProjectionSegment& segment : projection.segments) {
                    const float a = at(along_of(segment.projected_rect)), b = a + length_of(segment.projected_rect) * n.scale;
                    // Leaves out pieces scrolled off the strip, which on the map can be many.
                    if (b < 0 || a > extent) continue;
                    if (!ruler && st.thumbnail) {
                        const float source = along_of(segment.source_rect);
                        const float full = static_cast<float>(h ? projection.original_width : projection.original_height) * n.scale;
                        p.with_clip(rect(nav, a, b, cross0, cross0 + scaled_cross), {}, [&] {
                            // The whole thumbnail is painted, shifted so that the piece's first
                            // source row falls on its start, and the clip hides the rest. For
                            // source row 5000 at scale 0.1 and a start of 300 the picture begins
                            // at 300 - 500 = -200.
                            p.paint_image(*st.thumbnail, rect(nav, a - source * n.scale, a - source * n.scale + full, cross0, cross0 + scaled_cross), 1, 2);
                        });
                    }
                    if (segment.expanded) {
                        // At least 2 pixels on the ruler, where a short cut could otherwise shrink
                        // to nothing.
                        if (ruler) p.paint_quad(rect(nav, a, std::max(b, a + 2), bar0, bar1), ui::rgba(rgb_with_alpha(c.red, 0.55f)));
                        else {
                            p.paint_quad(rect(nav, a, b, cross0, cross0 + scaled_cross), ui::rgba(0x080A0D8C));
                            p.paint_quad(rect(nav, a, b, cross0, cross0 + scaled_cross), ui::rgba(rgb_with_alpha(c.red, 0.35f)));
                        }
                    }
                }
                if (!ruler) {
                    // The sides trimmed across the clip stay on the map, darkened. The ruler has
                    // no picture and leaves them out.
                    if (projection.cross_start > 0)
                        p.paint_quad(rect(nav, 0, extent, cross0, cross0 + static_cast<float>(projection.cross_start) * n.scale), ui::rgba(0x06080A99));
                    if (static_cast<float>(projection.cross_end) < cross_length)
                        p.paint_quad(rect(nav, 0, extent, cross0 + static_cast<float>(projection.cross_end) * n.scale, cross0 + scaled_cross), ui::rgba(0x06080A99));
                }
                if (const auto& band = view.state.selected_band) {
                    // A narrow band keeps a width of 1.5 pixels so that it can still be found.
                    const float a = at(to_projected(band->first)), b = std::max(at(to_projected(band->second)), a + 1.5f);
                    p.paint_quad(rect(nav, a, b, bar0, bar1), ui::rgba(rgb_with_alpha(c.red, ruler ? 0.85f : 0.4f)));
                }
                for (const long_clip::ProjectionSeam& seam : projection.seams) {
                    const float q = at(static_cast<float>(seam.position));
                    // Two pixels wide around the seam; the test allows the same margin, so a seam
                    // at the strip's end is not dropped while part of it still shows.
                    if (q >= -2 && q <= extent + 2) p.paint_quad(rect(nav, q - 1, q + 1, ruler ? 1 : 0, ruler ? std::max(cross - 5, 2.0f) : cross), red);
                }
                if (view.state.band_anchor) {
                    const float q = at(to_projected(*view.state.band_anchor));
                    // Half the line's width: the anchor is 2 pixels thick on the ruler and 1 on
                    // the map.
                    const float half = ruler ? 1.0f : 0.5f;
                    if (q >= 0 && q <= extent) p.paint_quad(rect(nav, q - half, q + half, 0, cross), solid(c.blue));
                }
                // On the ruler the frame of the view is at least 6 pixels long, so it stays
                // visible for a very long clip.
                const float i0 = n.indicator_start, i1 = i0 + (ruler ? std::max(n.indicator_length, 6.0f) : n.indicator_length);
                const bool active = st.navigation_drag.has_value();
                if (ruler) {
                    p.paint_quad(rect(nav, i0, i1, 1, std::max(cross - 1, 2.0f)), ui::rgba(rgb_with_alpha(c.text, 0.16f)));
                } else {
                    p.paint_quad(rect(nav, i0, i1, 0, cross), ui::rgba(rgb_with_alpha(c.text, active ? 0.24f : 0.09f)));
                    const ui::Rgba edge = ui::rgba(rgb_with_alpha(c.text, active ? 0.55f : 0.3f));
                    p.paint_quad(rect(nav, i0, i0 + 1, 0, cross), edge);
                    p.paint_quad(rect(nav, i1 - 1, i1, 0, cross), edge);
                }
                p.paint_quad(h ? ui::Bounds{{nav.x, nav.y}, {nav.width, 1}} : ui::Bounds{{nav.x, nav.y}, {1, nav.height}}, solid(c.border));
            });
        }
    }

    // Builds a bar button. `run` gets the state locked at the click, not the one of this frame,
    // and a new frame follows it. A null icon or an empty label is left out.
    ui::Element button(const char* id, std::string label, const char* icon, bool enabled, std::function<void(EditorState&, ui::Window&)> run,
                       bool primary = false) const {
        // render() holds the state while the bars are built, so this lock succeeds.
        const ClipChromePalette& c = state_.lock()->palette;
        const ui::Rgba ink = solid(primary ? c.green_surface : c.text);
        auto b = ui::div().id_as(id).h(ui::Length::px(30)).flex_row().items(ui::Align::center).gap(6).padding({0, 10, 0, 10})
                     .rounded(ui::Corners::all(6)).shrink(0).text_color(ink);
        if (primary) b = std::move(b).bg(solid(c.green));
        if (icon) b = std::move(b).child(ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg(icon)), 18, ink));
        if (!label.empty()) b = std::move(b).child(ui::text(std::move(label)));
        // The editor's probe finds the bar's buttons where they were drawn.
        b = toolbar::anchored(std::move(b), id, state_.lock()->styles->registry);
        // Returned before the pointer shape, the hover colour and the click are added, so a
        // disabled button is only a faint picture.
        if (!enabled) return std::move(b).opacity(0.35f);
        return std::move(b).cursor(ui::CursorKind::pointing_hand).hover_bg(solid(c.hover))
            .on_click([weak = state_, run = std::move(run)](const ui::MouseUpEvent&, ui::EventContext& cx) {
                auto st = weak.lock();
                // Tested again at the click, because an output may have started since this frame
                // was drawn.
                if (!st || st->busy) return;
                cx.stop_propagation();
                run(*st, cx.window());
                cx.window().refresh();
            });
    }

    // On the readable map of a vertical clip, every cut from the middle is named by its length.
    static std::vector<ui::Element> map_seam_labels(const EditorState& st, ui::Size size) {
        std::vector<ui::Element> out;
        const auto projection = long_clip::shown_projection(st.view);
        const auto scrolls = st.navigation();
        // A horizontal map has no labels, and without a laid-out map there is no place for them.
        if (!projection || !scrolls || projection->horizontal) return out;
        const long_clip::ClipChromeLayout l = long_clip::clip_chrome_layout(st.view.window.width, st.view.window.height, false, st.view.state.properties_open);
        const long_clip::NavigationScroll& n = scrolls->first;
        for (const long_clip::ProjectionSeam& seam : projection->seams) {
            // A cut that touches the start or the end of the source is a trim and gets no label.
            if (seam.cut_start == 0 || seam.cut_end >= projection->original_height) continue;
            const float q = static_cast<float>(seam.position) * n.scale - n.content_offset + n.centring;
            if (q < -2 || q > l.navigation_area.height + 2) continue;
            // Placed by its right edge, 3 pixels inside the map, so labels of different lengths
            // line up there. In a window 1280 wide with the map ending at 1260 the distance from
            // the right is 1280 - 1257 = 23.
            out.push_back(ui::div().absolute().right(size.width - (l.navigation_area.x + l.navigation_area.width - 3)).top(l.navigation_area.y + q - 14)
                              .padding({0, 2, 0, 2}).font_size(9.5f).bg(ui::rgba(0x00000099)).text_color(solid(st.palette.red)).pointer_through()
                              .child(ui::text("−" + long_clip::format_compact_length(seam.cut_end - seam.cut_start))));
        }
        return out;
    }

    // The capture view's property row over the panel's spacer for the tool the panel shows, and
    // the element of its open popup. Presses and wheel turns on either stay with them.
    static std::optional<ui::Element> style_controls(EditorState& st, ui::Window& window, std::optional<core::PointF> anchor,
                                                     ui::Element& root) {
        st.watermark.sync(window);
        const ui::Size size = window.viewport_size();
        // Empty when the layout leaves no place for the row; an open popup would then hang without
        // its row, so it is closed.
        const auto bar = long_clip_style_bar(st.view.editor, size.width, size.height, st.view.state.properties_open);
        if (!bar) {
            st.close_style_popup();
            return std::nullopt;
        }
        const bool light = theme::theme_is_light(window.app());
        // Without this a press on the row would reach the root's handler and count as one on the
        // canvas beneath, which closes the popup.
        const auto keep = [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); };
        const auto kept = [&](ui::Element e) {
            return std::move(e).on(ui::EventType::mouse_down, keep).on(ui::EventType::scroll_wheel, keep);
        };
        auto events = st.styles->row_events();
        // The shared row knows nothing of this window's watermark box, so clearing and drawing it
        // are supplied here. Both look the window up again when they are called.
        events.clear_watermark = [weak = st.weak_from_this()] {
            auto self = weak.lock();
            ui::Window* w = self ? self->app->window(self->window) : nullptr;
            if (w) self->watermark.clear(*w);
        };
        events.watermark_input = [weak = st.weak_from_this(), light](float) -> std::optional<ui::Element> {
            auto self = weak.lock();
            ui::Window* w = self ? self->app->window(self->window) : nullptr;
            if (!w) return std::nullopt;
            return self->watermark.render(*w, light);
        };
        root = std::move(root).child(kept(toolbar::render_property_toolbar(st.styles->row_state(st.view.editor, light), events,
                                                                           bar->rect, false, bar->level)));
        if (!toolbar::is_property_popup(st.styles->popup.kind)) return std::nullopt;
        auto state = st.styles->popup_state(st.view.editor, light);
        // The popup has to assume the same compaction as the row, since it belongs to a control in
        // that row.
        state.compaction_level = bar->level;
        const toolbar::ToolbarLayout layout{bar->rect, bar->rect, {0, 0, size.width, size.height}, false};
        auto popup = toolbar::render_property_popups(window, state, st.styles->popup_events(), layout, anchor);
        if (!popup) return std::nullopt;
        return kept(std::move(*popup));
    }

    ui::Element properties(EditorState& st) const {
        // The caller has made sure that a clip exists.
        const long_clip::LongClip& clip = *long_clip::shown_clip(st.view);
        // The fields are made once and then follow the clip, except while one is being typed into:
        // a refresh then would overwrite the unfinished number.
        if (!st.trim_fields) st.trim_fields = long_clip::new_clip_trim_fields(clip);
        else if (!st.view.state.trim_entry_active) long_clip::sync_clip_trim_fields(*st.trim_fields, clip, false);
        // Wraps an action so that it locks the state when it runs, does nothing while busy, and
        // passes on whatever arguments the panel supplies, such as a cut's index.
        const auto with = [weak = state_](auto run) {
            return [weak, run](auto... args) {
                auto s = weak.lock();
                if (s && !s->busy) run(*s, args...);
            };
        };
        ClipPropertiesActions actions;
        actions.restore_all = with([](EditorState& s) { (void)long_clip::restore_whole_clip(s.view); });
        actions.locate = with([](EditorState& s, std::size_t i) { (void)long_clip::locate_clip_cut(s.view, i); });
        actions.restore = with([](EditorState& s, std::size_t i) { (void)long_clip::restore_clip_cut(s.view, i); });
        actions.toggle_snap = with([](EditorState& s) { s.view.state.snap_enabled = !s.view.state.snap_enabled; });
        actions.toggle_show_removed = with([](EditorState& s) { long_clip::toggle_show_all_removed(s.view); });
        actions.focus_field = with([](EditorState& s, std::size_t i) { s.focused_field = i; });
        return long_clip_properties(st.view, *st.trim_fields, st.focused_field, st.palette, actions);
    }

    ui::Element top_bar(EditorState& st, float width) const {
        const ClipChromePalette& c = st.palette;
        const LongClipView& view = st.view;
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        // Without a clip the size reads 0 × 0 instead of leaving the bar out.
        const auto [ow, oh] = clip ? long_clip::long_clip_output_size(*clip) : std::pair<std::uint32_t, std::uint32_t>{0, 0};
        const bool over = clip && long_clip::long_clip_over_output_limit(*clip);
        const bool allowed = long_clip::clip_edits_allowed(view);
        const auto& doc = view.editor.document;
        const bool has_cut = clip && !clip->cuts.empty();
        // True when each cut is among the expanded ones. It chooses the icon, so the button shows
        // what the next click will do.
        const bool all_shown = has_cut && std::ranges::all_of(clip->cuts, [&](const long_clip::ClipCut& cut) {
            return std::ranges::find(view.state.expanded_cuts, cut) != view.state.expanded_cuts.end();
        });
        // The bar sheds text in two steps: below 960 the longer labels go, below 760 the labels of
        // Pin and Save and the Properties button as well. The summary button stays and can still
        // open the panel.
        const bool wide = width >= 760;
        const auto label = [&](const char* zh, const char* en) { return wide ? pick(zh, en) : std::string(); };
        // The percentage divides the zoom by the display scale, so zoom 1 at scale 2 reads 50%.
        // The 1:1 button sets the zoom to 1, one image pixel to one device pixel, and therefore
        // shows that same 50% there.
        return ui::div().id_as("long-clip-top").flex_row().items(ui::Align::center).gap(6).padding({0, 10, 0, 10}).bg(solid(c.card))
            .border(ui::Edges{0, 0, 1, 0}).border_color(solid(c.border)).overflow_hidden().font_size(13)
            .child(ui::div().id_as("long-clip-summary").flex_row().gap(8).items(ui::Align::center).shrink(0)
                       .child(ui::div().font_size(14).text_color(solid(over ? c.red : c.text))
                                  .child(ui::text(long_clip::format_thousands(ow) + " × " + long_clip::format_thousands(oh))))
                       .child(width >= 960 ? ui::div().font_size(12).text_color(solid(c.text_secondary)).child(ui::text(source_text(clip)))
                                           : ui::div()))
            .child(ui::div().id_as("long-clip-button-1").h(ui::Length::px(28)).padding({0, 10, 0, 10}).flex_row().items(ui::Align::center)
                       .gap(6).rounded(ui::Corners::all(6)).border(ui::Edges::all(1)).shrink(0).cursor(ui::CursorKind::pointing_hand)
                       .on_click([weak = state_](const ui::MouseUpEvent&, ui::EventContext& cx) {
                           // The summary opens the clip's inspector.
                           auto s = weak.lock();
                           if (!s || s->busy) return;
                           cx.stop_propagation();
                           // This button only opens the panel; a click with the panel already open
                           // changes nothing.
                           if (!s->view.state.properties_open) s->toggle_properties();
                           cx.window().refresh();
                       })
                       .border_color(solid(summary(clip).empty() ? c.border : c.red_muted))
                       .child(ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg("icons/history.svg")), 18,
                                           solid(summary(clip).empty() ? c.text : c.red)))
                       .child(ui::text(wide ? (summary(clip).empty() ? pick("未剪辑", "No cuts") : summary(clip)) : std::string())))
            .child(button("long-clip-button-2", {}, "icons/undo.svg", allowed && !doc.undo_stack.empty(),
                          [](EditorState& s, ui::Window&) { (void)long_clip::undo_clip_edit(s.view); }))
            .child(button("long-clip-button-3", {}, "icons/redo.svg", allowed && !doc.redo_stack.empty(),
                          [](EditorState& s, ui::Window&) { (void)long_clip::redo_clip_edit(s.view); }))
            .child(button("long-clip-button-4", width >= 960 ? pick("显示已删除", "Show removed") : std::string(),
                          all_shown ? "icons/eye-off.svg" : "icons/eye.svg", allowed && has_cut,
                          [](EditorState& s, ui::Window&) { long_clip::toggle_show_all_removed(s.view); }))
            .child(ui::div().grow(1))
            .child(button("long-clip-button-5", "−", nullptr, true, [](EditorState& s, ui::Window&) { s.zoom_about_centre(1 / 1.1f); }))
            .child(ui::div().w(ui::Length::px(46)).flex_row().justify(ui::Justify::center).shrink(0)
                       .child(ui::text(std::to_string(std::lround(view.viewport.zoom / view.window.scale * 100)) + "%")))
            .child(button("long-clip-button-6", "+", nullptr, true, [](EditorState& s, ui::Window&) { s.zoom_about_centre(1.1f); }))
            .child(button("long-clip-button-7", pick("适宽", "Fit"), nullptr, true, [](EditorState& s, ui::Window&) { long_clip::fit_long_clip_view(s.view); }))
            .child(button("long-clip-button-8", "1:1", nullptr, true,
                          [](EditorState& s, ui::Window&) { s.zoom_about_centre(1 / s.view.viewport.zoom); }))
            .child(wide ? button("long-clip-button-9", width >= 960 ? pick("属性", "Properties") : std::string(), "icons/sliders.svg", true,
                                 [](EditorState& s, ui::Window&) { s.toggle_properties(); })
                        : ui::div())
            .child(button("long-clip-button-10", width >= 960 ? pick("继续采集", "Continue") : std::string(), "icons/long-capture.svg",
                          allowed && st.outputs.finished != nullptr, [](EditorState& s, ui::Window& w) {
                              // The enabled state dates from the last frame, so it is asked again
                              // before the editor is left.
                              if (long_clip::clip_edits_allowed(s.view)) s.leave_to_capture(w);
                          }))
            .child(button("long-clip-button-11", label("贴图", "Pin"), "icons/pin.svg", allowed, [](EditorState& s, ui::Window&) { s.leave(Exit::pin); }))
            .child(button("long-clip-button-12", label("保存", "Save"), "icons/save.svg", allowed, [](EditorState& s, ui::Window&) { s.leave(Exit::save); }))
            .child(button("long-clip-button-13", pick("复制", "Copy"), "icons/copy.svg", allowed, [](EditorState& s, ui::Window&) { s.leave(Exit::copy); }, true));
    }

    // "2 cuts · 1 edges": the interior cuts and the trimmed sides; empty without either.
    static std::string summary(const long_clip::LongClip* clip) {
        if (!clip) return {};
        const std::uint32_t length = clip->horizontal ? clip->original_width : clip->original_height;
        // A cut counts as interior when it touches neither end. In a source 3000 long, 900 to 1000
        // counts and 0 to 200 does not; the latter is left to the edge count below.
        const auto interior = std::ranges::count_if(clip->cuts, [&](const long_clip::ClipCut& cut) { return cut.first > 0 && cut.second < length; });
        const long_clip::ClipEdgeTrims t = long_clip::clip_edge_trims(*clip);
        // Each trimmed side adds one, whatever its depth, so the result lies between 0 and 4.
        const int edges = (t.top > 0) + (t.right > 0) + (t.bottom > 0) + (t.left > 0);
        std::string out;
        // Chinese puts a word before the number and one after it, English only after; that is why
        // the prefix is empty there.
        if (interior > 0) out = pick("删 ", "") + std::to_string(interior) + pick(" 段", " cuts");
        if (edges > 0) {
            if (!out.empty()) out += " · ";
            out += pick("裁 ", "") + std::to_string(edges) + pick(" 边", " edges");
        }
        return out;
    }

    static std::string source_text(const long_clip::LongClip* clip) {
        if (!clip) return {};
        const auto [w, h] = long_clip::long_clip_output_size(*clip);
        // An uncut image has the size already shown beside this text, so it is not repeated.
        if (w == clip->original_width && h == clip->original_height) return pick("原图", "Source");
        return pick("原图 ", "Source ") + long_clip::format_thousands(clip->original_width) + " × " +
               long_clip::format_thousands(clip->original_height);
    }

    static std::string hint(const LongClipView& view) {
        // The hints go from the most urgent to the most general: a status message, the running
        // gesture, the chosen band, the tool, then the way the clip runs. The first that applies
        // hides the rest.
        if (view.status) return std::string(settings::pick_ui_text_pair(*view.status));
        const auto& s = view.state;
        // A press that has not moved yet falls through, unless it pans, so the hint does not
        // flicker on a plain click.
        if (s.gesture) {
            if (std::holds_alternative<long_clip::PanGesture>(*s.gesture)) return pick("平移", "Panning");
            if (std::holds_alternative<long_clip::TrimEdgeGesture>(*s.gesture) && long_clip::clip_gesture_moved(s))
                return pick("松开即裁掉压暗部分，之后仍可拖回 · Esc 放弃", "Release to trim the dimmed part; drag back any time · Esc cancels");
            if (long_clip::clip_gesture_moved(s))
                return s.snap_enabled ? pick("拖到画布边缘自动滚动 · 按住 Alt 暂停吸附 · Esc 放弃本次拖动", "Drag to the canvas edge to scroll · hold Alt to pause snapping · Esc cancels")
                                      : pick("拖到画布边缘自动滚动 · Esc 放弃本次拖动", "Drag to the canvas edge to scroll · Esc cancels");
        }
        if (s.selected_band)
            return pick("Delete 删除 · K 仅保留 · 拖红线调整 · ↑↓ 微调 · 单击或 Esc 取消", "Delete removes · K keeps · drag the red lines · arrows nudge · click or Esc cancels");
        const annotation::Tool tool = effective_clip_tool(view.editor);
        if (tool == annotation::Tool::Edit)
            return pick("单击或框选标注，Shift 加选，拖动移动 · 双击文字编辑、双击组合进入", "Click or box-select annotations, Shift adds · double-click edits text or enters a group");
        if (tool != annotation::Tool::Crop)
            return std::string(settings::pick_ui_text_pair(annotation::tool_display_name(static_cast<std::uint8_t>(tool)))) +
                   pick("：在图上绘制 · 图片左侧的剪辑轨仍可拖动选段", ": draw on the image · the clip rail still selects bands");
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        if (clip && clip->horizontal)
            return pick("左右拖动选择要删除的部分 · 单击放起点，Shift+单击选到这里 · H 显示已删除部分", "Drag sideways to select a band · click sets a start, Shift+click extends · H shows removed parts");
        return pick("上下拖动选择要删除的部分 · 单击放起点，Shift+单击选到这里 · 滚轮浏览 · H 显示已删除部分", "Drag up or down to select a band · click sets a start, Shift+click extends · H shows removed parts");
    }

    ui::Element status_bar(const EditorState& st) const {
        const ClipChromePalette& c = st.palette;
        // The text on the left may shrink and is cut off, while the zoom on the right keeps its
        // width.
        return ui::div().id_as("long-clip-status").flex_row().items(ui::Align::center).gap(14).padding({0, 12, 0, 12}).bg(solid(c.card))
            .border(ui::Edges{1, 0, 0, 0}).border_color(solid(c.border)).overflow_hidden().font_size(12).text_color(solid(c.text_secondary))
            .child(ui::div().min_w(ui::Length::px(0)).grow(1).shrink(1).no_wrap().overflow_hidden().child(ui::text(hint(st.view))))
            .child(ui::div().text_color(solid(c.text_muted)).shrink(0)
                       .child(ui::text(std::to_string(std::lround(st.view.viewport.zoom / st.view.window.scale * 100)) + "%")));
    }

    // The band's net length beside the rail and, once it is chosen, what can be done with it.
    std::vector<ui::Element> band_chrome(EditorState& st, ui::Size size) const {
        std::vector<ui::Element> out;
        const LongClipView& view = st.view;
        const auto placed = clip_placement(view);
        const auto projection = long_clip::shown_projection(view);
        const long_clip::LongClip* clip = long_clip::shown_clip(view);
        // Nothing is drawn without a chosen band or before the canvas has a placement.
        if (!placed || !projection || !clip || !view.state.selected_band) return out;
        const ClipChromePalette& c = st.palette;
        // The band runs from u to w in source positions. The unsigned subtractions below rely on u
        // not being greater than w.
        const auto [u, w] = *view.state.selected_band;
        // Adds up what the cuts already took out of the band. For a band of 100 to 500 a cut of
        // 300 to 350 counts 50; one of 600 to 700 gives 500 - 600 = -100, which the signed type
        // keeps negative and max turns into 0. The label then reads 350 px.
        std::uint64_t removed = 0;
        for (const auto& [cs, ce] : clip->cuts)
            removed += static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(std::min(w, ce)) - std::max(u, cs)));
        // Stops at 0, because the unsigned subtraction would otherwise wrap to a huge length.
        const std::uint64_t net = removed > w - u ? 0 : w - u - removed;
        const auto along = [&](std::uint32_t v) {
            return long_clip::clip_original_to_window_axis(*projection, view.viewport, static_cast<float>(v)).value_or(0) / view.window.scale;
        };
        const float a = along(u), b = along(w);
        const float a0 = placed->canvas_start, a1 = placed->canvas_end;
        const bool h = placed->horizontal;
        const float y = placed->cross_start;
        // Keeps the label 12 pixels from both canvas ends while it follows a band scrolled partly
        // out of view. The test comes first because clamp needs its lower limit not to exceed the
        // upper one.
        const float centre = a1 - 12 >= a0 + 12 ? std::clamp((a + b) / 2, a0 + 12, a1 - 12) : a0 + 12;
        auto label = ui::div().id_as("long-clip-band-label").absolute().padding({2, 7, 2, 7}).rounded(ui::Corners::all(4)).bg(solid(c.red))
                         .text_color(ui::rgb(0xFFFFFF)).font_size(11).child(ui::text(std::to_string(net) + " px"));
        // Beside a vertical rail the label is placed by its right edge, 8 pixels before the image,
        // so a longer number grows away from it.
        label = h ? std::move(label).left(centre - 24).top(y - 28) : std::move(label).right(size.width - (y - 8)).top(centre - 9);
        out.push_back(std::move(label));
        const bool moving = view.state.gesture && long_clip::clip_gesture_moved(view.state);
        // During a drag only the length is shown; the buttons would move about under the pointer.
        if (moving) return out;
        const auto [ks, ke] = long_clip::long_clip_trimmed_along_range(*clip);
        // The wording follows where the band meets the kept range. With 200 to 3000 kept, 2500 to
        // 3000 reads as trimming the end, 200 to 600 as trimming the start, and 900 to 1200, or
        // the whole range, as deleting.
        const char* zh = u > ks && w >= ke ? "裁掉结尾" : u <= ks && w < ke ? "裁掉开头" : "删除";
        const char* en = u > ks && w >= ke ? "Trim end" : u <= ks && w < ke ? "Trim start" : "Delete";
        const float g = a0 + 8;
        // A band 56 or longer holds the bar inside, 8 from its start: a band from 100 to 300 puts
        // it at 108. A shorter one gets it behind, so 100 to 120 puts it at 128 if the canvas goes
        // beyond 164, and otherwise before the band. The inner max keeps clamp's limits in order.
        float at = b - a >= 56 ? std::clamp(a + 8, g, std::max(g, b - 46)) : a1 > b + 44 ? b + 8 : std::max(g, a - 46);
        // Brings the bar back into the canvas when the band itself is scrolled out of it.
        at = std::clamp(at, g, std::max(g, a1 - 46));
        // The flag passed by the first two buttons tells them apart: false removes the band, true
        // keeps only the band.
        auto bar = ui::div().id_as("long-clip-selection").absolute().flex_row().items(ui::Align::center).gap(2).p(3).rounded(ui::Corners::all(8))
                       .bg(solid(c.card)).border(ui::Edges::all(1)).border_color(solid(c.border))
                       .child(button("long-clip-button-20", pick(zh, en) + " · Del", "icons/trash.svg", true,
                                     [](EditorState& s, ui::Window&) { (void)long_clip::edit_selected_clip_band(s.view, false); }))
                       .child(button("long-clip-button-21", pick("仅保留", "Keep only") + " · K", nullptr, true,
                                     [](EditorState& s, ui::Window&) { (void)long_clip::edit_selected_clip_band(s.view, true); }))
                       .child(button("long-clip-button-22", pick("取消", "Cancel"), nullptr, true,
                                     [](EditorState& s, ui::Window&) { long_clip::clear_clip_band(s.view); }));
        const core::RectF region = long_clip::clip_chrome_layout(size.width, size.height, h, view.state.properties_open).canvas;
        // Across the clip the bar stays 10 pixels inside the image, and inside the canvas when the
        // image is larger than that.
        bar = h ? std::move(bar).left(at).top(std::max(y + 10, region.y + 8))
                : std::move(bar).right(size.width - (std::min(placed->cross_end, region.x + region.width) - 10)).top(at);
        out.push_back(std::move(bar));
        return out;
    }

    // Weak because the window's close handler owns the state. The handlers given to elements copy
    // this pointer, so they do not keep the state alive either.
    std::weak_ptr<EditorState> state_;
};

}  // namespace

std::optional<LongClipEditorProbe> long_clip_editor_probe(ui::App& app, ui::WindowHandle editor) {
    // Two kinds of absence become one: a root view that could not be reached and a probe that had
    // no clip both come back empty.
    auto read = app.update_root<EditorView>(editor, [](EditorView& view, ui::Window&) { return view.probe(); });
    if (!read) return std::nullopt;
    return *read;
}

core::RectF long_clip_editor_bounds(const core::RectF& display) {
    // 86% of the display, but at most 1280 x 860, and centred. On 1920 x 1080 both limits apply,
    // which puts the window at 320, 110; a display of 1000 x 800 gets 860 x 688 at 70, 56.
    const float width = std::min(display.width * 0.86f, 1280.0f), height = std::min(display.height * 0.86f, 860.0f);
    return {display.x + (display.width - width) / 2, display.y + (display.height - height) / 2, width, height};
}

core::Result<ui::WindowHandle> open_long_clip_editor(ui::App& app, image::BgraImage image, bool horizontal,
                                                     LongClipEditorOutputs outputs, toolbar::ToolbarConfig tools) {
    // The view is opened from the image before the next line moves the pixels into the shared
    // source; the order cannot be turned round.
    BRIVANTA_TRY(LongClipView view, long_clip::open_long_clip_view(image, horizontal));
    auto state = std::make_shared<EditorState>(std::move(view), std::make_shared<const image::BgraImage>(std::move(image)));
    // Set before the window is opened, since a frame or a callback may already need it.
    state->app = &app;
    state->outputs = std::move(outputs);
    state->tools = std::move(tools);
    ui::WindowOptions options;
    // X11 reports physical pixels and the window is placed before its scale factor is known.
    if (auto monitors = platform::window_system().monitors(); monitors && !monitors->empty()) {
        // Takes the first monitor listed; its position is added in, so the window is centred on
        // that one.
        const platform::PhysicalRect m = monitors->front().rect;
        const core::RectF b = long_clip_editor_bounds({static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.width), static_cast<float>(m.height)});
        options.bounds = {static_cast<std::int32_t>(std::lround(b.x)), static_cast<std::int32_t>(std::lround(b.y)),
                          static_cast<std::int32_t>(std::lround(b.width)), static_cast<std::int32_t>(std::lround(b.height))};
    } else {
        // Without monitor data the window still opens, at the largest size used above and at the
        // origin.
        options.bounds = {0, 0, 1280, 860};
    }
    options.title = pick("Lumetra · 长截图编辑", "Lumetra · Long capture editor");
    // The view gets a weak pointer; until the close handler below is set, the local variable is
    // what keeps the state alive.
    BRIVANTA_TRY(state->window, app.open_window(options, [weak = std::weak_ptr<EditorState>(state)](ui::Window&) {
        return std::make_shared<EditorView>(weak);
    }));
    ui::Window* window = app.window(state->window);
    // The handle was given but leads to no window, so it is closed again and the caller gets an
    // error instead of a dead handle.
    if (!window) {
        (void)app.close_window(state->window);
        return core::Error::internal("长截图编辑窗口未能打开");
    }
    // The window owns the state; a close is refused while an output is being built.
    window->on_should_close([state](ui::Window&) {
        if (state->busy) return false;
        // Reports an end without a hand-over. After a hand-over the callback is already gone and
        // this does nothing.
        state->finish(false);
        return true;
    });
    window->observe_activation([weak = std::weak_ptr<EditorState>(state)](bool active, ui::Window& w) {
        auto self = weak.lock();
        // Only the loss of activation matters: the release of a held button may then go to another
        // window.
        if (!self || active) return;
        // The annotation drag ends first and gives its capture back, so the clip's own
        // cancellation below finds the pointer free.
        if (std::exchange(self->annotation_drag, false)) {
            (void)annotation::editor_end_gesture(self->view.editor);
            if (w.pointer_captured()) w.release_pointer();
            w.refresh();
        }
        // Answers true when something was really cancelled, so an idle editor is not redrawn for
        // losing activation.
        if (long_clip::cancel_clip_interaction(self->view)) {
            if (w.pointer_captured()) w.release_pointer();
            w.refresh();
        }
    }).detach();
    // Gives the root the keyboard at once, so shortcuts work before the first click.
    window->focus(state->focus);
    return state->window;
}

}  // namespace brivanta::capture_window
