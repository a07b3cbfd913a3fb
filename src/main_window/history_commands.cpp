/*
 * Carries out what the user picks in the menus, the detail pane and the file dialogs of the
 * History page. A tool choice goes through `tools_`, which says whether to run now; `run_tool`
 * then turns the picked items of `listing_` into image paths and hands them to `start_studio` or
 * to the resident. Work that finishes later (dialogs, timers, background loading) holds a weak
 * reference to the view and the window's handle, and re-enters through `update_window` or the
 * job's callback. Outcomes are mostly told through the status text, followed by a refresh so that
 * it is drawn. The video preview and the popup are opened and closed here too, and both give the
 * keyboard focus back to the page.
 */
#include "main_window/main_window_view.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "mailbox/resident_window.hpp"
#include "main_window/history_page.hpp"
#include "main_window/qr_generator_window.hpp"
#include "platform/file_manager.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_lookup.hpp"
#include "platform/window_system.hpp"
#include "settings/ui_language.hpp"
#include "ui/file_dialog.hpp"

// The History page's commands beyond the list itself: the detail pane's actions, the Tools and
// New menus, pick mode's tool runs and the image files added for the session.
namespace brivanta::main_window {
namespace {

// Shared by the capture and the clipboard pin, which both need the resident's window to post to.
core::BilingualText resident_not_running_text() {
    return {"Lumetra 托盘没有运行，无法截图或贴图；请先启动它", "The Lumetra tray isn't running; start it to capture or pin"};
}

// Each message looks the resident's window up again: the resident may have gone or restarted.
bool post_to_resident(std::uint32_t message, std::uint64_t wparam) {
    // The lookup has two layers: the outer one is an error, the inner one is empty when no such
    // window exists. Both count as not running, so the double dereference below is reached only
    // with a real window.
    const auto resident = platform::find_window_by_class(mailbox::kResidentWindowClass);
    if (!resident || !*resident) return false;
    // True means the message was posted, not that the resident has acted on it; callers word their
    // status as a request for that reason.
    return platform::window_system().post_window_message(**resident, message, wparam, 0).has_value();
}

}  // namespace

void MainWindowView::toggle_menu(HistoryMenuPlacement placement, ui::Window& window) {
    tools_.toggle_menu(placement);
    window.refresh();
}

void MainWindowView::close_menu(ui::Window& window) {
    tools_.close_menu();
    window.refresh();
}

// The tool runs at once only when `choose` returns true. The refresh is needed either way, since
// the choice may have changed `tools_` and `run_tool` leaves most of its redraws to its caller.
void MainWindowView::choose_tool(HistoryToolKind kind, ui::Window& window) {
    if (tools_.choose(kind, listing_)) run_tool(kind, window);
    window.refresh();
}

// `finish` gives the tool to run, or nothing, in which case only the redraw happens.
void MainWindowView::finish_pick(ui::Window& window) {
    if (const auto kind = tools_.finish(listing_)) run_tool(*kind, window);
    window.refresh();
}

void MainWindowView::cancel_pick(ui::Window& window) {
    tools_.cancel(listing_);
    window.refresh();
}

// Pins are opened by the resident, not by this view, and no reply comes back here; the library is
// therefore read again two seconds after the request. The timer is kept in a member so that it
// outlives this call.
void MainWindowView::reload_after_pins_open(ui::Window& window) {
    pins_rescan_ = ui::timer_once(2000, [weak = weak_from_this(), handle = window.handle()] {
        // The view may be destroyed within the two seconds; the rescan is then dropped.
        if (auto view = weak.lock())
            (void)ui::App::current().update_window(handle, [&](ui::Window& w) { view->reload_library(w); });
    });
}

// Returns as soon as the dialog is asked for. The menu is closed and redrawn first, so it doesn't
// stay open behind the dialog.
void MainWindowView::prompt_video_file(ui::Window& window) {
    tools_.close_menu();
    window.refresh();
    ui::ask_file_dialog(window.app(), {platform::FileDialogKind::open_file, settings::pick_ui_text_pair({"选择视频", "Choose a video"})},
                        [weak = weak_from_this(), handle = window.handle()](platform::FileDialogAnswer answer) {
                            auto view = weak.lock();
                            // An error and an answer without a path both end here without a
                            // message.
                            if (!view || !answer || !*answer) return;
                            (void)ui::App::current().update_window(handle, [&](ui::Window& w) {
                                // With a popup service the video plays over this page; without
                                // one, `start_studio` is asked to show it.
                                if (view->services().open_video_popup) return view->open_media_popup(**answer, w);
                                if (auto started = start_studio({"--view-video", (*answer)->string()}); !started) {
                                    // The success text is empty because a started player is
                                    // visible by itself; only a failed start is put into words.
                                    view->say_outcome(started, {}, {"无法打开：", "Cannot open: "});
                                    w.refresh();
                                }
                            });
                        });
}

// Unlike the video prompt, this one reports a failed dialog. A dialog left without a choice gives
// an empty list, which `add_external_images` ignores.
void MainWindowView::prompt_external_images(ui::Window& window) {
    tools_.close_menu();
    window.refresh();
    ui::ask_files_dialog(window.app(), {platform::FileDialogKind::open_files, settings::pick_ui_text_pair({"加入图库", "Add to gallery"})},
                         [weak = weak_from_this(), handle = window.handle()](platform::FilesDialogAnswer answer) {
                             auto view = weak.lock();
                             if (!view) return;
                             (void)ui::App::current().update_window(handle, [&](ui::Window& w) {
                                 if (!answer) {
                                     view->say_outcome(core::Result<void>(std::unexpected(answer.error())), {},
                                                       {"无法选择文件：", "Cannot choose files: "});
                                     w.refresh();
                                 } else {
                                     view->add_external_images(*answer, w);
                                 }
                             });
                         });
}

// Sorts the paths first, then loads the accepted ones in the background; `apply_external_images`
// finishes the work on the window's side. Files left out and an exceeded limit are carried along,
// so one summary can cover the whole batch.
void MainWindowView::add_external_images(const std::vector<std::filesystem::path>& paths, ui::Window& window) {
    if (paths.empty()) return;
    auto chosen = library::pick_external_images(paths);
    if (chosen.taken.empty()) {
        // A single video that can't join the gallery is played instead of being turned down. With
        // two or more paths and no image among them, the message below is shown even if some are
        // videos.
        if (paths.size() == 1 && library::is_video_path(paths.front()) && std::filesystem::is_regular_file(paths.front())) {
            if (auto started = start_studio({"--view-video", paths.front().string()}); !started)
                say_outcome(started, {}, {"无法打开：", "Cannot open: "});
        } else {
            set_status({"没有可加入图库的图片；支持 PNG、JPEG、WebP、GIF、BMP、TIFF、HEIC 等",
                        "No images to add; PNG, JPEG, WebP, GIF, BMP, TIFF, HEIC and more are supported"});
        }
        window.refresh();
        return;
    }
    // The page is switched before the status is set, so the progress text belongs to the page on
    // which the images will appear.
    if (page_ != MainPage::history) show_page(MainPage::history, window);
    const auto n = chosen.taken.size();
    set_status({fmt::format("正在读取 {} 张图片…", n), fmt::format("Reading {} images…", n)});
    using Results = std::vector<library::ExternalImageResult>;
    // The job handle is kept in `jobs_` while decoding runs off the window's thread. The shared
    // pointer lets the result vector pass from the worker to the callback without copying its
    // images.
    jobs_.push_back(window.spawn_background<std::shared_ptr<Results>>(
        [taken = chosen.taken] { return std::make_shared<Results>(library::load_external_images(taken)); },
        [weak = weak_from_this(), skipped = chosen.skipped, over = chosen.over_limit](std::shared_ptr<Results> results, ui::Window& w) {
            // The vector is moved out of the shared pointer, so the results can be used once only.
            if (auto view = weak.lock()) view->apply_external_images(std::move(*results), skipped, over, w);
        }));
    window.refresh();
}

// Merges loaded images into the session's own list, the thumbnail maps and the listing, then
// selects or picks them. Each result is either a failure, kept for the summary, or an added item
// with its thumbnail.
void MainWindowView::apply_external_images(std::vector<library::ExternalImageResult> results, std::size_t skipped,
                                           bool over_limit, ui::Window& window) {
    std::vector<library::LibraryItem> added;
    std::vector<library::ExternalImageFailed> failed;
    for (auto& result : results) {
        if (auto* failure = std::get_if<library::ExternalImageFailed>(&result)) {
            failed.push_back(std::move(*failure));
            continue;
        }
        auto& done = std::get<library::ExternalImageAdded>(result);
        // The key is copied because `done.item` is moved away at the end of this pass while the
        // key is still used for the maps.
        const auto key = done.item.key;
        // An image added again replaces its earlier entry, both from former batches and within
        // this one. Results with keys a, b, a leave `added` as b, a.
        std::erase_if(external_images_, [&](const auto& item) { return item.key == key; });
        std::erase_if(added, [&](const auto& item) { return item.key == key; });
        // A failure remembered for this key no longer holds, as a fresh thumbnail is stored next.
        thumbnail_failed_.erase(key);
        thumbnails_[key] = ui::RenderImage::from_image(std::move(done.thumbnail));
        // This copy has to come before the move into `added`, or the preview source would be an
        // emptied item.
        preview_sources_[key] = done.item;
        added.push_back(std::move(done.item));
    }
    if (!added.empty()) {
        // New images go in front of those added earlier, keeping their own order.
        external_images_.insert(external_images_.begin(), added.begin(), added.end());
        // The listing is rebuilt with the new items first and each key once. Added a, b over a
        // listing of x, a, y gives a, b, x, y.
        auto items = added;
        for (const auto& item : listing_.items())
            if (std::ranges::none_of(added, [&](const auto& a) { return a.key == item.key; })) items.push_back(item);
        listing_.replace_items(std::move(items));
        // The new images must show: every kind, no search, the list at its top.
        listing_.set_filter(LibraryFilter::all);
        // The search text lives in two places, the field's model and the listing; clearing just
        // one would leave the field and the shown items at odds.
        search_->model().set_text({});
        listing_.set_search({});
        window.set_scroll_offset(kHistoryListId, 0);
        if (tools_.pick()) {
            // `toggle_pick` would take an already picked image out again, so only images not yet
            // in the selection are toggled.
            for (const auto& item : added)
                if (std::ranges::find(listing_.selection(), item.key) == listing_.selection().end()) tools_.toggle_pick(item.key, listing_);
        } else {
            std::vector<std::string> keys;
            for (const auto& item : added) keys.push_back(item.key);
            // Outside pick mode the new images replace the former selection. `added` is known to
            // be non-empty here, which `front` relies on.
            listing_.set_selection(std::move(keys), added.front().key);
        }
    }
    // Reached even when no image could be loaded, so failures are always summed up.
    set_status(library::external_images_summary(added.size(), failed, skipped, over_limit));
    window.refresh();
}

void MainWindowView::start_capture(std::uint32_t action, ui::Window& window) {
    tools_.close_menu();
    // `value_or` folds a failed lookup into "no window". The check comes before hiding, so the
    // window stays up when there is nobody to take the capture.
    if (!platform::find_window_by_class(mailbox::kResidentWindowClass).value_or(std::nullopt)) {
        set_status(resident_not_running_text());
        window.refresh();
        return;
    }
    // Out of the capture's way first; the request follows once the window has gone.
    (void)platform::set_window_shown(window.native_window(), false);
    // The 300 ms give the window time to leave the screen before the resident is asked to capture.
    capture_request_ = ui::timer_once(300, [weak = weak_from_this(), handle = window.handle(), action] {
        auto view = weak.lock();
        // The order of the two tests matters: if the view is gone, no request is posted at all.
        // `post_to_resident` looks the window up afresh, as the resident can exit during the
        // delay.
        if (!view || post_to_resident(mailbox::kCaptureRequest, action)) return;
        (void)ui::App::current().update_window(handle, [&](ui::Window& w) {
            view->set_status(resident_not_running_text());
            w.refresh();
        });
    });
    window.refresh();
}

// Only a posted request leads to a rescan; otherwise no new pin is to be expected.
void MainWindowView::pin_clipboard(ui::Window& window) {
    tools_.close_menu();
    if (post_to_resident(mailbox::kPinRequest, mailbox::kPinClipboard)) {
        set_status({"已请求贴出剪贴板内容", "Pinning the clipboard"});
        reload_after_pins_open(window);
    } else {
        set_status(resident_not_running_text());
    }
    window.refresh();
}

void MainWindowView::open_qr_generator(ui::Window& window) {
    tools_.close_menu();
    if (auto opened = open_qr_generator_window(window.app(), services_.clipboard, services_.open_image_tools); !opened)
        say_outcome(core::Result<void>(opened.error()), {}, {"无法打开：", "Cannot open: "});
    window.refresh();
}

void MainWindowView::set_menu_anchor(HistoryMenuPlacement placement, const ui::Bounds& bounds) { menu_anchors_[placement] = bounds; }

// Empty until `set_menu_anchor` has stored bounds for this placement.
std::optional<ui::Bounds> MainWindowView::menu_anchor(HistoryMenuPlacement placement) const {
    const auto found = menu_anchors_.find(placement);
    return found == menu_anchors_.end() ? std::nullopt : std::optional(found->second);
}

void MainWindowView::say_tool_failed(HistoryToolKind kind, const core::Error& error) {
    const auto& title = history_tool(kind).title;
    set_status({"无法打开“" + title.zh + "”：" + error.message().zh, "Cannot open " + title.en + ": " + error.message().en});
}

// Handles the special routes first (pins, recordings, editing), then builds an argument list for
// `start_studio` from the remaining tools. Item pointers come from the listing and are used only
// during this call.
void MainWindowView::run_tool(HistoryToolKind kind, ui::Window& window) {
    const auto picked = listing_.picked();
    if (picked.empty()) return;
    if (kind == HistoryToolKind::pin) return run_pin_tool(picked, window);
    if (kind == HistoryToolKind::view || kind == HistoryToolKind::gif) {
        // Only the first picked item decides whether this is about a recording, and only that one
        // is played.
        if (const auto* take = std::get_if<recording::RecordingItem>(&picked.front()->kind)) {
            if (auto started = start_studio({"--view-video", take->path.string()}); !started) return say_tool_failed(kind, started.error());
            // The export itself happens in the player, so the user is told the next step.
            if (kind == HistoryToolKind::gif) set_status({"在播放器里选好片段，点 GIF 导出", "Pick a range in the player, then export GIF"});
            return;
        }
    }
    // Viewing needs one image, so only the first item's path is resolved; the others can't cause
    // an error then. `first(1)` needs a non-empty list, which the check at the top ensures.
    auto sources = library_items_image_paths(kind == HistoryToolKind::view ? std::span(picked).first(1) : std::span(picked),
                                             services_.data_dir);
    if (!sources) return say_tool_failed(kind, sources.error());
    if (sources->empty()) return;
    // Editing goes to the resident as a pin request, and takes just the first path.
    if (kind == HistoryToolKind::edit) {
        if (auto sent = ask_resident_to_pin({mailbox::TrayRequest::Kind::pin_edit_file, sources->front().string()}); !sent)
            say_tool_failed(kind, sent.error());
        return;
    }
    std::vector<std::string> arguments;
    // Pin and edit have already returned. A GIF request reaches the default case when the first
    // picked item is not a recording.
    switch (kind) {
    case HistoryToolKind::view: arguments = {"--view-image"}; break;
    case HistoryToolKind::compare:
    case HistoryToolKind::collage:
    case HistoryToolKind::pdf:
    case HistoryToolKind::batch:
    case HistoryToolKind::split:
    case HistoryToolKind::measure:
    case HistoryToolKind::barcode: arguments = {"--open-tool", history_tool(kind).id_suffix}; break;
    default:
        set_status({"此功能尚未构建", "This feature is not built yet"});
        return;
    }
    // A tool limited to one item gets one path even if more are selected: three images give the
    // option, the tool's suffix and the first path.
    const bool one = history_tool_pick_limit(kind) == 1;
    for (const auto& source : *sources) {
        arguments.push_back(source.string());
        if (one) break;
    }
    if (auto started = start_studio(std::move(arguments)); !started) say_tool_failed(kind, started.error());
}

// Asks the resident for one pin per item. A stored pin is named by its id, so that record is
// reopened; other items are sent as image files.
void MainWindowView::run_pin_tool(const std::vector<const library::LibraryItem*>& picked, ui::Window& window) {
    std::size_t sent = 0;
    bool records = false;
    for (const auto* item : picked) {
        mailbox::TrayRequest request;
        if (const auto* pin = std::get_if<library::PinItem>(&item->kind)) {
            // A pin already on screen is neither requested nor counted: of three pins with one on
            // screen, two are sent.
            if (pin->state == library::PinItemState::on_screen) continue;
            request = {mailbox::TrayRequest::Kind::pin_record, pin->pin_id};
        } else if (const auto path = library::library_item_image_path(*item)) {
            request = {mailbox::TrayRequest::Kind::pin_file, path->string()};
        } else {
            continue;
        }
        // The first failed request ends the loop with its error; requests sent before it are not
        // taken back.
        if (auto asked = ask_resident_to_pin(std::move(request)); !asked) return say_tool_failed(HistoryToolKind::pin, asked.error());
        ++sent;
        // Remembers whether a stored pin was among the requests, since just those lead to the
        // later rescan.
        records = records || std::holds_alternative<library::PinItem>(item->kind);
    }
    if (sent == 0) set_status({"所选贴图已在屏幕上", "The selected pins are already on screen"});
    else set_status({fmt::format("已贴出 {} 张", sent), fmt::format("Pinned {}", sent)});
    if (records) reload_after_pins_open(window);
}

// Does nothing when no item is focused or the item has no image path. `failed` is the text put
// before the error.
void MainWindowView::start_studio_on_focused_image(const char* option, const core::BilingualText& failed, ui::Window& window) {
    const auto* item = listing_.focused();
    const auto path = item ? library::library_item_image_path(*item) : std::nullopt;
    if (!path) return;
    // The opened window reports its own failures; only a start that fails is said here.
    if (auto started = start_studio({option, path->string()}); !started) {
        say_outcome(started, {}, failed);
        window.refresh();
    }
}

void MainWindowView::edit_focused(ui::Window& window) {
    // An item removed since it was focused, or one without an image file, is not edited.
    const auto* item = listing_.focused();
    const auto path = item ? library::library_item_image_path(*item) : std::nullopt;
    if (!path) return;
    // Editing is done by the resident, so the path is sent there and not to `start_studio`.
    if (auto sent = ask_resident_to_pin({mailbox::TrayRequest::Kind::pin_edit_file, path->string()}); !sent) {
        say_outcome(sent, {}, {"无法打开编辑：", "Cannot open editor: "});
        window.refresh();
    }
}

void MainWindowView::view_focused_image(ui::Window& window) {
    start_studio_on_focused_image("--view-image", {"无法打开图片：", "Cannot open the image: "}, window);
}

// Applies to recordings only. Success is reported as well as failure, because the other
// application may take a while to appear.
void MainWindowView::open_focused_in_system_app(ui::Window& window) {
    const auto* item = listing_.focused();
    const auto* recording = item ? std::get_if<recording::RecordingItem>(&item->kind) : nullptr;
    if (!recording) return;
    say_outcome(platform::shell_open_path(recording->path), {"已用系统应用打开", "Opened in the system app"},
                {"无法打开：", "Cannot open: "});
    window.refresh();
}

// Several actions share one command, as `open_focused` and `copy_focused` work for more than one
// kind of item. There is no default case: a new `DetailAction` needs a line here, or its button
// does nothing.
void MainWindowView::run_detail_action(DetailAction action, ui::Window& window) {
    switch (action) {
    case DetailAction::pin:
    case DetailAction::play_here:
    case DetailAction::restore: return open_focused(window);
    case DetailAction::copy_image:
    case DetailAction::copy_file: return copy_focused(window);
    case DetailAction::edit: return edit_focused(window);
    case DetailAction::view_image: return view_focused_image(window);
    case DetailAction::reveal: return reveal_focused(window);
    case DetailAction::open_in_system_app: return open_focused_in_system_app(window);
    }
}

// The popup gets a callback for closing itself. It holds the view weakly, since the view owns the
// popup and a strong reference would keep both alive.
void MainWindowView::open_media_popup(const std::filesystem::path& path, ui::Window& window) {
    auto opened = services_.open_video_popup(path, window, [weak = weak_from_this()](ui::Window& w) {
        if (auto view = weak.lock()) view->close_media_popup(w);
    });
    if (!opened) {
        say_outcome(core::Result<void>(std::unexpected(opened.error())), {}, {"无法打开：", "Cannot open: "});
        return window.refresh();
    }
    // `show` has to come before `focus`, because `popup()` hands back what `show` has stored.
    media_popup_.show(std::move(*opened));
    media_popup_.popup()->focus(window);
    window.refresh();
}

void MainWindowView::close_media_popup(ui::Window& window) {
    // A second close is ignored, so it can't pull the focus away from wherever it has gone since.
    if (!media_popup_.popup()) return;
    media_popup_.close();
    window.focus(focus_);
    window.refresh();
}

// Brings the preview in line with the given recording, or empties it for null. Rendering calls
// this on each pass, so it must be cheap and change nothing when the right video is already there.
void MainWindowView::show_video_preview(const library::LibraryItem* recording, ui::Window& window) {
    const auto* take = recording ? std::get_if<recording::RecordingItem>(&recording->kind) : nullptr;
    // The same recording keeps its player; otherwise each redraw would open it again and playback
    // would restart.
    if (take && services_.open_video_player && video_preview_.key() == recording->key) return;
    // Nothing is wanted and nothing is shown, so there is nothing to clear.
    if (!take && !video_preview_.key()) return;
    // A player that goes with the keyboard focus gives the keys back to the page.
    if (video_preview_.holds_focus(window)) window.focus(focus_);
    // The old player goes before the new one is opened. The focus test above must precede this, as
    // a cleared preview can no longer tell whether it had the focus.
    video_preview_.clear();
    if (!take || !services_.open_video_player) return;
    if (auto opened = services_.open_video_player(take->path, window)) {
        video_preview_.show(recording->key, std::move(*opened));
    } else {
        // The error is kept with the recording's key, so the pane can show the reason in place of
        // the player.
        video_preview_.fail(recording->key, opened.error().message());
    }
}

}  // namespace brivanta::main_window
