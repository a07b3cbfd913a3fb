/*
 * Opens and runs the window in which a finished long capture is trimmed, cut and passed on. A
 * shared window state holds the editor; the view keeps just a weak reference to it and builds a
 * new element tree per frame. Input is scaled to device pixels and given to the editor, whose
 * returned outcome then drives pointer capture, autoscroll, output, closing and repainting.
 * Pictures are rendered as tiles in background tasks working on snapshots, and each result asks
 * for another frame. Ending the editor empties the completion callback, which also marks the
 * window as finished for late results.
 */
#include "long_capture/editor/long_editor_window.hpp"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "long_capture/editor/long_editor_overlay.hpp"
#include "long_capture/editor/long_editor_tiles.hpp"
#include "long_capture/editor/long_editor_view.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "ui/embedded_icons.hpp"
#include "ui/executor.hpp"
#include "ui/painter.hpp"
#include "ui/render_image.hpp"

namespace brivanta::long_capture {
namespace {

using Cmd = LongEditorCommand;

// The editor's colours in the light or the dark theme of the process.
struct EditorColours {
    // The order matters: of() fills these fields by position, so a new colour has to be added at
    // the same place in both.
    ui::Rgba panel, text, muted, border, accent, on_accent, danger, floating, canvas, backdrop, outline, shade;

    // The first eight colours come from the palette. The last four are fixed per theme, and the
    // two given through rgba carry their alpha in the lowest byte: 0xDDE2E7D8 is the light canvas
    // colour 0xDDE2E7 with alpha 0xD8.
    static EditorColours of(bool light, const theme::ThemePalette& p) {
        return {ui::rgb(p.surface),    ui::rgb(p.text_primary),
                ui::rgb(p.text_muted), ui::rgb(p.border),
                ui::rgb(p.accent),     ui::rgb(p.on_accent),
                ui::rgb(p.danger),     ui::rgb(p.tooltip_background),
                ui::rgb(light ? 0xDDE2E7 : 0x14181D), ui::rgb(light ? 0xFFFFFF : 0x000000),
                ui::rgba(light ? 0x00000026 : 0xFFFFFF1F), ui::rgba(light ? 0xDDE2E7D8 : 0x14181DD8)};
    }
};

// Names the root element in render() and the target of the pointer capture in apply(); both have
// to use the same id.
constexpr const char* kRootId = "long-editor";

// Works on its own copy of the colour, so a theme colour can be turned into a translucent tint
// without changing the stored one.
ui::Rgba with_alpha(ui::Rgba c, std::uint8_t a) {
    c.a = a;
    return c;
}

std::string pick(const core::BilingualText& text) { return settings::pick_ui_text_pair(text); }

// Joins the editor's decisions to the window. It has to be held by a shared_ptr, because the tile
// and save panel callbacks take weak_from_this().
struct EditorWindowState : std::enable_shared_from_this<EditorWindowState> {
    // Not owned. It is set right after construction and used without a null check, so the app has
    // to outlive the state.
    ui::App* app = nullptr;
    // Resolved through app->window() at each use instead of keeping a pointer, since the window
    // can be gone by the time a timer or panel callback runs.
    ui::WindowHandle window;
    LongEditor editor;
    // Each of these callables may be unset: hand_over() answers a missing one with an error, and a
    // missing save panel or history is skipped.
    LongCaptureOutputs outputs;
    // Passed on with the image when it is pinned; the other outputs do not take it.
    core::DesktopRect area;
    // Also serves as the sign that the editor is still running. finish() empties it, and tile
    // results arriving afterwards are dropped, so it has to be set before the first frame.
    std::function<void(LongEditorEnd)> completion;
    ui::FocusHandle focus;
    ui::Task autoscroll;
    // Holds the running output. Its callback uses the state through a plain this, unlike the tile
    // renders, which are detached and lock a weak pointer.
    ui::Task output_task;
    LongEditorTiles tiles;
    // The editor revision the tiles were last told about; a difference from the current one means
    // that an edit has to be passed to them.
    std::uint64_t shown_revision = 0;
    // A starting value from the dark palette. render() replaces it before any element of a frame
    // is built.
    EditorColours colours = EditorColours::of(false, theme::palette_for(false));
    // Where the buttons were painted last, emptied before each frame.
    toolbar::SharedCentreRegistry controls = std::make_shared<toolbar::ElementCentreRegistry>();

    explicit EditorWindowState(long_clip::LongDocument document) : editor(std::move(document)) {}

    // Reports the end once; later calls do nothing.
    void finish(LongEditorEnd end) {
        // The exchange empties completion before the callback is posted, so a second call finds
        // null and reports nothing. That makes the first end win: after handed_over, a
        // back_to_capture from the closing window has no effect. The posted lambda owns the
        // callback and the end value and does not need this state any more.
        autoscroll.cancel();
        tiles.finish();
        if (auto done = std::exchange(completion, nullptr)) ui::post_to_ui([done, end] { done(end); });
    }

    // Once per frame after the layout: the tiles re-placed after an edit, the renders started.
    void schedule_tiles(ui::Window& w) {
        // Frames without an edit skip this step. The new revision is stored at once, so the same
        // edit is not applied to the tiles again on the next frame.
        if (editor.revision() != shown_revision) {
            shown_revision = editor.revision();
            tiles.after_edit(editor.last_edit(), editor.edit().current.horizontal);
        }
        (void)tiles.take_retired();
        for (const TileEntry& tile : tiles.schedule(editor)) {
            // The task shares this snapshot and does not read the live editor, which the UI thread
            // may change while the tile is being rendered.
            auto snapshot = editor.snapshot();
            w.spawn_background<core::Result<ui::RenderImage>>(
                 [snapshot, tile]() -> core::Result<ui::RenderImage> {
                     // The output size follows from the tile's level and its rectangle in the
                     // document; both renderers below get the same width and height.
                     const auto [width, height] = level_image_size(tile.id.level, tile.rect.width, tile.rect.height);
                     // An exact copy at full size, a filtered downscale for the coarser levels.
                     BRIVANTA_TRY(auto pixels, tile.id.level == 0
                                                   ? long_clip::render_long_document_region(*snapshot, tile.rect, width, height)
                                                   : long_clip::render_long_side_preview(*snapshot, tile.rect, width, height));
                     return ui::RenderImage::from_image(std::move(pixels));
                 },
                 [weak = weak_from_this(), id = tile.id](core::Result<ui::RenderImage> image, ui::Window& win) {
                     // The state may have gone while the tile was rendered. A weak pointer keeps a
                     // slow render from holding a closed editor in memory.
                     auto self = weak.lock();
                     if (!self || !self->completion) return;  // finished: results are dropped
                     // An empty image counts as a failure just like an error result, so the tile
                     // store does not receive a picture without pixels.
                     if (image && !image->is_empty()) {
                         self->tiles.rendered(id, std::move(*image));
                     } else {
                         self->tiles.failed(id);
                         // A successful result with an empty image carries no error to read, so
                         // that case gets a fixed message; otherwise the renderer's own message is
                         // shown.
                         self->editor.show_failure(image ? core::BilingualText::untranslated("长图预览块尺寸不符") : image.error().message());
                     }
                     // The new frame paints the tile and also runs schedule_tiles() again, which
                     // is how further renders get started without any input.
                     win.refresh();
                 })
                .detach();
        }
    }

    // Carries out what the editor decided. Events, button clicks and the loss of activation all
    // end here, so a new outcome field needs handling in this one place.
    void apply(const LongEditorOutcome& outcome, ui::Window& w) {
        // Captures to the root element, which has the move and release handlers, so a drag goes on
        // when the pointer leaves the canvas.
        if (outcome.capture_pointer) w.capture_pointer(kRootId);
        // The capture may already be lost, for example when a drag is cancelled on deactivation,
        // so it is checked before it is released.
        if (outcome.release_pointer && w.pointer_captured()) w.release_pointer();
        // The running flag stays set over many move events of one drag. The pending check keeps
        // each of them from starting another timer.
        if (editor.pointer().autoscroll_running && !autoscroll.is_pending()) start_autoscroll();
        if (outcome.output) start_output(*outcome.output);
        if (outcome.close) {
            // The end is reported before the window closes. The return then skips the refresh
            // below, which would be meant for a window that is going away.
            finish(LongEditorEnd::back_to_capture);
            w.close();
            return;
        }
        // Starting an output asks for a frame even without repaint, so that the status text and
        // the buttons' enabled state are drawn anew.
        if (outcome.repaint || outcome.output) w.refresh();
    }

    void start_autoscroll() {
        // Each tick lets the editor advance the drag and repaints. The timer cancels itself once
        // the window is gone or the tick reports that nothing is left to scroll; apply() can then
        // start a new one. The callback holds a plain this, so the timer must not outlive the
        // state, and finish() cancels it.
        autoscroll = ui::timer_repeat(16, [this] {
            ui::Window* w = app->window(window);
            if (!w || !editor.autoscroll_tick()) {
                autoscroll.cancel();
                return;
            }
            w->refresh();
        });
    }

    // The image is rendered away from the UI thread from a copy of the current state, then handed on.
    void start_output(Cmd command) {
        // Without a window there is nothing to run the task on or to show a result in, so the
        // command is dropped.
        ui::Window* w = app->window(window);
        if (!w) return;
        auto doc = editor.snapshot();
        output_task = w->spawn_background<core::Result<image::BgraImage>>(
            [doc] { return long_clip::compose_long_image(*doc); },
            [this, command](core::Result<image::BgraImage> image, ui::Window& win) {
                // A failed render ends the busy state with its message and leaves the window open,
                // so the user can trim the image and try again.
                if (!image) {
                    editor.end_output(image.error().message());
                    win.refresh();
                    return;
                }
                // With a save panel the image moves into it and this callback stops here; ending
                // the output and closing the window are then up to the panel's own callback.
                // Without a panel, save goes on to hand_over() like the other commands.
                if (command == Cmd::save && outputs.save_panel) {
                    open_save_panel(std::move(*image), win);
                    return;
                }
                // The image is only lent to the output here, so it is still whole for the history
                // entry below.
                const core::Result<void> done = hand_over(command, *image);
                if (!done) {
                    editor.end_output(done.error().message());
                    win.refresh();
                    return;
                }
                // Runs after the copy has succeeded and as the last use of the image, which is
                // moved away here.
                if (command == Cmd::copy && outputs.add_to_history) record_in_history(std::move(*image));
                // Busy has to end before the window closes, because the should-close check refuses
                // while the editor is busy. finish() also comes before close(), so the end is
                // reported as handed_over and not as going back.
                editor.end_output(std::nullopt);
                finish(LongEditorEnd::handed_over);
                win.close();
            });
    }

    // The editor stays busy while the panel is open: a saved file ends it, a cancel gives it the
    // keyboard back.
    void open_save_panel(image::BgraImage image, ui::Window& win) {
        // The image is wrapped in a shared pointer because the panel can need it after this
        // function has returned. Two results have to be told apart: opened says whether the panel
        // appeared at all, while the callback later gets a value for a saved file and nullopt for
        // a cancel.
        auto opened = outputs.save_panel(*app, std::make_shared<const image::BgraImage>(std::move(image)),
                                         [weak = weak_from_this()](std::optional<core::BilingualText> saved) {
                                             auto self = weak.lock();
                                             if (!self) return;
                                             // Saved or cancelled, the output is over, so the busy
                                             // state ends before the two cases part.
                                             self->editor.end_output(std::nullopt);
                                             // The state can still be alive when its window is
                                             // not, so each use of the window below is checked
                                             // separately.
                                             ui::Window* w = self->app->window(self->window);
                                             if (!saved) {
                                                 if (w) {
                                                     w->activate();
                                                     w->focus(self->focus);
                                                     w->refresh();
                                                 }
                                                 return;
                                             }
                                             // The end is reported even if the window has already
                                             // gone, since the file has been saved.
                                             self->finish(LongEditorEnd::handed_over);
                                             if (w) w->close();
                                         });
        // If the panel did not open, the busy state is ended here with the reason; otherwise the
        // editor would go on refusing to close.
        if (!opened) {
            editor.end_output(opened.error().message());
            win.refresh();
        }
    }

    // The copy stands whatever becomes of its history entry, which outlives the window.
    void record_in_history(image::BgraImage image) {
        // Spawned on the app and not on the window, with its own copy of the callable and its own
        // image. Neither lambda touches the state, so the entry is completed while the window
        // closes.
        app->background()
            .spawn<core::Result<void>>([add = outputs.add_to_history, image = std::move(image)] { return add(image); },
                                       [](core::Result<void> added) {
                                           // The editor is closing by now and cannot show the
                                           // message in its status bar, so it goes to stderr.
                                           if (!added)
                                               std::fprintf(stderr, "长图复制后历史保存失败：%s\n", added.error().message().zh.c_str());
                                       })
            .detach();
    }

    // Runs one output on the calling thread and returns its result. An output that was not
    // supplied gives an ordinary error, which start_output() shows in the still open window.
    core::Result<void> hand_over(Cmd command, const image::BgraImage& image) {
        const core::Error missing = core::Error::unavailable({"此功能尚未构建", "This feature is not built yet"});
        switch (command) {
            case Cmd::copy:
                return outputs.copy ? outputs.copy(image) : missing;
            case Cmd::save:
                // Reached when no save panel was supplied; with a panel, start_output() has
                // returned before this call.
                return outputs.save ? outputs.save(image) : missing;
            case Cmd::pin:
                return outputs.pin ? outputs.pin(*app, image, area) : missing;
            case Cmd::annotate:
                return outputs.annotate ? outputs.annotate(*app, image) : missing;
            // The remaining commands are edits and view changes. If one of them is passed in, it
            // is refused with the same error and nothing is handed over.
            default:
                return missing;
        }
    }
};

// What the canvas and rail painters read, together; none once the window state is gone. The
// references stay good while the frame holds the state.
struct PaintFrame {
    // The canvas and rail painters unpack this struct by position as self, e, c, doc, l, z, so the
    // field order must change together with both bindings.
    std::shared_ptr<EditorWindowState> self;
    const LongEditor& editor;
    const EditorColours& colours;
    // Refers to the editor's current document, so a frame is good for one paint call and must not
    // be kept across an edit.
    const long_clip::LongDocument& document;
    const LongEditorLayout& layout;
    float zoom;
};

// Locks the state once per paint. The references point into the shared object and not into the
// local pointer, so they stay valid after the return as long as the frame's own self does.
std::optional<PaintFrame> paint_frame(const std::weak_ptr<EditorWindowState>& weak) {
    auto self = weak.lock();
    if (!self) return std::nullopt;
    const LongEditor& e = self->editor;
    return PaintFrame{self, e, self->colours, e.edit().current, e.layout(), e.viewport().zoom()};
}

// Turns the state into elements and events into editor calls. It stores nothing else, so a frame
// can be rebuilt at any time from the state.
class EditorView final : public ui::View {
public:
    explicit EditorView(std::weak_ptr<EditorWindowState> state) : state_(std::move(state)) {}

    // Returns copies, so the caller keeps a usable map after the next frame has reset the
    // registry. The map is empty when the state has gone or nothing has been painted yet.
    std::map<std::string, core::PointF, std::less<>> controls() const {
        std::map<std::string, core::PointF, std::less<>> out;
        if (auto self = state_.lock())
            for (const auto& [id, at] : self->controls->centres()) out.emplace(std::string(id), at);
        return out;
    }

    // The order counts: colours and registry first, then a lost drag, the layout, the tiles, and
    // last the elements, which read the results of all these steps.
    ui::Element render(ui::Window& window) override {
        auto self = state_.lock();
        if (!self) return ui::div();
        const bool light = theme::theme_is_light(window.app());
        self->colours = EditorColours::of(light, theme::palette_for(light));
        const EditorColours& c = self->colours;
        // Has to come before any button is built, as button() registers itself anew. Without the
        // reset, the action bar's buttons would stay listed after the selection has been cleared.
        self->controls->reset();
        auto root = ui::div().id_as(kRootId).w(ui::Length::full()).h(ui::Length::full()).bg(c.panel).text_color(c.text).font_size(12);
        // The editor counts in device pixels and the elements in logical ones. At scale 1.5 a
        // window 800 logical pixels wide is laid out as 1200 device pixels.
        const float s = window.scale_factor();
        const ui::Size size = window.viewport_size();
        LongEditor& editor = self->editor;
        // A drag whose pointer capture has been lost may never see its release, so it is ended
        // here. The outcome can be ignored: there is no capture left to release, and the frame
        // being built already shows the result.
        if (!editor.drag().is<DragIdle>() && !window.pointer_captured()) (void)editor.cancel_drag();
        editor.lay_out(size.width * s, size.height * s, s);
        // Needs the layout made just above, because the tiles to render depend on the visible part
        // of the document.
        self->schedule_tiles(window);
        const LongEditorLayout& l = editor.layout();
        // Converts a device rectangle of the layout to logical bounds: at scale 1.5, x 150 with
        // width 300 becomes 100 with width 200.
        const auto logical = [s](const image::PixelRect& r) {
            return ui::Bounds{{static_cast<float>(r.x) / s, static_cast<float>(r.y) / s},
                              {static_cast<float>(r.width) / s, static_cast<float>(r.height) / s}};
        };
        const auto place = [](ui::Element e, const ui::Bounds& b) {
            return std::move(e).absolute().left(b.left()).top(b.top()).w(ui::Length::px(b.size.width)).h(ui::Length::px(b.size.height));
        };
        // The toolbar and status bar have fixed logical heights of 48 and 32, while the canvas and
        // rail take their places from the editor's layout. In a window 900 high the status bar
        // starts at 868.
        root = std::move(root).child(place(toolbar(*self), {{0, 0}, {size.width, 48}}));
        root = std::move(root).child(place(canvas(s), logical(l.canvas)).cursor(cursor(editor)));
        root = std::move(root).child(place(rail(s), logical(l.rail)));
        // Chips and the action bar are placed relative to the canvas, so they are given its
        // logical origin to add.
        for (ui::Element& element : overlay(*self, logical(l.canvas).origin)) root = std::move(root).child(std::move(element));
        if (auto banner = banner_text(editor))
            root = std::move(root).child(ui::div().absolute().left(logical(l.canvas).left() + 16).top(logical(l.canvas).top() + 12)
                                             .p(8).bg(c.panel).border(ui::Edges::all(1))
                                             .border_color(editor.status().error() ? c.danger : c.border)
                                             .text_color(editor.status().error() ? c.danger : c.text)
                                             .child(ui::text(*banner)));
        root = std::move(root).child(place(status_bar(*self), {{0, size.height - 32}, {size.width, 32}}));
        // One handler serves all the event types subscribed below. It scales positions to device
        // pixels of the whole window, so a press at (100, 60) at scale 1.5 reaches the editor as
        // (150, 90), and passes the outcome to apply().
        const auto handler = [weak = state_](const ui::InputEvent& event, ui::EventContext& cx) {
            auto st = weak.lock();
            if (!st) return;
            ui::Window& w = cx.window();
            const float k = w.scale_factor();
            LongEditor& e = st->editor;
            LongEditorOutcome out;
            if (const auto* down = std::get_if<ui::MouseDownEvent>(&event)) {
                // A press anywhere in the editor brings the keyboard focus back to the root, so
                // shortcuts work again after the focus has been elsewhere.
                w.focus(st->focus);
                out = e.press(down->position.x * k, down->position.y * k, down->button);
            } else if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
                out = e.move(move->position.x * k, move->position.y * k);
            } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) {
                out = e.release(up->position.x * k, up->position.y * k, up->button);
            } else if (const auto* wheel = std::get_if<ui::ScrollWheelEvent>(&event)) {
                out = e.wheel(*wheel);
            } else if (const auto* key = std::get_if<ui::KeyDownEvent>(&event)) {
                const LongEditorKeyResult r = e.key_down(*key);
                // Returns before stop_propagation(), so a key that the editor does not use stays
                // available to other handlers.
                if (!r.handled) return;
                out = r.outcome;
            } else if (const auto* key_up = std::get_if<ui::KeyUpEvent>(&event)) {
                e.key_up(*key_up);
                // key_up() returns no outcome, so the repaint is asked for here; letting go of
                // space changes the cursor, for instance.
                out.repaint = true;
            } else if (std::holds_alternative<ui::MouseExitEvent>(event)) {
                e.pointer_left();
                out.repaint = true;
            }
            // A release is left to run on: stopped, it would never make the click of the button
            // it was pressed and released on.
            if (!std::holds_alternative<ui::MouseUpEvent>(event)) cx.stop_propagation();
            // Comes last because the outcome may close the window.
            st->apply(out, w);
        };
        // Releases outside the element are subscribed as well, so that a drag does not depend on
        // the button being let go over the root.
        for (ui::EventType type : {ui::EventType::mouse_down, ui::EventType::mouse_move, ui::EventType::mouse_up,
                                   ui::EventType::mouse_up_outside, ui::EventType::scroll_wheel, ui::EventType::key_down,
                                   ui::EventType::key_up})
            root = std::move(root).on(type, handler);
        // Ties the root to the focus handle that the opening code, a mouse press and a cancelled
        // save panel give the focus to.
        return std::move(root).track_focus(self->focus);
    }

private:
    // A running drag decides first, so the cursor does not change while the pointer crosses other
    // parts. Held space comes next, and what lies under the pointer is looked at last.
    static ui::CursorKind cursor(const LongEditor& e) {
        const bool h = e.edit().current.horizontal;
        // Selections run along the document's long direction: left to right in a horizontal
        // capture, up and down in a vertical one.
        const ui::CursorKind along = h ? ui::CursorKind::resize_left_right : ui::CursorKind::resize_up_down;
        // Takes the edge as a byte because that is the form in which the hover detail stores it; a
        // trim drag casts its edge to the same form.
        const auto edge_cursor = [](std::uint8_t edge) {
            const auto ed = static_cast<ImageEdge>(edge);
            return ed == ImageEdge::left || ed == ImageEdge::right ? ui::CursorKind::resize_left_right
                                                                   : ui::CursorKind::resize_up_down;
        };
        const EditorDrag& d = e.drag();
        if (d.is<DragPanning>()) return ui::CursorKind::closed_hand;
        if (d.is<DragSelecting>() || d.is<DragAdjusting>()) return along;
        if (const auto* t = d.as<DragTrimming>()) return edge_cursor(static_cast<std::uint8_t>(t->edge));
        if (d.is<DragRail>()) return ui::CursorKind::arrow;
        if (e.pointer().space_held) return ui::CursorKind::open_hand;
        switch (e.pointer().hover) {
            case LongEditorHit::canvas: return ui::CursorKind::open_hand;
            case LongEditorHit::image: return ui::CursorKind::crosshair;
            // The hover detail is read as an image edge just in this case, where the hit is known
            // to be an edge handle.
            case LongEditorHit::edge_handle: return edge_cursor(e.pointer().hover_detail);
            case LongEditorHit::selection_edge: return along;
            default: return ui::CursorKind::arrow;
        }
    }

    // The chip's position is relative to the canvas, whose origin is added here. The chip lets the
    // pointer through, so presses on it still reach the image below. A corner radius of 11 on a
    // height of 22 gives half-round ends.
    static ui::Element chip(const OverlayChip& chip, ui::Point canvas, const EditorColours& c) {
        return ui::div().absolute().left(canvas.x + chip.at.x).top(canvas.y + chip.at.y).h(ui::Length::px(22)).padding({0, 8, 0, 8})
            .flex_row().items(ui::Align::center).rounded(ui::Corners::all(11)).bg(c.floating).border(ui::Edges::all(1))
            .border_color(c.border).text_color(c.text).font_size(12).pointer_through().child(ui::text(pick(chip.text)));
    }

    std::vector<ui::Element> overlay(EditorWindowState& st, ui::Point canvas) const {
        std::vector<ui::Element> out;
        const LongEditorOverlay o = long_editor_overlay(st.editor);
        const EditorColours& c = st.colours;
        // Each of the three chips is optional and is skipped when the editor has nothing to say in
        // it.
        for (const auto* one : {&o.trim_chip, &o.length_chip, &o.hint})
            if (*one) out.push_back(chip(**one, canvas, c));
        // The length label takes the free width and so pushes the three buttons to the right end
        // of the bar.
        if (o.action_bar)
            out.push_back(ui::div().absolute().left(canvas.x + o.action_bar->x).top(canvas.y + o.action_bar->y)
                              .w(ui::Length::px(kActionBarWidth)).h(ui::Length::px(kActionBarHeight)).p(4).gap(4).flex_row()
                              .items(ui::Align::center).rounded(ui::Corners::all(8)).bg(c.panel).border(ui::Edges::all(1)).border_color(c.border)
                              .child(ui::div().grow(1).padding({0, 4, 0, 4}).text_color(c.muted).child(ui::text(pick(o.selected_length))))
                              .child(button(st, "long-edit-delete", core::BilingualText{"删除", "Delete"}, "icons/trash.svg", {"删除选中的一段 · Delete / Enter", "Remove the selected part · Delete / Enter"}, Cmd::delete_selection, Style::danger))
                              .child(button(st, "long-edit-keep", core::BilingualText{"仅保留", "Keep"}, nullptr, {"只保留选中的一段，裁掉其余部分", "Keep only the selected part and trim the rest"}, Cmd::keep_selection))
                              .child(button(st, "long-edit-cancel", std::nullopt, "icons/close.svg", {"取消选择 · Esc", "Clear selection · Esc"}, Cmd::clear_selection)));
        return out;
    }

    // At most one banner is shown. A drag hides it to leave the image clear, an error comes before
    // the instructions, and the instructions give way as soon as a part is selected.
    static std::optional<std::string> banner_text(const LongEditor& e) {
        if (!e.drag().is<DragIdle>()) return std::nullopt;
        if (const auto& error = e.status().error()) return pick(*error);
        if (!e.pointer().show_instructions || e.selection().band()) return std::nullopt;
        // The wording follows the document's direction: a horizontal capture is selected left to
        // right and has its overview below, a vertical one has it on the right.
        return std::string(e.edit().current.horizontal
                               ? settings::pick_ui_text("① 在图上左右拖动，选中不要的部分后删除　② 拖动图片四边的把手裁边　③ 下方缩略图点击或拖动快速定位",
                                                        "① Drag left/right on the image to select a part, then delete it　② Drag the edge handles to trim　③ Click or drag the overview below to jump")
                               : settings::pick_ui_text("① 在图上上下拖动，选中不要的部分后删除　② 拖动图片四边的把手裁边　③ 右侧缩略图点击或拖动快速定位",
                                                        "① Drag up/down on the image to select a part, then delete it　② Drag the edge handles to trim　③ Click or drag the overview on the right to jump"));
    }

    // The selected style marks the fit mode in use; it tints the button but does not change what a
    // click does.
    enum class Style : std::uint8_t { normal, primary, danger, selected };

    // A text button (the icon, when given, before its label) or, without a label, a 30 × 30 icon
    // button.
    ui::Element button(EditorWindowState& st, const char* id, std::optional<core::BilingualText> label, const char* icon,
                       const core::BilingualText& tip, Cmd command, Style style = Style::normal) const {
        // Decides whether the button gets a pointer cursor, a hover colour and a click handler at
        // all; a disabled one is returned earlier, merely faded.
        const bool enabled = st.editor.command_enabled(command);
        const EditorColours& c = st.colours;
        ui::Rgba ink = c.text;
        auto b = ui::div().id_as(id).h(ui::Length::px(30)).flex_row().items(ui::Align::center).gap(6).rounded(ui::Corners::all(4))
                     .shrink(0).no_wrap(false).tooltip_text(pick(tip));
        // The comma keeps both assignments inside the branch. The ink has to be settled here
        // because the label and the icon below are both drawn in it.
        if (style == Style::primary) b = std::move(b).bg(c.accent), ink = c.on_accent;
        else if (style == Style::danger) ink = c.danger;
        else if (style == Style::selected) b = std::move(b).bg(with_alpha(c.accent, 0x30)), ink = c.accent;
        b = std::move(b).text_color(ink);
        if (icon) b = std::move(b).child(ui::svg_icon(std::make_shared<const std::string>(ui::embedded_icon_svg(icon)), label ? 16.0f : 18.0f, ink));
        if (label) b = std::move(b).padding({0, 10, 0, 10}).child(ui::text(pick(*label)));
        else b = std::move(b).w(ui::Length::px(30)).justify(ui::Justify::center);
        // Registers the centre under the button's id before the enabled check, so controls() lists
        // disabled buttons too.
        b = toolbar::anchored(std::move(b), id, st.controls);
        if (!enabled) return std::move(b).opacity(0.35f);
        return std::move(b).cursor(ui::CursorKind::pointing_hand).hover_bg(with_alpha(c.text, 0x1A))
            .on_click([weak = state_, command](const ui::MouseUpEvent&, ui::EventContext& cx) {
                // The command is checked again because the editor may have changed since the frame
                // in which the button was built. The outcome then takes the same way through
                // apply() as one from a key or the mouse.
                if (auto st2 = weak.lock(); st2 && st2->editor.command_enabled(command))
                    st2->apply(st2->editor.run(command), cx.window());
            });
    }

    // The growing empty element in the middle separates the editing buttons on the left from the
    // outputs on the right. Copy is the one button in the primary style.
    ui::Element toolbar(EditorWindowState& st) const {
        const EditorColours& c = st.colours;
        auto divider = ui::div().w(ui::Length::px(1)).h(ui::Length::px(18)).bg(c.border).margin({0, 4, 0, 4});
        return ui::div().flex_row().items(ui::Align::center).gap(4).padding({0, 8, 0, 8}).bg(c.panel)
            .child(button(st, "long-edit-undo", std::nullopt, "icons/undo.svg", {"撤销 · Ctrl+Z", "Undo · Ctrl+Z"}, Cmd::undo))
            .child(button(st, "long-edit-redo", std::nullopt, "icons/redo.svg", {"重做 · Ctrl+Y / Ctrl+Shift+Z", "Redo · Ctrl+Y / Ctrl+Shift+Z"}, Cmd::redo))
            .child(button(st, "long-edit-reset", core::BilingualText{"还原", "Revert"}, nullptr, {"还原为刚采集的长图 · 可撤销", "Revert to the captured long image · undoable"}, Cmd::revert))
            .child(std::move(divider))
            .child(button(st, "long-edit-return", core::BilingualText{"继续采集", "Keep capturing"}, "icons/long-capture.svg", {"回到长截图继续滚动采集 · Esc", "Go back and keep scroll-capturing · Esc"}, Cmd::return_to_capture))
            .child(ui::div().grow(1))
            .child(button(st, "long-edit-annotate", core::BilingualText{"标注", "Annotate"}, "icons/pen.svg", {"在图片编辑器中标注长图", "Annotate in the image editor"}, Cmd::annotate))
            .child(button(st, "long-edit-pin", core::BilingualText{"贴图", "Pin"}, "icons/pin.svg", {"贴到屏幕上", "Pin to the screen"}, Cmd::pin))
            .child(button(st, "long-edit-save", core::BilingualText{"保存", "Save"}, "icons/save.svg", {"保存 · Ctrl+S", "Save · Ctrl+S"}, Cmd::save))
            .child(button(st, "long-edit-copy", core::BilingualText{"复制", "Copy"}, "icons/copy.svg", {"复制长图并关闭 · Ctrl+C", "Copy and close · Ctrl+C"}, Cmd::copy, Style::primary));
    }

    ui::Element status_bar(EditorWindowState& st) const {
        const LongEditor& e = st.editor;
        const auto& doc = e.edit().current;
        // When the editor refuses the document's size for output, the size is shown in the danger
        // colour and a tooltip explains the limit.
        const bool over = e.output_limit_refusal().has_value();
        // While an output is running the status text keeps its normal colour, even if an earlier
        // error is still stored.
        const bool error = e.status().error() && !e.status().busy();
        auto size = ui::div().id_as("long-edit-size").shrink(0).no_wrap(false).margin({0, 4, 0, 8}).child(ui::text(format_thousands(doc.width) + " × " + format_thousands(doc.height)))
                        .text_color(over ? st.colours.danger : st.colours.muted);
        if (over) size = std::move(size).tooltip_text(std::string(settings::pick_ui_text(
                      "超过 65535 单边或 3200 万像素，裁剪或删段后才能输出", "Over 65535 px per side or 32 MP; trim or remove parts before exporting")));
        const FitMode fit = e.viewport().fit_mode();
        // The cross direction is the short one, so a horizontal capture is fitted by its height
        // and a vertical one by its width.
        const core::BilingualText cross = doc.horizontal ? core::BilingualText{"适合高度", "Fit height"} : core::BilingualText{"适合宽度", "Fit width"};
        const EditorColours& c = st.colours;
        // The status text may shrink to nothing and is cut off, so a long message cannot push the
        // buttons out of the bar. The zoom is rounded to whole percent, 0.333 giving 33%, in a box
        // of fixed width, so the buttons beside it do not move as the digits change.
        return ui::div().flex_row().items(ui::Align::center).gap(4).padding({0, 8, 0, 8}).bg(c.panel)
            .child(ui::div().grow(1).shrink(1).min_w(ui::Length::px(0)).no_wrap().overflow_hidden()
                       .child(ui::text(pick(e.status_text()))).text_color(error ? c.danger : c.text))
            .child(std::move(size))
            .child(button(st, "long-edit-cross", cross, nullptr, {"按窗口宽度（横向长图按高度）显示 · Ctrl+0", "Fit the cross direction · Ctrl+0"}, Cmd::fit_cross, fit == FitMode::fit_cross ? Style::selected : Style::normal))
            .child(button(st, "long-edit-all", core::BilingualText{"全图", "Whole"}, nullptr, {"缩小到能看到整张长图", "Zoom out to see the whole image"}, Cmd::fit_whole, fit == FitMode::fit_whole ? Style::selected : Style::normal))
            .child(button(st, "long-edit-actual", core::BilingualText::untranslated("1:1"), nullptr, {"原始大小 · Ctrl+1", "Actual size · Ctrl+1"}, Cmd::actual_size))
            .child(ui::div().w(ui::Length::px(1)).h(ui::Length::px(18)).bg(c.border).margin({0, 4, 0, 4}))
            .child(button(st, "long-edit-minus", core::BilingualText::untranslated("−"), nullptr, {"缩小 · Ctrl+滚轮 / Ctrl+-", "Zoom out · Ctrl+wheel / Ctrl+-"}, Cmd::zoom_out))
            .child(ui::div().w(ui::Length::px(48)).shrink(0).no_wrap(false).justify(ui::Justify::center).flex_row()
                       .child(ui::text(std::to_string(std::lround(e.viewport().zoom() * 100)) + "%")))
            .child(button(st, "long-edit-plus", core::BilingualText::untranslated("+"), nullptr, {"放大 · Ctrl+滚轮 / Ctrl+=", "Zoom in · Ctrl+wheel / Ctrl+="}, Cmd::zoom_in));
    }

    // Returns an element whose painter runs after render(). It therefore captures the scale and a
    // weak state, and fetches the document and layout when it paints.
    ui::Element canvas(float s) const {
        return ui::canvas([weak = state_, s](const ui::Bounds& b, ui::Painter& p) {
            const auto frame = paint_frame(weak);
            if (!frame) return;
            const auto& [self, e, c, doc, l, z] = *frame;
            // Device positions of the window into this canvas's logical ones.
            const auto at_x = [&](float x) { return b.left() + (x - static_cast<float>(l.canvas.x)) / s; };
            // With the canvas at device y 72, its top at logical 48 and scale 1.5, device y 222
            // becomes 48 + (222 - 72) / 1.5 = 148.
            const auto at_y = [&](float y) { return b.top() + (y - static_cast<float>(l.canvas.y)) / s; };
            // The document's top left corner, which lies outside the canvas when the view is
            // scrolled.
            const float left = at_x(e.viewport().origin_x()), top = at_y(e.viewport().origin_y());
            // Document pixels times zoom give device pixels, and dividing by the scale gives
            // logical ones: 1000 pixels at zoom 0.5 and scale 2 are 250 wide.
            const float width = static_cast<float>(doc.width) * z / s, height = static_cast<float>(doc.height) * z / s;
            // Keeps the zoomed image, its handles and the selection within the canvas when they
            // reach beyond it.
            p.with_clip(b, {}, [&] {
                p.paint_quad(b, c.canvas);
                const ui::Bounds image{{left, top}, {width, height}};
                // Painted under the tiles, so a part whose tile is not ready shows the backdrop
                // and not a gap in the canvas colour.
                p.paint_quad(image, c.backdrop);
                // For rectangles already given in device pixels of the window, as the tiles are;
                // image_box below takes document pixels and applies the zoom and the origin
                // itself.
                const auto device_box = [&](const core::Rect<std::int64_t>& r) {
                    return ui::Bounds{{at_x(static_cast<float>(r.x)), at_y(static_cast<float>(r.y))},
                                      {static_cast<float>(r.width) / s, static_cast<float>(r.height) / s}};
                };
                // With the origin at 40 and zoom 0.5, document x 100 lies at device x 40 + 100 ×
                // 0.5 = 90, which at_x then makes logical.
                const auto image_box = [&](const core::RectF& r) {
                    return ui::Bounds{{at_x(e.viewport().origin_x() + r.x * z), at_y(e.viewport().origin_y() + r.y * z)},
                                      {r.width * z / s, r.height * z / s}};
                };
                // Stale pictures go down first, each clipped to its visible part, so that freshly
                // rendered tiles cover them as they arrive.
                for (const StaleTile& stale : self->tiles.stale())
                    p.with_clip(image_box(stale.visible), {}, [&] { p.paint_image(stale.image, image_box(stale.tile), 1, z >= 1 ? 1 : 2); });
                // The tiles come in two layers, and the lower one has to be painted in full before
                // the upper one for the upper to cover it.
                const TilePaint tiles = self->tiles.paint(*e.snapshot(), self->tiles.canvas_tiles(), self->tiles.canvas_transform());
                for (const auto* layer : {&tiles.lower, &tiles.upper})
                    for (const auto& [picture, at] : *layer) p.paint_image(picture, device_box(at), 1, z >= 1 ? 1 : 2);
                // Drawn after the tiles, which would otherwise cover it.
                p.paint_quad(image, std::nullopt, {}, ui::Edges::all(1), c.outline);
                const bool h = doc.horizontal;
                if (const auto* t = e.drag().as<DragTrimming>()) {
                    // The kept rectangle of a trim is in document pixels and is scaled in the same
                    // way as the image itself.
                    const ui::Bounds kept{{left + static_cast<float>(t->kept.x) * z / s, top + static_cast<float>(t->kept.y) * z / s},
                                          {static_cast<float>(t->kept.width) * z / s, static_cast<float>(t->kept.height) * z / s}};
                    const ui::Rgba shade = c.shade;
                    // Four strips shade what the trim removes. The upper two calls span the full
                    // width and the side strips just the kept height, so the translucent colour is
                    // not laid twice on the corners. For a 100 × 200 image keeping 80 × 150 at
                    // (10, 20), the strips are 100 × 20, 100 × 30 and twice 10 × 150.
                    p.paint_quad({{left, top}, {width, kept.top() - top}}, shade);
                    p.paint_quad({{left, kept.bottom()}, {width, image.bottom() - kept.bottom()}}, shade);
                    p.paint_quad({{left, kept.top()}, {kept.left() - left, kept.size.height}}, shade);
                    p.paint_quad({{kept.right(), kept.top()}, {image.right() - kept.right(), kept.size.height}}, shade);
                    p.paint_quad(kept, std::nullopt, {}, ui::Edges::all(2), c.accent);
                } else {
                    // The four edge handles, centred on each edge's visible part.
                    const float mid_x = (std::max(left, b.left()) + std::min(image.right(), b.right())) / 2;
                    // Keeps the handle in view on a long image: with the image from -500 to 1500
                    // and the canvas from 48 to 648, the middle is (48 + 648) / 2 = 348.
                    const float mid_y = (std::max(top, b.top()) + std::min(image.bottom(), b.bottom())) / 2;
                    // Draws a 6 × 36 handle, or 36 × 6 when lying flat, centred on the given point
                    // by stepping back half its size.
                    const auto pill = [&](float cx, float cy, bool upright) {
                        const ui::Bounds r{{cx - (upright ? 3 : 18), cy - (upright ? 18 : 3)}, {upright ? 6.0f : 36.0f, upright ? 36.0f : 6.0f}};
                        p.paint_quad(r, c.panel, ui::Corners::all(3), ui::Edges::all(1), c.border);
                    };
                    // The same calculation feeds the chips in overlay(), so the guide and the
                    // highlighted edge agree with the text shown beside them.
                    const LongEditorOverlay o = long_editor_overlay(e);
                    if (o.hovered_edge) {
                        const ImageEdge edge = *o.hovered_edge;
                        const bool upright = edge == ImageEdge::left || edge == ImageEdge::right;
                        const float at = edge == ImageEdge::left ? left : edge == ImageEdge::right ? image.right() : edge == ImageEdge::top ? top : image.bottom();
                        p.paint_quad(upright ? ui::Bounds{{at - 1, top}, {2, height}} : ui::Bounds{{left, at - 1}, {width, 2}}, c.accent);
                    }
                    pill(left, mid_y, true);
                    pill(image.right(), mid_y, true);
                    pill(mid_x, top, false);
                    pill(mid_x, image.bottom(), false);
                    if (o.guide) {
                        // The guide is an offset from the start of the canvas along the long
                        // direction, already in logical pixels, so it is added without scaling.
                        const float g = (h ? b.left() : b.top()) + *o.guide;
                        p.paint_quad(h ? ui::Bounds{{g, top}, {1, height}} : ui::Bounds{{left, g}, {width, 1}}, with_alpha(c.danger, 0x99));
                    }
                }
                if (const auto& band = e.selection().band()) {
                    // The band holds its start and end in document pixels along the long
                    // direction. From 400 to 1000 at zoom 0.5 and scale 2, it is drawn from 100 to
                    // 250.
                    const float a0 = static_cast<float>(band->first) * z / s, a1 = static_cast<float>(band->second) * z / s;
                    const ui::Bounds r = h ? ui::Bounds{{left + a0, top}, {a1 - a0, height}} : ui::Bounds{{left, top + a0}, {width, a1 - a0}};
                    p.paint_quad(r, with_alpha(c.danger, 0x30));
                    // The borders are thicker while any drag is running, and edge() centres each
                    // line on the boundary whatever its thickness.
                    const float line = e.drag().is<DragIdle>() ? 2 : 3;
                    const auto edge = [&](float a) {
                        p.paint_quad(h ? ui::Bounds{{left + a - line / 2, top}, {line, height}} : ui::Bounds{{left, top + a - line / 2}, {width, line}}, c.danger);
                    };
                    edge(a0);
                    edge(a1);
                }
            });
        });
    }

    // Paints the overview: the whole document at a small scale, the selected part and a frame
    // around what the canvas shows. Like the canvas, it looks up the state when it paints.
    ui::Element rail(float s) const {
        return ui::canvas([weak = state_, s](const ui::Bounds& b, ui::Painter& p) {
            const auto frame = paint_frame(weak);
            if (!frame) return;
            const auto& [self, e, c, doc, l, z] = *frame;
            const bool h = doc.horizontal;
            const float canvas_start = static_cast<float>(h ? l.canvas.x : l.canvas.y);
            const float canvas_length = static_cast<float>(h ? l.canvas.width : l.canvas.height);
            const float origin = h ? e.viewport().origin_x() : e.viewport().origin_y();
            // The last two arguments are the visible start and length in document pixels. With the
            // canvas starting at 72 and 600 long, the origin at -428 and zoom 0.5, they are (72 +
            // 428) / 0.5 = 1000 and 600 / 0.5 = 1200.
            const RailMapping m = rail_mapping(h ? doc.width : doc.height, h ? doc.height : doc.width,
                                               static_cast<float>(h ? l.rail_inner.width : l.rail_inner.height),
                                               static_cast<float>(h ? l.rail_inner.height : l.rail_inner.width),
                                               (canvas_start - origin) / z, canvas_length / z);
            // The inner area is given in window positions, so the rail's own origin is taken off
            // before adding to the bounds of this element.
            const float inner_x = b.left() + static_cast<float>(l.rail_inner.x - l.rail.x) / s;
            const float inner_y = b.top() + static_cast<float>(l.rail_inner.y - l.rail.y) / s;
            // The drawn length of the whole document: 10000 pixels at a rail scale of 0.05 and
            // display scale 2 take up 250.
            const float along = static_cast<float>(h ? doc.width : doc.height) * m.rail_scale / s;
            const float cross = static_cast<float>(h ? doc.height : doc.width) * m.rail_scale / s;
            // How far the overview itself is scrolled when it is longer than the rail; the
            // selection below has to be moved back by the same amount.
            const float shift = m.content_offset / s;
            p.paint_quad(b, c.panel);
            p.with_clip({{inner_x, inner_y}, {static_cast<float>(l.rail_inner.width) / s, static_cast<float>(l.rail_inner.height) / s}}, {}, [&] {
                const TileTransform& t = self->tiles.rail_transform();
                // The outline takes its place from the transform used for the rail tiles, so that
                // it fits around them.
                const ui::Bounds picture{{b.left() + (t.origin_x - static_cast<float>(l.rail.x)) / s, b.top() + (t.origin_y - static_cast<float>(l.rail.y)) / s},
                                         {h ? along : cross, h ? cross : along}};
                const TilePaint tiles = self->tiles.paint(*e.snapshot(), self->tiles.rail_tiles(), self->tiles.rail_transform());
                for (const auto* layer : {&tiles.lower, &tiles.upper})
                    for (const auto& [image, at] : *layer)
                        p.paint_image(image, {{b.left() + static_cast<float>(at.x - l.rail.x) / s, b.top() + static_cast<float>(at.y - l.rail.y) / s},
                                              {static_cast<float>(at.width) / s, static_cast<float>(at.height) / s}}, 1, 2);
                p.paint_quad(picture, std::nullopt, {}, ui::Edges::all(1), c.outline);
                if (const auto& band = e.selection().band()) {
                    // At rail scale 0.05, display scale 2 and a shift of 10, a selection starting
                    // at document pixel 2000 begins at 50 - 10 = 40.
                    const float a0 = static_cast<float>(band->first) * m.rail_scale / s - shift;
                    const float a1 = static_cast<float>(band->second) * m.rail_scale / s - shift;
                    p.paint_quad(h ? ui::Bounds{{inner_x + a0, inner_y}, {a1 - a0, cross}} : ui::Bounds{{inner_x, inner_y + a0}, {cross, a1 - a0}},
                                 with_alpha(c.danger, 0x66));
                }
                // Unlike the selection, the indicator is placed from the start of the inner area
                // without taking off the shift. It is then grown by 2 on each side, hence the -2
                // in position and the +4 in length.
                const float i0 = m.indicator_position / s, il = m.indicator_length / s;
                const ui::Bounds indicator = h ? ui::Bounds{{inner_x + i0 - 2, inner_y - 2}, {il + 4, cross + 4}}
                                               : ui::Bounds{{inner_x - 2, inner_y + i0 - 2}, {cross + 4, il + 4}};
                p.paint_quad(indicator, with_alpha(c.accent, 0x1C), {}, ui::Edges::all(2), c.accent);
            });
        });
    }

    // Weak because the window's should-close callback is what owns the state; the view copies this
    // pointer into its painters and handlers, and none of them prolongs its life.
    std::weak_ptr<EditorWindowState> state_;
};

}  // namespace

// Gives nullopt when the window's view cannot be reached, which differs from an empty map, where
// the editor is there but has no painted buttons.
std::optional<std::map<std::string, core::PointF, std::less<>>> long_editor_controls(ui::App& app, ui::WindowHandle editor) {
    auto read = app.update_root<EditorView>(editor, [](EditorView& view, ui::Window&) { return view.controls(); });
    if (!read) return std::nullopt;
    return *read;
}

// Fills the state before the window opens, since the first frame already needs it. On failure the
// error goes back to the caller and the completion callback is not called.
core::Result<ui::WindowHandle> open_long_editor_window(ui::App& app, LongEditorWindowStart start) {
    auto state = std::make_shared<EditorWindowState>(std::move(start.document));
    state->app = &app;
    state->outputs = std::move(start.outputs);
    state->area = start.area;
    state->completion = std::move(start.completion);
    // Centred on the primary monitor at the size the document asks for; X11 reports physical
    // pixels, and the window is placed before its scale factor is known, so the scale is 1.
    std::optional<platform::PhysicalRect> monitor;
    // If the monitors cannot be listed or the list is empty, the size is worked out without a
    // display, and the window is centred on an assumed area of 1440 × 900 at the origin.
    if (auto monitors = platform::window_system().monitors(); monitors && !monitors->empty()) monitor = monitors->front().rect;
    std::optional<std::pair<float, float>> display;
    if (monitor) display = std::pair{static_cast<float>(monitor->width), static_cast<float>(monitor->height)};
    const auto [width, height] = long_editor_window_size(state->editor.edit().current, display, 1);
    const platform::PhysicalRect screen = monitor.value_or(platform::PhysicalRect{0, 0, 1440, 900});
    ui::WindowOptions options;
    // Half of the free space goes on each side, counted from the monitor's own origin: a window
    // 1200 wide on a monitor 1920 wide that starts at x 1920 is placed at 1920 + 360 = 2280.
    options.bounds = {screen.x + static_cast<std::int32_t>((static_cast<float>(screen.width) - width) / 2),
                      screen.y + static_cast<std::int32_t>((static_cast<float>(screen.height) - height) / 2),
                      static_cast<std::int32_t>(std::lround(width)), static_cast<std::int32_t>(std::lround(height))};
    options.title = std::string(settings::pick_ui_text("Lumetra · 调整长截图", "Lumetra · Edit long capture"));
    // The view gets a weak pointer, so if opening fails and this returns early, the local pointer
    // is the last owner and the state is freed.
    BRIVANTA_TRY(state->window, app.open_window(options, [weak = std::weak_ptr<EditorWindowState>(state)](ui::Window&) {
        return std::make_shared<EditorView>(weak);
    }));
    ui::Window* window = app.window(state->window);
    if (!window) {
        // No half-made editor is left behind.
        (void)app.close_window(state->window);
        return core::Error::internal("长截图调整窗口未能打开");
    }
    // The window owns the state: a close the user asks for is refused while an output is built,
    // and otherwise ends the editor as going back.
    window->on_should_close([state](ui::Window&) {
        // Returning false keeps the window open, so an output being built or an open save panel
        // does not lose its editor.
        if (state->editor.status().busy()) return false;
        // Has no effect when the end has already been reported, as after a finished output.
        state->finish(LongEditorEnd::back_to_capture);
        return true;
    });
    window->observe_activation([weak = std::weak_ptr<EditorWindowState>(state)](bool active, ui::Window& w) {
        auto self = weak.lock();
        if (!self || active) return;
        // Once another window is active, the release of space may go there. A made-up key release
        // stops the editor from staying in the panning state that held space brings.
        ui::KeyUpEvent space{"space", {}};
        self->editor.key_up(space);
        // A drag cannot go on without the window being active. Its outcome goes through apply(),
        // which releases the pointer capture and repaints.
        self->apply(self->editor.cancel_drag(), w);
    }).detach();
    // Lets shortcuts work from the start, before the first click in the window.
    window->focus(state->focus);
    return state->window;
}

}  // namespace brivanta::long_capture
