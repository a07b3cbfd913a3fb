/*
 * Runs the image viewer's window: it opens the application, draws the viewer's state and turns
 * input into viewer calls. ViewerView owns the ImageViewer and rebuilds its whole element tree on
 * each render, so handlers change state and then ask for a refresh. Keys and buttons both end in a
 * KeyOutcome, which hand_over turns into work that needs the window, the clipboard or another
 * program. Loading goes on beside the UI: a repeating timer and a delivery notice both lead to the
 * viewer's poll. Input arrives in window units, while the view transform and image area are in
 * device pixels, so positions are multiplied by the scale factor on the way in and divided by it
 * when painting.
 */
#include "viewer/viewer_window.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "settings/file_launch_command.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "platform/file_dialog.hpp"
#include "platform/file_manager.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"
#include "ui/app.hpp"
#include "ui/file_dialog.hpp"
#include "ui/element.hpp"
#include "ui/painter.hpp"
#include "viewer/file_drag_out.hpp"
#include "viewer/image_viewer.hpp"
#include "viewer/preview_paint_geometry.hpp"
#include "viewer/svg_size_dialog.hpp"
#include "viewer/viewer_more_menu.hpp"
#include "viewer/viewer_toolbar.hpp"

namespace brivanta::viewer {

namespace {

// Used for the status line's height, for the image area's height and for the strip's distance from
// the bottom, so the three stay in step.
constexpr float kStatusHeight = 28;
// Milliseconds between two collections of the worker's results; a delivery notice can bring one
// forward.
constexpr int kPollMs = 30;
// The backdrop's bytes are stored in the reverse of the order Rgba takes, hence the indexes 2, 1,
// 0.
constexpr ui::Rgba kBackground{kViewerBackdrop[2], kViewerBackdrop[1], kViewerBackdrop[0], 255};
// An alpha of 153 out of 255 is 60 %, so the image stays visible through the lines.
constexpr ui::Rgba kGridColour{128, 128, 128, 153};
// The squares a sampled preview's transparency is seen over, by parity.
constexpr ui::Rgba kCheckerColours[2]{{58, 58, 62, 255}, {40, 40, 44, 255}};
constexpr ui::Rgba kPanel{44, 44, 48, 245};
constexpr ui::Rgba kPanelBorder{80, 80, 88, 255};
constexpr ui::Rgba kLabel{160, 160, 170, 255};
constexpr ui::Rgba kText{232, 232, 236, 255};
constexpr ui::Rgba kAccent{64, 156, 255, 255};
constexpr float kStripHeight = 104;

// A panel floating over the image: the face, border and text every panel of the viewer wears.
ui::Element floating_panel(std::string id, float width) {
    // The caller sets the position, padding and gap; without a top, left or right the absolute
    // panel has no chosen place.
    return ui::div()
        .id_as(std::move(id))
        .absolute()
        .w(ui::Length::px(width))
        .rounded(ui::Corners::all(6))
        .bg(kPanel)
        .border(ui::Edges::all(1))
        .border_color(kPanelBorder)
        .flex_col()
        .font_size(12)
        .text_color(kText);
}

// Gives "name - application" when the path has a last component, and the application's name alone
// when there is no path or the path ends in a separator.
std::string window_title(const ImageViewer& viewer) {
    const std::string app(settings::pick_ui_text("Lumetra · 图片查看", "Lumetra · Image viewer"));
    const auto& path = viewer.navigation().path;
    if (!path || !path->has_filename()) return app;
    return path->filename().string() + " - " + app;
}

// The root view of the window. Open panels are represented by members that are set while they
// show: rename_field_, svg_dialog_ and confirm_recycle_ here, the recent list, properties and more
// menu inside the viewer. Many handlers capture `this`; that holds because open_image_viewer keeps
// a shared pointer to the view until after the app is gone.
class ViewerView : public ui::View {
public:
    // services_ has to be declared before viewer_, because the viewer is built from
    // services_.trash_directory after the parameter has been moved from.
    explicit ViewerView(ViewerServices services)
        : services_(std::move(services)), viewer_(services_.trash_directory) {}

    // Lets open_image_viewer start the load before there is a window, and poll afterwards.
    ImageViewer& viewer() { return viewer_; }

    // Builds the tree for one frame. The image area is set first, because the checkerboard, the
    // grid and the canvas read it back from the viewer.
    ui::Element render(ui::Window& window) override {
        const float scale = window.scale_factor();
        const ui::Size size = window.viewport_size();
        // A 720 high window leaves 720 − 28 − 52 = 640 for the image. The floor of 0 keeps a very
        // low window from giving a negative height, which the cast to unsigned could not hold.
        const float area_height = std::max(0.0f, size.height - kStatusHeight - kToolbarHeight);
        // The origin is 0, 0 because the area is measured from the canvas and not from the window.
        // At a scale of 1.5 a 1000 by 640 area becomes 1500 by 960 device pixels.
        viewer_.set_area({0, 0, static_cast<std::uint32_t>(std::lround(size.width * scale)),
                          static_cast<std::uint32_t>(std::lround(area_height * scale))});
        // Compared first, so an unchanged title is not set again at each frame.
        if (const std::string title = window_title(viewer_); title != window.title()) window.set_title(title);
        // Focus is taken once, at the first render. Taking it on later frames would pull it out of
        // the rename field or the size dialog while the user types.
        if (!focused_) {
            window.focus(focus_);
            focused_ = true;
        }
        ui::Element root = ui::div()
                               .w(ui::Length::full())
                               .h(ui::Length::full())
                               .flex_col()
                               .bg(kBackground)
                               .track_focus(focus_)
                               .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                                   const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                                   // The order below is the order of precedence: the size dialog,
                                   // the recycle question, leaving full screen, then the viewer's
                                   // own keys.
                                   if (!key) return;
                                   // While the size dialog is open every key stops here; Escape closes it.
                                   if (svg_dialog_) {
                                       // Stopped before the checks, so repeats and keys of a
                                       // running text composition are swallowed too and do not
                                       // reach the viewer's shortcuts.
                                       cx.stop_propagation();
                                       if (key->is_repeat || svg_dialog_->composing()) return;
                                       const ui::Modifiers& m = key->modifiers;
                                       // Shift is left out of the test on purpose: Shift+Tab has
                                       // to pass, and m.shift then selects the backward direction.
                                       const bool plain = !m.control && !m.alt && !m.platform;
                                       // Read before the branches, since closing the dialog
                                       // destroys the object it comes from. With the focus in a
                                       // field neither button matches, and Enter does nothing in
                                       // this handler.
                                       const auto button = svg_dialog_->focused_button(cx.window());
                                       if (key->key == "escape") close_svg_dialog(cx.window());
                                       else if (key->key == "tab" && plain)
                                           cx.window().focus(svg_dialog_->next_focus(cx.window(), m.shift));
                                       else if ((key->key == "enter" || key->key == "space") && plain && button == SvgSizeDialog::Button::Cancel)
                                           close_svg_dialog(cx.window());
                                       else if ((key->key == "enter" || key->key == "space") && plain && button == SvgSizeDialog::Button::Confirm)
                                           apply_svg_dialog(cx.window());
                                       cx.window().refresh();
                                       return;
                                   }
                                   // Repeats are kept out so that a key still held down from
                                   // raising the question cannot answer it.
                                   if (!key->is_repeat && answer_recycle(*key)) {
                                       cx.stop_propagation();
                                       return cx.window().refresh();
                                   }
                                   // Escape leaves full screen before it closes anything.
                                   if (key->key == "escape" && !key->is_repeat && key->modifiers == ui::Modifiers{} &&
                                       cx.window().is_full_screen()) {
                                       cx.stop_propagation();
                                       return cx.window().set_full_screen(false);
                                   }
                                   const KeyOutcome outcome = viewer_.handle_key(*key);
                                   // An ignored key is not stopped, so it remains free for whoever
                                   // else listens.
                                   if (outcome == KeyOutcome::Ignored) return;
                                   cx.stop_propagation();
                                   // Closing returns at once: nothing further should be handed
                                   // over to, or redrawn in, a window that is going away.
                                   if (outcome == KeyOutcome::Close) return cx.window().close();
                                   hand_over(outcome, cx.window());
                                   cx.window().refresh();
                               })
                               .on(ui::EventType::scroll_wheel, [this, scale](const ui::InputEvent& event, ui::EventContext& cx) {
                                   const auto* wheel = std::get_if<ui::ScrollWheelEvent>(&event);
                                   if (!wheel) return;
                                   const float notches = ui::wheel_notches(*wheel);
                                   // Each notch multiplies the zoom by 1.2, so two notches forward
                                   // give 1.44 and one back gives about 0.83. The toolbar's height
                                   // is taken off because the pointer is measured from the
                                   // window's top and the view from the area's top; without it the
                                   // zoom would centre 52 units too low.
                                   viewer_.zoom_view(viewer_.presentation().view.zoom * std::pow(1.2f, notches),
                                                     wheel->position.x * scale, (wheel->position.y - kToolbarHeight) * scale);
                                   cx.window().refresh();
                               })
                               .on(ui::EventType::mouse_down, [this](const ui::InputEvent& event, ui::EventContext&) {
                                   // Starts a pan. Toolbar, strip, panels and drag handle stop
                                   // their left presses from bubbling, so a press there does not
                                   // set this.
                                   if (const auto* down = std::get_if<ui::MouseDownEvent>(&event))
                                       if (down->button == ui::MouseButton::left) drag_from_ = down->position;
                               })
                               .on(ui::EventType::mouse_move, [this, scale](const ui::InputEvent& event, ui::EventContext& cx) {
                                   const auto* move = std::get_if<ui::MouseMoveEvent>(&event);
                                   // A pending file drag takes the move for itself; hovering and
                                   // panning wait until it starts or is given up.
                                   if (move && drag_file_from_) return maybe_drag_file(*move, cx.window());
                                   if (move) {
                                       const auto before = viewer_.presentation().hover_sample;
                                       viewer_.hover(std::pair{move->position.x * scale, (move->position.y - kToolbarHeight) * scale});
                                       // Only a picked pixel that changed needs a new frame.
                                       if (viewer_.presentation().hover_sample != before) cx.window().refresh();
                                   }
                                   // The button is checked again on each move, because a release
                                   // outside the window may not have been reported here.
                                   if (!move || !drag_from_ || move->pressed_button != ui::MouseButton::left) return;
                                   viewer_.pan_view((move->position.x - drag_from_->x) * scale,
                                                    (move->position.y - drag_from_->y) * scale);
                                   // Moving the start along makes each pan a step from the last
                                   // position. Going from 100 to 110 at scale 2 pans by 20 device
                                   // pixels; with a fixed start the next move would count that
                                   // distance again.
                                   drag_from_ = move->position;
                                   cx.window().refresh();
                               })
                               .on(ui::EventType::mouse_up, [this](const ui::InputEvent&, ui::EventContext&) {
                                   // Both starts are dropped, whichever kind of drag it was; a
                                   // file press that did not travel far enough ends here without
                                   // effect.
                                   drag_from_.reset();
                                   drag_file_from_.reset();
                               });
        // Must come before thumbnail_strip, which reads the window of entries from the strip.
        viewer_.refresh_strip(size.width);
        // Planned once and used twice: the canvas paints the squares or stays empty, and the
        // status line shows the error. The pointer to that error is into this local and is read
        // while the line is being built.
        const std::optional<core::Result<std::vector<DisplayCell>>> checkerboard = preview_checkerboard(scale);
        // The image area lies between the toolbar and the status line.
        root = std::move(root)
                   .child(ui::div().h(ui::Length::px(kToolbarHeight)).shrink(0))
                   .child(image_canvas(scale, checkerboard))
                   .child(thumbnail_strip(size.width))
                   .child(status_line(checkerboard && !*checkerboard ? &checkerboard->error() : nullptr))
                   .child(viewer_toolbar(viewer_, toolbar_context(), theme::theme_palette(window.app())));
        // Later children lie over earlier ones, so the order from here on is the stacking order of
        // the panels.
        if (viewer_.presentation().properties_open) root = std::move(root).child(properties_panel());
        if (rename_field_) root = std::move(root).child(rename_bar(window));
        if (confirm_recycle_) root = std::move(root).child(recycle_bar());
        if (viewer_.recent().is_open()) root = std::move(root).child(recent_panel(theme::theme_palette(window.app())));
        // Last, so it lies over everything else.
        if (viewer_.presentation().more_menu_open)
            root = std::move(root).child(viewer_more_menu(viewer_, more_menu_context(), theme::theme_palette(window.app())));
        if (svg_dialog_)
            root = std::move(root).child(svg_dialog_->render(
                window, theme::theme_palette(window.app()), [this](ui::EventContext& cx) { close_svg_dialog(cx.window()); },
                [this](ui::EventContext& cx) { apply_svg_dialog(cx.window()); }));
        return root;
    }

private:
    // Covers the three states that wait for an answer. The toolbar, the more menu and run_action
    // are all given this value, so the look of a button and the result of its press follow one
    // rule.
    bool dialog_open() const { return rename_field_ != nullptr || confirm_recycle_ || svg_dialog_.has_value(); }

    // Opens the raster size dialog, if the viewer's state allows one, and moves the focus into it.
    void open_svg_dialog(ui::Window& window) {
        // Captures the handle and not the window, since the callback may run after the window has
        // closed; the lookup then gives null and nothing is drawn.
        const auto redraw = [handle = window.handle(), &app = window.app()] {
            if (ui::Window* w = app.window(handle)) w->refresh();
        };
        svg_dialog_ = SvgSizeDialog::open(
            viewer_,
            [this, redraw] {
                // svg_dialog_ is tested because the callbacks live in objects the dialog made and
                // need not assume it is still open.
                if (svg_dialog_) svg_dialog_->clear_error();
                redraw();
            },
            [this, handle = window.handle(), &app = window.app()] {
                if (ui::Window* w = app.window(handle)) apply_svg_dialog(*w);
            });
        // No dialog was made, so the focus stays where it is.
        if (!svg_dialog_) return;
        window.focus(svg_dialog_->first_focus());
        // Opened by a press, whose own focus handling comes after this: focus the field again then.
        ui::post_to_ui([this, handle = window.handle(), &app = window.app()] {
            ui::Window* w = app.window(handle);
            if (w && svg_dialog_) w->focus(svg_dialog_->first_focus());
        });
    }

    // Closes the dialog when apply reports success. On a false result it stays open, and the
    // refresh lets it show what it has to say.
    void apply_svg_dialog(ui::Window& window) {
        if (svg_dialog_ && svg_dialog_->apply(viewer_)) close_svg_dialog(window);
        window.refresh();
    }

    void close_svg_dialog(ui::Window& window) {
        // The focused field goes away with the dialog, so focus returns to the root; otherwise the
        // viewer's keys would have no listener.
        svg_dialog_.reset();
        window.focus(focus_);
        window.refresh();
    }

    // A press on a button or menu item of an action.
    std::function<void(ViewerAction, ui::Point, ui::EventContext&)> action_runner() {
        return [this](ViewerAction action, ui::Point at, ui::EventContext& cx) {
            const KeyOutcome outcome = viewer_.run_action(action, dialog_open(), dragging_);
            // A file drag cannot start on the press itself: the position is kept, and
            // maybe_drag_file begins the drag once the pointer has moved.
            if (outcome == KeyOutcome::DragFile) drag_file_from_ = at;
            else hand_over(outcome, cx.window());
            cx.window().refresh();
        };
    }

    // Bundles the state and callbacks for one build of the toolbar. A service that was not
    // supplied is an empty function, which converts to false and so hides its button.
    ToolbarContext toolbar_context() {
        return {.dialog_open = dialog_open(),
                .dragging_out = dragging_,
                .crop_offered = static_cast<bool>(services_.crop),
                .tools_offered = static_cast<bool>(services_.tools),
                .ocr_offered = static_cast<bool>(services_.ocr),
                .run = action_runner(),
                .open_page = [this](std::uint32_t page, std::uint64_t generation, ui::EventContext& cx) {
                    // Brings the keyboard back to the viewer, in case another element had it when
                    // the page button was pressed.
                    cx.window().focus(focus_);
                    // The generation is the one the toolbar was drawn with, passed on unchanged so
                    // the viewer can compare it with its current load.
                    viewer_.open_page(page, generation);
                    cx.window().refresh();
                }};
    }

    MoreMenuContext more_menu_context() {
        return {.dialog_open = dialog_open(),
                .dragging_out = dragging_,
                .run = action_runner(),
                .dismiss = [this](ui::EventContext& cx) {
                    viewer_.close_more_menu();
                    cx.window().refresh();
                }};
    }

    // The hand-overs a key asks for. A copy is encoded off the UI thread; the pin and the editor
    // are other processes of the program, started with the file as one argument.
    void hand_over(KeyOutcome outcome, ui::Window& window) {
        // Turns a result into the notice: the given words on success, the error's own message
        // otherwise.
        const auto report = [this](const core::Result<void>& done, core::BilingualText success) {
            viewer_.set_notice(done ? std::move(success) : done.error().message());
        };
        const ViewerPresentation& shown = viewer_.presentation();
        switch (outcome) {
        case KeyOutcome::CopyImage: {
            // A shared pointer of its own keeps the pixels alive for the background task, even if
            // the viewer turns to another image meanwhile.
            auto pixels = shown.pixels;
            // Set before the task starts, so its completion replaces this text and not the other
            // way round.
            viewer_.set_notice({"正在复制图片…", "Copying the image…"});
            // The first function runs in the background and touches nothing of the view; the
            // second gets the window and may change the notice. The task is kept in copying_, and
            // a later copy takes its place there.
            copying_ = window.spawn_background<core::Result<void>>(
                [pixels, keeper = services_.clipboard] { return clipboard::copy_image_to_clipboard(*pixels, keeper); },
                [this, report](core::Result<void> done, ui::Window& w) {
                    report(done, {"已复制图片", "Image copied"});
                    w.refresh();
                });
            break;
        }
        case KeyOutcome::CopyColour:
            // What is copied is the colour as seen in the preview, already blended with the
            // backdrop where the image is transparent, which is why the notice says so.
            report(clipboard::copy_text_to_clipboard(format_color_hex(*shown.hover_sample), services_.clipboard),
                   {"已复制预览合成色（含透明背景）", "Preview color copied (includes transparency background)"});
            break;
        case KeyOutcome::CopyPath:
            report(clipboard::copy_text_to_clipboard(viewer_.navigation().path->string(), services_.clipboard),
                   {"已复制路径", "Path copied"});
            break;
        case KeyOutcome::PinFile: {
            const ui::Point at = window.mouse_position();
            const auto bounds = window.physical_bounds();
            const float scale = window.scale_factor();
            // Turns the pointer into a screen position: window units times scale, plus the
            // window's physical origin. With the window at 200, the pointer at 100 and a scale of
            // 1.5, the result is 350.
            const settings::ScreenPosition where{bounds.x + static_cast<std::int32_t>(std::lround(at.x * scale)),
                                                 bounds.y + static_cast<std::int32_t>(std::lround(at.y * scale))};
            report(settings::launch_studio_for_file(settings::PinFile{shown.image->path, where}), {"已钉到屏幕", "Pinned"});
            break;
        }
        case KeyOutcome::Rename: begin_rename(window); break;
        case KeyOutcome::ConfirmRecycle:
            // Nothing is moved yet; the next key that is not a repeat decides in answer_recycle.
            confirm_recycle_ = true;
            // The question is answered through the root's key handler, so the root must have the
            // focus.
            window.focus(focus_);
            break;
        case KeyOutcome::EditFile:
            report(settings::launch_studio_for_file(settings::EditFile{shown.image->path}), {"已在编辑器中打开", "Opened in the editor"});
            break;
        case KeyOutcome::CropFile:
            // Without the service or without pixels nothing happens and no notice is set. The
            // tools and text cases below follow the same rule.
            if (services_.crop && shown.pixels)
                report(services_.crop(window.app(), *shown.pixels, shown.image->path), {"已在编辑器中裁剪", "Cropping in the editor"});
            break;
        case KeyOutcome::ToolsFile:
            if (services_.tools && shown.pixels)
                report(services_.tools(window.app(), *shown.pixels, shown.image->path, shown.image->decoded.metadata),
                       {"已在图片工具中打开", "Opened in the image tools"});
            break;
        case KeyOutcome::OcrFile:
            if (services_.ocr && shown.pixels)
                report(services_.ocr(window.app(), *shown.pixels, shown.image->path),
                       {"已在编辑器中识别文字", "Recognizing text in the editor"});
            break;
        case KeyOutcome::FullScreen: window.set_full_screen(!window.is_full_screen()); break;
        case KeyOutcome::ChooseImage: choose_image(window); break;
        case KeyOutcome::SvgSize: open_svg_dialog(window); break;
        case KeyOutcome::CopyFile: {
            // Only the file that was loaded: one put in its place since is not what is shown.
            const auto now = core::read_path_identity(shown.image->path);
            // Three ways to refuse: the identity could not be read, the path has none, or it
            // differs from the one recorded at loading. The order matters, since each test makes
            // the next dereference valid.
            if (!now || !*now || **now != shown.image->identity) {
                viewer_.set_notice({"源文件已变化或身份不可用，请重新加载后复制文件",
                                    "Source changed or cannot be identified; reload before copying the file"});
                break;
            }
            // What goes on the clipboard is a reference to the path, not the contents, so the path
            // must still lead to the file that was checked.
            const std::filesystem::path files[] = {shown.image->path};
            report(clipboard::copy_files_to_clipboard(files, services_.clipboard), {"已复制文件引用", "File reference copied"});
            break;
        }
        case KeyOutcome::Reveal:
            report(platform::reveal_in_file_manager(*viewer_.navigation().path), {"已在资源管理器中定位", "Shown in Explorer"});
            break;
        // Outcomes without a case need nothing from the window; the callers refresh it afterwards.
        default: break;
        }
    }

    // Asks for a file without blocking; the answer comes to the callback later.
    void choose_image(ui::Window& window) {
        ui::ask_file_dialog(window.app(), {platform::FileDialogKind::open_file, std::string(settings::pick_ui_text("打开图片", "Open image"))},
                            [this, handle = window.handle(), &app = window.app()](platform::FileDialogAnswer answer) {
                                // There are three answers: an error becomes the notice, a path is
                                // opened, and an empty answer from a cancelled dialog leaves the
                                // shown image alone.
                                if (!answer) viewer_.set_notice(answer.error().message());
                                else if (*answer) viewer_.open_path(**answer, true);
                                // Looked up by handle, as the window may have closed while the
                                // dialog was up.
                                if (ui::Window* w = app.window(handle)) w->refresh();
                            });
    }

    // The rename bar: the file's name in a one-line input; Enter renames, Escape closes it.
    void begin_rename(ui::Window& window) {
        const auto& image = viewer_.presentation().image;
        // Without an image there is no name to start from, so no bar opens.
        if (!image) return;
        auto model = toolbar::TextFieldModel::plain(image->path.filename().string(),
                                                    std::string(settings::pick_ui_text("新文件名", "New file name")));
        toolbar::TextFieldOwner owner;
        owner.on_event = [handle = window.handle(), &app = window.app()](toolbar::TextFieldEvent event) {
            // Just a change of the text needs a redraw from here; Enter and Escape are taken by
            // the bar's capture handler.
            if (event != toolbar::TextFieldEvent::Changed) return;
            if (ui::Window* w = app.window(handle)) w->refresh();
        };
        rename_field_ = toolbar::TextField::create(std::move(model), std::move(owner));
        // The field gets the keyboard as soon as it exists. Setting rename_field_ is also what
        // makes render show the bar and dialog_open report true.
        window.focus(rename_field_->focus_handle());
    }

    // The field held the focus, so dropping it has to be followed by giving the focus back to the
    // root.
    void end_rename(ui::Window& window) {
        rename_field_.reset();
        window.focus(focus_);
        window.refresh();
    }

    ui::Element rename_bar(ui::Window& window) {
        return floating_panel("image-viewer-rename", 360)
            .top(12)
            .left(12)
            .p(10)
            .gap(6)
            .child(ui::text(std::string(settings::pick_ui_text("重命名源文件", "Rename source file"))))
            .capture(ui::EventType::key_down,
                     [this](const ui::InputEvent& event, ui::EventContext& cx) {
                         const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                         // Keys with a modifier or repeats are left to the field. The handler is a
                         // capture one so that Enter and Escape are seen before the field can use
                         // them.
                         if (!key || key->is_repeat || key->modifiers != ui::Modifiers{} || !rename_field_) return;
                         // During a composition Enter and Escape belong to the input method, for
                         // example to accept a candidate, and must not end the rename.
                         if (rename_field_->model().composing()) return;
                         if (key->key == "enter") {
                             // The text is read before end_rename, which destroys the field
                             // holding it. The bar closes whether or not the rename worked.
                             viewer_.rename_shown_file(rename_field_->model().text());
                             end_rename(cx.window());
                         } else if (key->key == "escape") {
                             end_rename(cx.window());
                         } else {
                             // Other keys return before stop_propagation, so they go on to the
                             // field as typing.
                             return;
                         }
                         cx.stop_propagation();
                     })
            // Typing never reaches the viewer's keys.
            .on(ui::EventType::key_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
            .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
            .child(rename_field_->render(window, "image-viewer-rename-field", theme::theme_palette(window.app())));
    }

    // The question before the Trash: Enter moves the file, Escape (or any other key) keeps it.
    ui::Element recycle_bar() {
        const auto& image = viewer_.presentation().image;
        // The bar can be drawn without an image, and the name is then empty.
        const std::string name = image ? image->path.filename().string() : std::string();
        return floating_panel("image-viewer-recycle", 360)
            .top(12)
            .left(12)
            .p(10)
            .gap(6)
            .child(ui::text(std::string(settings::pick_ui_text("移入回收站", "Move to Trash"))))
            .child(ui::text(name).no_wrap())
            .child(ui::text(std::string(settings::pick_ui_text("Enter 移入回收站 · Esc 取消", "Enter moves it · Esc cancels")))
                       .text_color(kLabel));
    }

    // While the question is shown every key answers it.
    bool answer_recycle(const ui::KeyDownEvent& key) {
        if (!confirm_recycle_) return false;
        // Cleared before the key is looked at, so the question is gone whichever way it is
        // answered.
        confirm_recycle_ = false;
        // Enter counts only without modifiers; Ctrl+Enter, for instance, closes the question and
        // leaves the file where it is.
        if (key.key == "enter" && key.modifiers == ui::Modifiers{}) viewer_.recycle_shown_file();
        return true;
    }

    // The render image of shared pixels, made again only when the pixels change.
    struct CachedImage {
        // Owning the pixels is part of the test below: while they are held, their address cannot
        // be given to a new image that would then pass for the old one.
        std::shared_ptr<const image::BgraImage> pixels;
        ui::RenderImage image;
        const ui::RenderImage& of(const std::shared_ptr<const image::BgraImage>& next) {
            // Compares addresses, not contents. Pixels changed in place would go unnoticed, so a
            // new picture has to come as a new object.
            if (next.get() != pixels.get()) {
                pixels = next;
                // Null pixels give an empty render image, which the canvas tests for before
                // painting.
                image = next ? ui::RenderImage::create({next}) : ui::RenderImage();
            }
            return image;
        }
    };

    // The checkerboard behind a sampled preview at the view's place in the image area (device
    // pixels); none for full pixels, which are seen over the window's own background.
    std::optional<core::Result<std::vector<DisplayCell>>> preview_checkerboard(float scale) const {
        const ViewerPresentation& shown = viewer_.presentation();
        // No value means that no checkerboard is wanted, which differs from a checkerboard that
        // was wanted and refused.
        if (!shown.image || !shown.image->preview || !shown.pixels) return std::nullopt;
        const ImageViewTransform& view = shown.view;
        const double left = view.offset_x, top = view.offset_y;
        // The image's rectangle on screen. An offset of 10, a width of 400 and a zoom of 0.5 put
        // the right edge at 210. The sums are made in double to lose less when offsets or sizes
        // are large.
        const PaintBounds display{left, top, left + static_cast<double>(shown.pixels->width) * view.zoom,
                                  top + static_cast<double>(shown.pixels->height) * view.zoom};
        const image::PixelRect& area = viewer_.area();
        return plan_preview_checkerboard(display, {0, 0, area.width, area.height}, scale);
    }

    // A refused checkerboard leaves the sampled preview unpainted; the status line says why.
    ui::Element image_canvas(float scale, const std::optional<core::Result<std::vector<DisplayCell>>>& checkerboard) {
        const ViewerPresentation& shown = viewer_.presentation();
        const ui::RenderImage& image = shown_image_.of(shown.pixels);
        const ui::RenderImage& region = region_image_.of(shown.region ? shown.region->pixels : nullptr);
        const ImageViewTransform view = shown.view;
        std::vector<GridLine> grid;
        // Left out for a sampled preview, whose pixels each stand for more than one source pixel,
        // so lines between them would mark the wrong borders.
        if (shown.pixel_grid && viewer_.shows_full_pixels() && shown.pixels)
            grid = pixel_grid_lines(view, shown.pixels->width, shown.pixels->height, viewer_.area(), scale);
        // Where the region's source rectangle lies in the preview's pixels.
        std::optional<ui::Bounds> region_at;
        // The region is a piece of the source shown over the coarser preview. Its rectangle is
        // converted to preview pixels so that both can be placed by the same transform.
        if (shown.region && shown.image && shown.image->preview && shown.pixels) {
            const auto [source_w, source_h] = shown.image->preview->displayed_size();
            // A preview 1000 wide of a source 4000 wide gives 0.25, so a region at x 2000 with
            // width 800 lies at 500 with width 200 in the preview.
            const float per_x = static_cast<float>(shown.pixels->width) / static_cast<float>(source_w);
            const float per_y = static_cast<float>(shown.pixels->height) / static_cast<float>(source_h);
            const auto& r = shown.region->rect;
            region_at = ui::Bounds{{static_cast<float>(r.x) * per_x, static_cast<float>(r.y) * per_y},
                                   {static_cast<float>(r.width) * per_x, static_cast<float>(r.height) * per_y}};
        }
        // Tells "refused" apart from "not needed": in both cases the list of squares is empty, but
        // a refusal also has to stop the image.
        const bool refused = checkerboard && !*checkerboard;
        std::vector<DisplayCell> squares = checkerboard && *checkerboard ? **checkerboard : std::vector<DisplayCell>{};
        return ui::canvas([image, region, region_at, view, scale, refused, squares = std::move(squares),
                           grid = std::move(grid)](const ui::Bounds& bounds, ui::Painter& painter) {
                   if (image.is_empty() || refused) return;
                   const auto& frame = *image.frame(0);
                   // Maps a rectangle in image pixels to window units: zoom and offset in device
                   // pixels, then divided by the scale. With offset 10, zoom 2 and scale 2, pixel
                   // 100 lands (10 + 200) / 2 = 105 from the canvas edge.
                   const auto place = [&](float x, float y, float w, float h) {
                       return ui::Bounds{{bounds.origin.x + (view.offset_x + x * view.zoom) / scale,
                                          bounds.origin.y + (view.offset_y + y * view.zoom) / scale},
                                         {w * view.zoom / scale, h * view.zoom / scale}};
                   };
                   // One image pixel on one device pixel is copied as it is; enlarged pixels stay sharp.
                   const int sampling = view.zoom >= 1.0f - 1.0f / 8'388'608 ? 1 : 0;
                   // Clipped because a zoomed image is larger than the canvas and would otherwise
                   // run over the status line.
                   painter.with_clip(bounds, {}, [&] {
                       // The order is the stacking: squares under the image, the region over the
                       // preview, the grid on top. Squares and grid lines are already in window
                       // units, so they are shifted by the origin but not divided by the scale.
                       for (const DisplayCell& square : squares)
                           painter.paint_quad({{bounds.origin.x + square.rect.x, bounds.origin.y + square.rect.y},
                                               {square.rect.width, square.rect.height}},
                                              kCheckerColours[square.parity]);
                       painter.paint_image(image, place(0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)), 1,
                                           sampling);
                       // Painted over the preview in the same sampling mode as enlarged pixels,
                       // whatever the zoom.
                       if (!region.is_empty() && region_at)
                           painter.paint_image(region, place(region_at->origin.x, region_at->origin.y, region_at->size.width,
                                                             region_at->size.height),
                                               1, 1);
                       for (const GridLine& line : grid)
                           painter.paint_quad({{bounds.origin.x + line.x, bounds.origin.y + line.y}, {line.width, line.height}},
                                              kGridColour);
                   });
               })
            .id_as("image-viewer-canvas")
            .grow(1)
            .overflow_hidden();
    }

    // The folder's images around the shown one, over the bottom of the image area; a press on
    // another opens it.
    ui::Element thumbnail_strip(float width) {
        ui::Element strip = ui::div()
                                .id_as("image-viewer-strip")
                                .absolute()
                                .left(0)
                                .bottom(kStatusHeight)
                                .w(ui::Length::full())
                                .h(ui::Length::px(kStripHeight))
                                .padding({0, 12, 0, 12})
                                .flex_row()
                                .items(ui::Align::center)
                                .justify(ui::Justify::center)
                                .gap(6)
                                .bg(kBackground)
                                .text_color(kText)
                                .border(ui::Edges{1, 0, 0, 0})
                                .border_color(kPanelBorder)
                                .on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); })
                                .on(ui::EventType::scroll_wheel, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
        const auto& folder = viewer_.navigation().folder;
        // Collects the render images this frame uses. Replacing the store with it at the end drops
        // those of thumbnails that have left the strip.
        std::map<const image::BgraImage*, ui::RenderImage> in_use;
        if (folder) {
            const StripWindow window = viewer_.strip().window();
            // At least 1, so an empty window does not lead to a division by zero below.
            const float n = static_cast<float>(std::max<std::uint64_t>(window.end - window.first, 1));
            // Shares the width after 24 of padding and 6 between cells. At 1000 wide, 13 entries
            // get (1000 − 24 − 72) / 13, about 69.5 each; 9 entries would get about 103 and are
            // held at 88.
            const float item_width = std::clamp((width - 24 - 6 * (n - 1)) / n, 1.0f, 88.0f);
            const std::uint64_t generation = viewer_.navigation().generation;
            // Bounded by the folder as well as by the strip's window, since paths[i] is read below
            // and the window's end may lie beyond the list.
            for (std::uint64_t i = window.first; i < window.end && i < folder->paths.size(); ++i) {
                const StripThumbnail* entry = viewer_.strip().entry(i);
                ui::Element picture = ui::div().w(ui::Length::full()).h(ui::Length::px(58)).flex_row().items(ui::Align::center)
                                          .justify(ui::Justify::center).text_color(kLabel);
                if (entry && entry->image) {
                    auto& image = in_use[entry->image.get()];
                    const auto held = strip_images_.find(entry->image.get());
                    // Reuses the render image of the last frame when the same thumbnail was shown
                    // then; a new one is made just for a newcomer.
                    image = held != strip_images_.end() ? held->second : ui::RenderImage::create({entry->image});
                    picture = std::move(picture).child(fitted_picture(image, entry->image->width, entry->image->height));
                } else {
                    // A cross stands for a thumbnail whose load finished without an image, dots
                    // for one that has not finished or has no entry yet.
                    picture = std::move(picture).child(ui::text(entry && entry->loaded ? "×" : "…"));
                }
                strip = std::move(strip).child(
                    ui::div()
                        .id_as("image-thumbnail-" + std::to_string(i))
                        .w(ui::Length::px(item_width))
                        .h(ui::Length::px(88))
                        .shrink(0)
                        .padding(ui::Edges::all(3))
                        .flex_col()
                        .gap(3)
                        .rounded(ui::Corners::all(5))
                        .border(ui::Edges::all(2))
                        .border_color(i == folder->current ? kAccent : kPanelBorder)
                        .hover_bg(kPanel)
                        .cursor(ui::CursorKind::pointing_hand)
                        .child(std::move(picture))
                        .child(ui::text(folder->paths[i].filename().string()).font_size(10).no_wrap().w(ui::Length::full()))
                        .on(ui::EventType::mouse_down, [this, i, generation](const ui::InputEvent& event, ui::EventContext& cx) {
                            const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                            if (!down || down->button != ui::MouseButton::left) return;
                            cx.stop_propagation();
                            // The index means something only for the folder list it was drawn
                            // from, so the generation goes with it.
                            viewer_.open_folder_index(i, generation);
                            cx.window().refresh();
                        }));
            }
        }
        // Done after the loop, because the loop still looks up the old store.
        strip_images_ = std::move(in_use);
        return strip;
    }

    // A thumbnail scaled to fit its box, centred, never enlarged beyond the box.
    static ui::Element fitted_picture(const ui::RenderImage& image, std::uint32_t width, std::uint32_t height) {
        // The size of the box is known only at painting, so the fit is worked out inside the
        // canvas function.
        return ui::canvas([image, width, height](const ui::Bounds& bounds, ui::Painter& painter) {
                   const float w = static_cast<float>(width), h = static_cast<float>(height);
                   // The smaller ratio makes both sides fit. A 400 by 200 picture in an 80 by 58
                   // box gets 0.2, becomes 80 by 40 and is set 9 down. The ratio is not held at 1,
                   // so a 20 by 10 picture also grows to 80 by 40.
                   float ratio = std::min(bounds.size.width / w, bounds.size.height / h);
                   // An empty box with a zero width gives 0 / 0, which is not a number; the height
                   // alone then decides.
                   if (!std::isfinite(ratio)) ratio = bounds.size.height / h;
                   const ui::Size fit{w * ratio, h * ratio};
                   painter.paint_image(image, {{bounds.origin.x + (bounds.size.width - fit.width) / 2,
                                                bounds.origin.y + (bounds.size.height - fit.height) / 2},
                                               fit},
                                       1, 2);
               })
            .w(ui::Length::full())
            .h(ui::Length::full());
    }

    // `preview_failure`: why the sampled preview could not be painted, if it could not.
    ui::Element status_line(const core::Error* preview_failure) {
        ui::Element line = ui::div()
                               .id_as("image-viewer-status")
                               .h(ui::Length::px(kStatusHeight))
                               .flex_row()
                               .items(ui::Align::center)
                               .justify(ui::Justify::space_between)
                               .padding({0, 12, 0, 12})
                               .font_size(12)
                               .text_color(kText)
                               .child(ui::text(preview_failure ? viewer_.status_text() + "  ·  " +
                                                                     settings::pick_ui_text_pair(preview_failure->message())
                                                               : viewer_.status_text())
                                          .no_wrap()
                                          .shrink(1));
        // With no image there is no file to drag, so the line ends without the handle.
        if (!viewer_.presentation().image) return line;
        // The handle the file is dragged out by, to a file manager, a mail or another program.
        return std::move(line).child(
            ui::div()
                .id_as("image-viewer-drag-file")
                .padding({2, 8, 2, 8})
                .rounded(ui::Corners::all(4))
                .bg(kPanel)
                .hover_bg(kPanelBorder)
                .cursor(ui::CursorKind::open_hand)
                .child(ui::text(std::string(settings::pick_ui_text("拖出文件", "Drag file"))).no_wrap())
                .on(ui::EventType::mouse_down, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                    const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                    if (!down || down->button != ui::MouseButton::left) return;
                    // Only notes where the press was; the root's mouse_move handler does the rest.
                    // Stopping the press keeps the root from starting a pan with it.
                    drag_file_from_ = down->position;
                    cx.stop_propagation();
                }));
    }

    // A press on the drag handle becomes a drag once the pointer moved 4 pixels with the button down.
    void maybe_drag_file(const ui::MouseMoveEvent& move, ui::Window& window) {
        // The button came up without a mouse_up reaching the view, so the pending drag is given
        // up.
        if (move.pressed_button != ui::MouseButton::left) return drag_file_from_.reset();
        // The distance is measured in a straight line in window units: 2 across and 3 down is
        // about 3.6 and still waits, 3 and 4 is 5 and starts.
        if (std::hypot(move.position.x - drag_file_from_->x, move.position.y - drag_file_from_->y) < 4) return;
        // Cleared before the drag starts, so further moves cannot start a second one.
        drag_file_from_.reset();
        const auto& image = viewer_.presentation().image;
        if (!image) return;
        // Set before the task is queued, so the action facts see a drag under way at once. It is
        // cleared when drag_file_out returns.
        dragging_ = true;
        // The path is copied into the task, which runs later, when another image may be shown.
        drag_task_ = window.spawn([this, path = image->path](ui::Window& w) {
            drag_file_out(w, path);
            dragging_ = false;
        });
    }

    // The images this window has shown, below the toolbar; a row opens its image again.
    ui::Element recent_panel(const theme::ThemePalette& palette) {
        // Put on the whole panel for presses, releases, moves and the wheel, so the image
        // underneath is not panned, zoomed or sampled through it.
        const auto stop = [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); };
        const RecentImages& recent = viewer_.recent();
        ui::Element list = ui::div().id_as("image-recent-scroll").max_h(ui::Length::px(320)).overflow_y_scroll().flex_col().gap(3);
        if (recent.entries().empty())
            list = std::move(list).child(ui::div().p(10).child(
                ui::text(std::string(settings::pick_ui_text("本窗口尚无最近图片", "No recent images in this window")))));
        for (std::size_t i = 0; i < recent.entries().size(); ++i) {
            const std::filesystem::path& path = recent.entries()[i];
            const bool selected = i == recent.selected();
            ui::Element row = ui::div()
                                  .id_as("image-recent-row-" + std::to_string(i))
                                  .w(ui::Length::full())
                                  .min_w(ui::Length::px(0))
                                  .padding({6, 8, 6, 8})
                                  .rounded(ui::Corners::all(4))
                                  .flex_col()
                                  .gap(2)
                                  .cursor(ui::CursorKind::pointing_hand)
                                  .hover_bg(ui::rgb(selected ? palette.selected : palette.hover))
                                  .child(ui::text(path.has_filename() ? path.filename().string() : path.string()).no_wrap().w(ui::Length::full()))
                                  .child(ui::text(path.parent_path().string()).font_size(10).text_color(ui::rgb(palette.text_muted)).no_wrap()
                                             .w(ui::Length::full()))
                                  .on(ui::EventType::mouse_move, [this, i](const ui::InputEvent&, ui::EventContext& cx) {
                                      // Redraws just when the viewer reports a change, as moves
                                      // within one row come in large numbers.
                                      if (viewer_.hover_recent(i)) cx.window().refresh();
                                  })
                                  .on(ui::EventType::mouse_down, [this, i](const ui::InputEvent& event, ui::EventContext& cx) {
                                      const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                                      if (!down || down->button != ui::MouseButton::left) return;
                                      cx.stop_propagation();
                                      // Rows are addressed by their place in the list at the time
                                      // of drawing; the refresh that follows rebuilds them with
                                      // current places.
                                      viewer_.open_recent(i);
                                      cx.window().refresh();
                                  });
            if (selected) row = std::move(row).bg(ui::rgb(palette.selected));
            list = std::move(list).child(std::move(row));
        }
        // Makes a small text button that applies `act` to the viewer. The reference kept in the
        // handler is to the viewer_ member, not to a local, so it lasts as long as the view.
        const auto button = [](std::string id, std::string label, std::function<void(ImageViewer&)> act, ImageViewer& viewer) {
            return ui::div().id_as(std::move(id)).child(ui::text(std::move(label))).cursor(ui::CursorKind::pointing_hand).on(
                ui::EventType::mouse_down, [act = std::move(act), &viewer](const ui::InputEvent& event, ui::EventContext& cx) {
                    const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                    if (!down || down->button != ui::MouseButton::left) return;
                    cx.stop_propagation();
                    act(viewer);
                    cx.window().refresh();
                });
        };
        return ui::div()
            .id_as("image-viewer-recent")
            .absolute()
            .top(56)
            .left(12)
            .right(12)
            .max_w(ui::Length::px(420))
            .max_h(ui::Length::px(440))
            .p(10)
            .rounded(ui::Corners::all(6))
            .bg(ui::rgb(palette.surface))
            .text_color(ui::rgb(palette.text_primary))
            .border(ui::Edges::all(1))
            .border_color(ui::rgb(palette.border))
            .flex_col()
            .gap(8)
            .font_size(12)
            .on(ui::EventType::mouse_down, stop)
            .on(ui::EventType::mouse_up, stop)
            .on(ui::EventType::mouse_move, stop)
            .on(ui::EventType::scroll_wheel, stop)
            .child(ui::div()
                       .flex_row()
                       .items(ui::Align::center)
                       .justify(ui::Justify::space_between)
                       .gap(8)
                       .child(ui::text(std::string(settings::pick_ui_text("最近（本窗口）", "Recent (this window)"))))
                       .child(button("image-recent-hide", "×", [](ImageViewer& v) { v.close_recent(); }, viewer_)
                                  .padding({0, 6, 0, 6})
                                  .text_color(ui::rgb(palette.text_muted))))
            .child(std::move(list))
            .child(ui::div()
                       .flex_row()
                       .items(ui::Align::center)
                       .justify(ui::Justify::space_between)
                       .gap(8)
                       .font_size(10)
                       .text_color(ui::rgb(palette.text_muted))
                       .child(ui::text(std::string(settings::pick_ui_text("仅此窗口会话；保留原文件", "This window only; files stay intact"))))
                       .child(button("image-recent-clear", std::string(settings::pick_ui_text("清空列表", "Clear list")),
                                     [](ImageViewer& v) { v.clear_recent(); }, viewer_)
                                  .padding({3, 6, 3, 6})
                                  .rounded(ui::Corners::all(3))
                                  .hover_bg(ui::rgb(palette.hover))));
    }

    // Asks the viewer for the rows anew at each render, so the panel follows the shown image while
    // it stays open.
    ui::Element properties_panel() {
        std::vector<ui::Element> rows;
        for (const PropertyRow& row : viewer_.property_rows())
            rows.push_back(ui::div()
                               .flex_col()
                               .gap(2)
                               .child(ui::text(settings::pick_ui_text_pair(row.label)).text_color(kLabel))
                               .child(ui::text(settings::pick_ui_text_pair(row.value)).font_size(11)));
        return floating_panel("image-viewer-properties", 320)
            .top(56)
            .right(12)
            .max_h(ui::Length::px(440))
            .overflow_y_scroll()
            .p(12)
            .gap(7)
            .children_from(std::move(rows));
    }

    // Keep this before viewer_: members are built in declaration order, and the viewer's
    // constructor argument is read from here.
    ViewerServices services_;
    ImageViewer viewer_;
    ui::Task copying_;
    // Set while the rename bar is open, null otherwise.
    std::shared_ptr<toolbar::TextField> rename_field_;
    std::optional<SvgSizeDialog> svg_dialog_;
    bool confirm_recycle_ = false;
    // The root's own focus, to which the dialogs give the keyboard back when they close.
    ui::FocusHandle focus_;
    bool focused_ = false;
    // The last position of a pan under way, in window units; empty when none is.
    std::optional<ui::Point> drag_from_;
    // Where a press that may become a file drag began; empty once it has started or been given up.
    std::optional<ui::Point> drag_file_from_;
    ui::Task drag_task_;
    bool dragging_ = false;
    CachedImage shown_image_;
    CachedImage region_image_;
    // Keyed by the address of the thumbnail's pixels and replaced as a whole by thumbnail_strip at
    // each render.
    std::map<const image::BgraImage*, ui::RenderImage> strip_images_;
};

platform::PhysicalRect centred_bounds() {
    constexpr std::int32_t kWidth = 1000, kHeight = 720;
    platform::PhysicalRect screen{0, 0, kWidth, kHeight};
    if (auto monitors = platform::window_system().monitors(); monitors && !monitors->empty()) screen = monitors->front().work_area;
    return {screen.x + (screen.width - kWidth) / 2, screen.y + (screen.height - kHeight) / 2, kWidth, kHeight};
}

}  // namespace

// Looks for a window whose root is a ViewerView and that is not closing. Where update_root gives
// no answer, the window counts as not being a viewer.
bool image_viewer_window_open(ui::App& app) {
    for (const auto handle : app.windows())
        if (app.update_root<ViewerView>(handle, [](ViewerView&, ui::Window& w) { return !w.is_closing(); }).value_or(false))
            return true;
    return false;
}

// Opens the viewer and returns when the app has ended, with an error if the app or its window
// could not be created. The order of the steps matters at both ends: loading starts before the app
// exists, and the app is destroyed before the view.
core::Result<void> open_image_viewer(const std::optional<std::filesystem::path>& path, ViewerServices services) {
    // Copied out first, because services is moved into the view on the next statement and the
    // callback below still needs this one.
    const auto keeps_process = services.keeps_process;
    // The file is read and decoded while the toolkit starts and the window maps.
    auto view = std::make_shared<ViewerView>(std::move(services));
    if (path) view->viewer().open_path(*path, true);
    BRIVANTA_TRY(auto app, ui::App::create());
    // Filled in from inside the run callback, which has no way to return a result itself.
    std::optional<core::Error> failed;
    ui::Task poll;
    app->run([&](ui::App& running) {
        ui::WindowOptions options;
        options.bounds = centred_bounds();
        options.title = window_title(view->viewer());
        // The window shares ownership of the view; the local pointer keeps it alive past the
        // window.
        auto opened = running.open_window(options, [view](ui::Window&) { return view; });
        if (!opened) {
            failed = std::move(opened).error();
            // Without a window nothing else would end the run, so it is ended here.
            running.quit();
            return;
        }
        const ui::WindowHandle handle = *opened;
        // The worker's deliveries are collected every 30 ms, and at once when it tells of one;
        // the app ends with the window.
        const auto collect = [&running, handle, weak = std::weak_ptr<ViewerView>(view), keeps_process] {
            auto live = weak.lock();
            ui::Window* window = running.window(handle);
            // The timer and a posted call can both run after the window has begun to close, so
            // each run checks before touching anything.
            if (!live || !window || window->is_closing()) {
                // An editor the viewer opened ends the process itself when it closes.
                if (!keeps_process || !keeps_process(running)) running.quit();
                return;
            }
            // A redraw is asked for just when poll reports that something changed, so an idle
            // viewer does not repaint every 30 ms.
            if (live->viewer().poll()) window->refresh();
        };
        // The notice does not touch the viewer where it is raised; it posts the collection to the
        // UI thread.
        view->viewer().set_delivery_notice([collect] { ui::post_to_ui(collect); });
        // Picks up what was delivered before the notice was in place, since the load began
        // earlier.
        collect();
        poll = ui::timer_repeat(kPollMs, collect);
    });
    // Stopped first, so that no timer call is left when the app is torn down.
    poll.cancel();
    // No notice may reach an app that is gone: the worker stops with the view, after the app.
    view->viewer().set_delivery_notice({});
    // The app is destroyed here while the view still exists, so handlers and tasks holding a bare
    // `this` do not outlive what they point to.
    app.reset();
    if (failed) return std::unexpected(std::move(*failed));
    return {};
}

}  // namespace brivanta::viewer
