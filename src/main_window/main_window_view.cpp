/*
 * Runs the main window: it draws the navigation, the current page and the status line, and turns
 * clicks, keys, dropped files and page requests from other processes into changes of the listing,
 * the pins and the overlays. Scans, decoding, deletions and pin commands run as background jobs
 * kept in jobs_. A job works on copies of what it needs and comes back to the window with a weak
 * pointer, so a result for a view that is gone is dropped. The first render starts the polling and
 * loads the first page; a finished scan replaces the listing and then asks for thumbnails.
 */
#include "main_window/main_window_view.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "core/worker_pool.hpp"
#include "image/image_file_loading.hpp"
#include "library/history_store.hpp"
#include "library/library_deletion.hpp"
#include "library/library_loader.hpp"
#include "library/library_thumbnail.hpp"
#include "mailbox/tray_request_sender.hpp"
#include "main_window/history_page.hpp"
#include "main_window/history_tools_menu.hpp"
#include "main_window/main_window_handover.hpp"
#include "main_window/pin_control_text.hpp"
#include "main_window/pins_page.hpp"
#include "main_window/help_page.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "platform/file_manager.hpp"
#include "platform/process.hpp"
#include "platform/process_stats.hpp"
#include "platform/window_system.hpp"
#include "recording/recording_file_actions.hpp"
#include "recording/recording_library_model.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "ui/file_drop_target.hpp"

namespace brivanta::main_window {
namespace {

struct NavEntry {
    MainPage page;
    const char* id;
    core::BilingualText label;
};

// Settings has no entry here, since show_page turns a request for it into history.
const NavEntry kNavigation[] = {
    {MainPage::pins, "main-page-pins", {"贴图", "Pins"}},
    {MainPage::history, "main-page-history", {"历史", "History"}},
    {MainPage::help, "main-page-help", {"帮助", "Help"}},
};

// Puts a pin's title in front of a message, so that the status line tells which pin it concerns;
// the title is the same in both languages.
core::BilingualText titled(const std::string& title, const core::BilingualText& text) {
    return {title + "：" + text.zh, title + "：" + text.en};
}

}  // namespace

// Builds only the search field. Loading, polling and file drops need a window, so they wait for
// the first render.
MainWindowView::MainWindowView(MainWindowServices services, MainPage page) : services_(std::move(services)), page_(page) {
    // The field lives exactly as long as this view, so its owner may name the view directly.
    toolbar::TextFieldOwner owner;
    // The kind of event does not matter: whatever happened in the field, its whole current text
    // becomes the listing's search.
    owner.on_event = [this](toolbar::TextFieldEvent) { listing_.set_search(search_->model().text()); };
    search_ = toolbar::TextField::create(toolbar::TextFieldModel::form({}, {"搜索标题、日期、尺寸", "Search title, date, size"}), std::move(owner));
}

// The pointer leads into thumbnails_ and is good only while that entry stays; a caller that keeps
// the picture copies it, as toggle_quick_look does.
const ui::RenderImage* MainWindowView::thumbnail(const std::string& key) const {
    const auto found = thumbnails_.find(key);
    return found == thumbnails_.end() ? nullptr : &found->second;
}

// The order of the tests decides for a key found in more than one set: a loaded picture wins over
// a failure, and a failure over a running job. A key that was never queued gives none.
PreviewStatus MainWindowView::preview_status(const std::string& key) const {
    if (thumbnails_.contains(key)) return PreviewStatus::loaded;
    if (thumbnail_failed_.contains(key)) return PreviewStatus::failed;
    if (thumbnail_pending_.contains(key)) return PreviewStatus::pending;
    return PreviewStatus::none;
}

ui::Element MainWindowView::render(ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    // Start-up happens on the first render because it needs the native window, and because
    // weak_from_this gives nothing usable in the constructor, before a shared_ptr owns the view.
    if (!started_) {
        started_ = true;
        (void)publish_main_window(window.native_window());
        // Looks for a page request four times a second. The timer is kept in the view, so it holds
        // the view weakly; a strong pointer would make the two keep each other alive.
        request_poll_ = ui::timer_repeat(250, [weak = weak_from_this(), handle = window.handle()] {
            auto view = weak.lock();
            if (!view) return;
            (void)ui::App::current().update_window(handle, [&](ui::Window& w) { view->poll_page_request(w); });
        });
        // Files can be dropped on the window whichever page is open. The focus then goes to the
        // root element, whose handler passes keys to the history page.
        drops_ = ui::accept_file_drops(window, [weak = weak_from_this()](std::vector<std::filesystem::path> paths, ui::Window& w) {
            auto view = weak.lock();
            if (!view) return;
            view->add_external_images(paths, w);
            w.focus(view->focus_);
        });
        // The first page takes the same way as a later switch, so its data is loaded and a start
        // on settings becomes history.
        show_page(page_, window);
    }
    auto nav = ui::div().flex_col().gap(4).p(12).w(ui::Length::px(kNavigationColumnWidth)).shrink(0).bg(ui::rgb(palette.control));
    for (const auto& entry : kNavigation) {
        const bool current = entry.page == page_;
        nav = std::move(nav).child(
            ui::div()
                .id_as(entry.id)
                .padding(ui::Edges::xy(10, 6))
                .rounded(ui::Corners::all(6))
                .bg(current ? ui::rgb(palette.selected) : ui::rgba(0))
                .hover_bg(ui::rgb(palette.hover))
                .cursor(ui::CursorKind::pointing_hand)
                .font_size(14)
                .child(ui::text(settings::pick_ui_text_pair(entry.label)))
                .on_click([weak = weak_from_this(), page = entry.page](const ui::MouseUpEvent&, ui::EventContext& cx) {
                    if (auto view = weak.lock()) view->show_page(page, cx.window());
                }));
    }
    // show_page has already replaced settings by history, so the last branch needs no case of its
    // own for it.
    ui::Element content = page_ == MainPage::pins     ? render_pins_page(*this, window)
                          : page_ == MainPage::help ? render_help_page(window)
                                                      : render_history_page(*this, window);
    auto root = ui::div()
                    .id_as("main-window")
                    .w(ui::Length::full())
                    .h(ui::Length::full())
                    .flex_col()
                    .bg(ui::rgb(palette.surface))
                    .text_color(ui::rgb(palette.text_primary))
                    .track_focus(focus_)
                    .on(ui::EventType::key_down,
                        [weak = weak_from_this()](const ui::InputEvent& event, ui::EventContext& cx) {
                            auto view = weak.lock();
                            const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                            if (!view || !key) return;
                            // Only the history page has keys handled here; on the pins and help
                            // pages the event is left alone.
                            if (view->page() == MainPage::history) view->on_history_key(*key, cx.window());
                        })
                    .child(ui::div().flex_row().grow(1).min_h(ui::Length::px(0)).child(std::move(nav)).child(
                        std::move(content).min_w(ui::Length::px(0))))
                    .child(ui::div()
                               .id_as("main-status")
                               .h(ui::Length::px(26))
                               .padding(ui::Edges{4, 12, 4, 12})
                               .font_size(12)
                               .text_color(ui::rgb(palette.text_muted))
                               .child(ui::text(settings::pick_ui_text_pair(status_))));
    // The menu, quick look and media popup are children of the root, not of the content, so they
    // are not confined to the page's column. Each is added only while history is the current page.
    if (page_ == MainPage::history)
        if (auto menu = render_history_menu_layer(*this, window)) root = std::move(root).child(std::move(*menu));
    if (quick_look_ && page_ == MainPage::history) root = std::move(root).child(render_quick_look(*this, window));
    if (media_popup_.popup() && page_ == MainPage::history) root = std::move(root).child(render_media_popup(*this, window));
    return root;
}

// Switches the page and loads its data. Asking for the page already shown goes through the same
// steps, so a click on the current navigation entry works as a reload.
void MainWindowView::show_page(MainPage page, ui::Window& window) {
    if (page == MainPage::settings) page = MainPage::history; // the settings page lives in its own window
    // The recovery panel, quick look, the video preview and the media popup belong to history.
    // They are closed on leaving, so that a later return starts without them.
    if (page != MainPage::history) {
        recovery_.close();
        quick_look_.reset();
        show_video_preview(nullptr, window);
        media_popup_.close();
    }
    page_ = page;
    // Takes the focus away from the search field or a player, so that keys arrive at the root's
    // handler again.
    window.focus(focus_);
    if (page_ == MainPage::history) reload_library(window);
    if (page_ == MainPage::pins) reload_pins(window);
    window.refresh();
}

void MainWindowView::poll_page_request(ui::Window& window) {
    // Taking the request also clears it, so one request brings the window forward once, even when
    // the page asked for is already open.
    if (const auto page = take_main_page_request(window.native_window())) {
        window.show();
        window.activate();
        show_page(*page, window);
    }
}

// Scans the library in the background, one scan at a time: a call while scanning_ is set returns
// at once and is not queued.
void MainWindowView::reload_library(ui::Window& window) {
    if (scanning_) return;
    scanning_ = true;
    thumbnail_failed_.clear(); // a new scan tries the failed previews again
    jobs_.push_back(window.spawn_background<library::LoadedLibrary>(
        [data_dir = services_.data_dir] { return library::load_library(data_dir, {}); },
        [weak = weak_from_this()](library::LoadedLibrary loaded, ui::Window& w) {
            auto view = weak.lock();
            if (!view) return;
            view->scanning_ = false;
            view->scan_notes_ = std::move(loaded.warnings);
            // The images added this session lead the list; they are never stored.
            auto items = view->external_images_;
            // The test runs against the growing list, so each key goes in once and the item added
            // this session wins: with a and b added and b and c scanned, the list becomes a, b, c.
            for (auto& item : loaded.items)
                if (std::ranges::none_of(items, [&](const auto& added) { return added.key == item.key; })) items.push_back(std::move(item));
            view->listing_.replace_items(std::move(items));
            // load_thumbnails walks the listing's items, so it has to come after they are
            // replaced.
            view->load_thumbnails(w);
            w.refresh();
        }));
}

// Queues the listed items whose preview is neither loaded, pending nor failed. A failed one is
// tried again after reload_library has emptied the failed set, or when its item has changed.
void MainWindowView::load_thumbnails(ui::Window& window) {
    // One job decodes the missing thumbnails and hands them over together, so the page is laid out
    // and painted once for the batch rather than once per card. An item whose facts changed since
    // its thumbnail was made (size, time, asset) is decoded again.
    std::vector<library::LibraryItem> missing;
    for (const auto& item : listing_.items()) {
        // preview_sources_ holds each item as the last pass saw it. If the item now differs, the
        // old picture or failure no longer applies and is removed, which lets the test below queue
        // it again.
        const auto source = preview_sources_.find(item.key);
        if (source != preview_sources_.end() && source->second != item) {
            thumbnails_.erase(item.key);
            thumbnail_failed_.erase(item.key);
        }
        // Recorded for skipped items too, so that the next pass compares against what was seen in
        // this one.
        preview_sources_[item.key] = item;
        // A text pin has no picture to decode and is never queued.
        const auto* pin = std::get_if<library::PinItem>(&item.kind);
        if ((pin && pin->is_text_pin) || thumbnails_.contains(item.key) || thumbnail_pending_.contains(item.key) ||
            thumbnail_failed_.contains(item.key))
            continue;
        thumbnail_pending_.insert(item.key); // asked once; F5 asks again for the failed ones
        missing.push_back(item);
    }
    if (missing.empty()) return;
    using Decoded = std::vector<std::pair<std::string, std::optional<image::BgraImage>>>;
    // The result travels in a shared_ptr, so handing the batch to the window passes a pointer
    // instead of copying the images.
    jobs_.push_back(window.spawn_background<std::shared_ptr<Decoded>>(
        [missing = std::move(missing), data_dir = services_.data_dir] {
            auto decoded = std::make_shared<Decoded>();
            // Side by side on the cores; one that cannot be decoded is marked failed, the others still come.
            const auto decode = [&](std::size_t i) -> core::Result<std::optional<image::BgraImage>> {
                // Decoding can fail, or succeed without an image. Both become an empty optional
                // inside a successful result, so neither counts as a failed task for the pool.
                auto image = library::decode_library_thumbnail(missing[i], data_dir, {});
                return image && *image ? std::optional(std::move(**image)) : std::nullopt;
            };
            // Keeps at least one thread should the reported parallelism be 0.
            const int threads = static_cast<int>(std::max(1u, platform::available_parallelism()));
            auto images = core::run_tasks_in_order<std::optional<image::BgraImage>>("brivanta-thumbnails", missing.size(),
                                                                                    threads, decode);
            // Results stand in the order of the tasks, so index i joins an image to its key. If
            // the whole run fails, each key still goes back without an image; otherwise its
            // pending mark would stay and block later attempts.
            for (std::size_t i = 0; i < missing.size(); ++i)
                decoded->emplace_back(missing[i].key, images ? std::move((*images)[i]) : std::nullopt);
            return decoded;
        },
        [weak = weak_from_this()](std::shared_ptr<Decoded> decoded, ui::Window& w) {
            auto view = weak.lock();
            if (!view) return;
            // Each key leaves the pending set here and enters exactly one of the other two, which
            // is what preview_status reads.
            for (auto& [key, image] : *decoded) {
                view->thumbnail_pending_.erase(key);
                if (image) view->thumbnails_[key] = ui::RenderImage::from_image(std::move(*image));
                else view->thumbnail_failed_.insert(key);
            }
            w.refresh();
        }));
}

void MainWindowView::set_filter(LibraryFilter filter, ui::Window& window) {
    listing_.set_filter(filter);
    window.refresh();
}

// In pick mode a click only toggles the card in the pick, whatever the modifiers. Otherwise Shift
// selects a range, Ctrl or the platform key toggles the one card, and a plain click selects it.
void MainWindowView::click_card(const std::string& key, const ui::Modifiers& modifiers, ui::Window& window, int clicks) {
    window.focus(focus_);
    tools_.close_menu();
    if (tools_.pick()) {
        tools_.toggle_pick(key, listing_);
    } else if (!modifiers.shift || !listing_.select_range(key)) {
        // Shift takes the range from a visible focus; without one the click goes on as Ctrl or plain.
        if (modifiers.control || modifiers.platform) {
            listing_.toggle(key);
        } else {
            // Selecting comes before opening, because open_focused takes its item from the
            // listing's focus and not from this key.
            listing_.select(key);
            if (clicks >= 2) open_focused(window);
        }
    }
    window.refresh();
}

// Deletes in two steps. The listing decides whether the choice may be deleted and fills in a
// generation number; the data stays in place until commit_deletions runs with that number after
// the undo time.
void MainWindowView::delete_chosen(ui::Window& window) {
    std::uint64_t generation = 0;
    switch (listing_.delete_chosen(generation)) {
    case DeleteOutcome::nothing: return;
    case DeleteOutcome::pin_on_screen:
        set_status({"贴图仍在屏幕上，请先关闭", "The pin is still on screen; close it first"});
        break;
    case DeleteOutcome::selected_pins_on_screen:
        set_status({"所选贴图仍在屏幕上，请先关闭", "The selected pins are still on screen; close them first"});
        break;
    case DeleteOutcome::deleted:
        // The item in quick look may be among the deleted ones, so the overlay is closed.
        quick_look_.reset();
        // The undo time is kept in seconds and the timer counts milliseconds, so 5 seconds would
        // be passed as 5000. The generation goes along, so that the listing can tell which
        // deletion the timer stands for.
        delete_timer_ = ui::timer_once(static_cast<int>(kDeleteUndoSeconds * 1000),
                                       [weak = weak_from_this(), handle = window.handle(), generation] {
                                           auto view = weak.lock();
                                           if (!view) return;
                                           (void)ui::App::current().update_window(
                                               handle, [&](ui::Window& w) { view->commit_deletions(generation, w); });
                                       });
        break;
    }
    window.refresh();
}

void MainWindowView::undo_delete(ui::Window& window) {
    listing_.undo_delete();
    // The commit timer is released together with the undo, since the deletion it was waiting for
    // has been taken back.
    delete_timer_ = {};
    window.refresh();
}

// Takes the deletions of this generation out of the listing and removes their data in the
// background. When there is nothing to take, neither a job nor a new scan starts.
void MainWindowView::commit_deletions(std::uint64_t generation, ui::Window& window) {
    auto taken = listing_.commit_deletions(generation);
    if (taken.empty()) return;
    using Failures = std::vector<core::Error>;
    const library::LibraryDeletionPlaces places{services_.data_dir, services_.trash_dir};
    jobs_.push_back(window.spawn_background<Failures>(
        [taken = std::move(taken), places] {
            Failures failures;
            // A failure is collected and the loop goes on, so one item that cannot be deleted does
            // not hold back the rest.
            for (const auto& item : taken) {
                if (auto deleted = library::delete_library_item_data(item, places); !deleted)
                    failures.push_back(std::move(deleted).error());
            }
            return failures;
        },
        [weak = weak_from_this()](Failures failures, ui::Window& w) {
            auto view = weak.lock();
            if (!view) return;
            if (!failures.empty()) {
                // The status line has room for one reason, so it gives the count and the first
                // message: three failures read "3 items could not be deleted:" followed by the
                // first one's text.
                const auto& first = failures.front().message();
                const auto n = std::to_string(failures.size());
                view->set_status({n + " 项删除失败：" + first.zh, n + " items could not be deleted: " + first.en});
            }
            // The items have already left the listing, so a new scan is what brings back those
            // whose data is still there.
            view->reload_library(w);
            w.refresh();
        }));
}

// Opens quick look on the focused item, or closes it when it is open. An existing thumbnail shows
// at once; for a capture the fully decoded image replaces it later, while other kinds keep the
// thumbnail.
void MainWindowView::toggle_quick_look(ui::Window& window) {
    if (quick_look_) {
        close_quick_look(window);
        return;
    }
    const auto* item = listing_.focused();
    if (!item) return;
    const auto* capture = std::get_if<library::CaptureItem>(&item->kind);
    // The key is kept rather than the item pointer, because a scan that ends while quick look is
    // open replaces the listing's items.
    quick_look_ = item->key;
    quick_look_image_ = {};
    if (const auto* small = thumbnail(item->key)) quick_look_image_ = *small;
    if (capture) {
        using Decoded = core::Result<image::BgraImage>;
        jobs_.push_back(window.spawn_background<Decoded>(
            [shot = capture->shot, data_dir = services_.data_dir] {
                return library::decode_history_shot(shot, data_dir, false, {});
            },
            [weak = weak_from_this(), key = item->key](Decoded decoded, ui::Window& w) {
                auto view = weak.lock();
                // Quick look may have been closed or opened on another item while the image was
                // decoded. Comparing the keys drops such a late result, its error message
                // included.
                if (!view || view->quick_look_ != key) return;
                // After a failed decode the thumbnail stays in place and the reason goes to the
                // status line.
                if (decoded) view->quick_look_image_ = ui::RenderImage::from_image(std::move(*decoded));
                else view->set_status(decoded.error().message());
                w.refresh();
            }));
    }
    window.refresh();
}

void MainWindowView::close_quick_look(ui::Window& window) {
    quick_look_.reset();
    quick_look_image_ = {};
    window.refresh();
}

// The tests run in the order in which the keys are owned: the recovery panel, quick look, the
// input method, the video preview, then the search field and the page. A branch that acts falls
// through to the refresh at the end, while a key nobody uses returns before it.
void MainWindowView::on_history_key(const ui::KeyDownEvent& key, ui::Window& window) {
    // The panel keeps a key only when on_recovery_key returns true; the others go on to the page.
    if (recovery_.is_open() && on_recovery_key(key, window)) return;
    const auto& k = key.key;
    // While quick look is open no key gets past this block, so the arrows cannot move the focus
    // behind it and Delete cannot act on a covered card.
    if (quick_look_) {
        if (k == "escape" || k == "space") close_quick_look(window);
        return;
    }
    if (search_->model().composing()) return; // the input method owns the keys
    // The preview's player leaves Escape to the page, which takes the keys back.
    if (key.key == "escape" && video_preview_.holds_focus(window)) {
        window.focus(focus_);
        window.refresh();
        return;
    }
    const auto& m = key.modifiers;
    const bool plain = !m.control && !m.alt && !m.shift && !m.platform;
    // A chord is Ctrl without Alt or Shift. Ctrl+Shift+F is therefore neither a chord nor plain,
    // matches no command and leaves through one of the returns below.
    const bool chord = m.control && !m.alt && !m.shift;
    const bool fresh = !key.is_repeat; // the rows that act once per press
    const bool searching = search_->focus_handle().is_focused(window);
    // Up and down move by one row: with four cards in a row, down moves the focus by 4. A row
    // width of 0 counts as 1, so that the arrows still move.
    const auto step = static_cast<std::int64_t>(std::max<std::size_t>(row_width_, 1));
    // Ctrl+F, Ctrl+O, F5 and Escape are tested ahead of the search field's branch, so they also
    // work while the user is typing there.
    if (chord && k == "f") {
        window.focus(search_->focus_handle());
    } else if (chord && k == "o") {
        if (fresh) prompt_external_images(window);
    } else if (plain && k == "f5") {
        if (fresh) reload_library(window);
    } else if (plain && k == "escape") {
        // In turn: a menu or pick mode, then the search text, then the focus back to the page (a
        // page already focused selects nothing).
        if (searching || !tools_.escape(listing_)) {
            // Reached when there was no menu or pick to leave, or at once when the search field
            // has the focus, because that skips the call to tools_.escape.
            if (!search_->model().text().empty()) {
                // The field and the listing's search are emptied together, so that the cards shown
                // match the empty field.
                search_->model().set_text({});
                listing_.set_search({});
            } else {
                window.focus(focus_);
                // Leaving the empty search field keeps the selection; only another Escape, pressed
                // on the page itself, clears it.
                if (!searching) listing_.select(std::nullopt);
            }
        }
    } else if (searching) {
        return; // the field's own keys
    } else if (chord) {
        // Select all and undo may repeat while the keys are held; copying acts once per press,
        // since each call can start a new job.
        if (k == "a") tools_.select_all(listing_);
        else if (k == "z") undo_delete(window);
        else if (k == "c" && fresh) copy_focused(window);
        else return;
    } else if (!plain) {
        return;
    } else if (k == "enter") {
        // In pick mode Enter finishes the pick instead of opening the focused item. A held Enter
        // does neither.
        if (fresh && tools_.pick()) finish_pick(window);
        else if (fresh) open_focused(window);
    } else if (k == "delete") {
        if (fresh) delete_chosen(window);
    } else if (k == "space") {
        if (fresh) toggle_quick_look(window);
    } else if (k == "left") listing_.move_focus(-1);
    else if (k == "right") listing_.move_focus(1);
    else if (k == "up") listing_.move_focus(-step);
    else if (k == "down") listing_.move_focus(step);
    else if (k == "home") listing_.move_focus(INT64_MIN);
    else if (k == "end") listing_.move_focus(INT64_MAX);
    else return;
    window.refresh();
}

// Success means only that the program was started: it runs detached, and nothing here waits for it
// or learns how it ended.
core::Result<void> MainWindowView::start_studio(std::vector<std::string> arguments) {
    // A program of its own, started from an argument vector: no shell sees the path.
    BRIVANTA_TRY(auto program, platform::sibling_program_path("lumetra-studio"));
    BRIVANTA_TRY_VOID(platform::start_detached({program, std::move(arguments), {}, -1, -1}));
    return {};
}

void MainWindowView::restore_pin_record(const std::string& pin_id, ui::Window& window) {
    say_outcome(ask_resident_to_pin({mailbox::TrayRequest::Kind::pin_record, pin_id}), {"正在恢复贴图", "Restoring the pin"},
                {"未能恢复：", "Couldn't restore: "});
    window.refresh();
}

// Sends the request by way of the runtime folder and passes start_studio along, so that the sender
// has a means of starting the program.
core::Result<void> MainWindowView::ask_resident_to_pin(mailbox::TrayRequest request) const {
    return mailbox::send_tray_request(services_.runtime_dir, request, &MainWindowView::start_studio);
}

// The done text is shown as it stands, while failed is a beginning to which the error's own
// message is added in the same language, as in "Copy failed: " and then the reason. It therefore
// has to end with its own colon.
void MainWindowView::say_outcome(const core::Result<void>& outcome, const core::BilingualText& done,
                                 const core::BilingualText& failed) {
    if (outcome) set_status(done);
    else set_status({failed.zh + outcome.error().message().zh, failed.en + outcome.error().message().en});
}

// Acts by the kind of the focused item: a stored pin is restored, a recording is played, and an
// item with an image file is pinned from that file. An item with none of these is passed over
// without a message.
void MainWindowView::open_focused(ui::Window& window) {
    const auto* item = listing_.focused();
    if (!item) return;
    core::Result<void> started;
    // This first text serves the image branch; the pin and recording branches put their own in its
    // place.
    core::BilingualText done{"已贴出", "Pinned"};
    if (const auto* pin = std::get_if<library::PinItem>(&item->kind)) {
        // A pin already on screen is not requested again; the user is pointed to the Pins page
        // instead.
        if (pin->state == library::PinItemState::on_screen) {
            set_status({"这张贴图已在屏幕上；在“贴图”页管理", "This pin is already on screen; manage it on the Pins page"});
            window.refresh();
            return;
        }
        started = ask_resident_to_pin({mailbox::TrayRequest::Kind::pin_record, pin->pin_id});
        done = {"已恢复贴图", "Pin restored"};
    } else if (const auto* recording = std::get_if<recording::RecordingItem>(&item->kind)) {
        // Played over the page, where the user asked; only a main window without the popup
        // hands it to the video viewer's own window.
        if (services_.open_video_popup) return open_media_popup(recording->path, window);
        started = start_studio({"--view-video", recording->path.string()});
        done = {"已打开录屏", "Recording opened"};
    } else if (const auto path = library::library_item_image_path(*item)) {
        started = ask_resident_to_pin({mailbox::TrayRequest::Kind::pin_file, path->string()});
    } else {
        return;
    }
    say_outcome(started, done, {"操作失败：", "Action failed: "});
    // item still points into the listing here, so nothing above may replace the listing's items.
    // Only a restored pin asks for this reload, and only when the request went through.
    if (started && std::holds_alternative<library::PinItem>(item->kind)) reload_after_pins_open(window);
    window.refresh();
}

void MainWindowView::toggle_detail(ui::Window& window) {
    detail_wanted_ = !detail_wanted_;
    window.refresh();
}

// A recording is copied as a file, at once. A capture or an added image is first decoded to
// pixels, which is done in the background. For a pin nothing happens.
void MainWindowView::copy_focused(ui::Window& window) {
    const auto* item = listing_.focused();
    if (!item) return;
    if (const auto* recording = std::get_if<recording::RecordingItem>(&item->kind)) {
        const std::filesystem::path files[] = {recording->path};
        say_outcome(clipboard::copy_files_to_clipboard(files, services_.clipboard), {"已复制文件", "File copied"},
                    {"复制失败：", "Copy failed: "});
        window.refresh();
        return;
    }
    const auto* capture = std::get_if<library::CaptureItem>(&item->kind);
    const auto* external = std::get_if<library::ExternalImageItem>(&item->kind);
    if (!capture && !external) return;
    using Copied = core::Result<void>;
    // Exactly one of shot and path is filled, and the job gets copies, because the listing may
    // have replaced the item before the job is done.
    jobs_.push_back(window.spawn_background<Copied>(
        [shot = capture ? std::optional(capture->shot) : std::nullopt, path = external ? external->path : std::filesystem::path(),
         data_dir = services_.data_dir, keeper = services_.clipboard]() -> Copied {
            // A decoding error is returned as the job's own result, so it reaches the user through
            // the same "Copy failed" message as a clipboard error.
            BRIVANTA_TRY(const auto image, shot ? library::decode_history_shot(*shot, data_dir, false, {})
                                                : image::load_image_file(path));
            return clipboard::copy_image_to_clipboard(image, keeper);
        },
        [weak = weak_from_this()](Copied copied, ui::Window& w) {
            auto view = weak.lock();
            if (!view) return;
            view->say_outcome(copied, {"已复制图片", "Image copied"}, {"复制失败：", "Copy failed: "});
            w.refresh();
        }));
}

void MainWindowView::reveal_focused(ui::Window& window) {
    const auto* item = listing_.focused();
    if (!item) return;
    std::optional<std::filesystem::path> path = library::library_item_image_path(*item);
    // A recording's file takes the place of whatever image path was found; an item left without a
    // path is passed over silently.
    if (const auto* recording = std::get_if<recording::RecordingItem>(&item->kind)) path = recording->path;
    if (!path) return;
    if (auto shown = platform::reveal_in_file_manager(*path); !shown) {
        set_status({"无法定位文件：" + shown.error().message().zh, "Cannot show the file: " + shown.error().message().en});
        window.refresh();
    }
}

void MainWindowView::open_recordings_folder(ui::Window& window) {
    const std::filesystem::path folder = recording::recordings_folder(services_.data_dir);
    // Before the first recording the folder does not exist yet; the user still expects to see
    // where recordings will go. What stands there already is checked below, not replaced.
    std::error_code ignored;
    // create_directories also makes missing parent folders and does not count an existing folder
    // as an error.
    std::filesystem::create_directories(folder, ignored);
    if (auto opened = recording::reveal_recording(folder, recording::RecordingTarget::folder, std::span(&folder, 1)); !opened) {
        set_status({"无法打开录屏目录：" + opened.error().message().zh, "Cannot open the folder: " + opened.error().message().en});
        window.refresh();
    }
}

// Reads the stored pins, the state of those running and the monitors in one job, so that the page
// replaces all three together.
void MainWindowView::reload_pins(ui::Window& window) {
    struct Loaded {
        core::Result<pin::PinWorkspaceSummary> summary;
        std::vector<PinsPageEntry> entries;
        std::vector<platform::PhysicalRect> screens;
    };
    const pin::PinControlPlaces places{services_.data_dir, services_.runtime_dir};
    jobs_.push_back(window.spawn_background<std::shared_ptr<Loaded>>(
        [places] {
            auto loaded = std::make_shared<Loaded>(Loaded{pin::open_and_load_pin_summaries(pin::pin_workspace_root(places.data_dir)), {}, {}});
            if (loaded->summary) {
                for (const auto& summary : loaded->summary->pins) {
                    // Closed pins remain in the workspace, but this page lists only the open ones.
                    if (summary.record.closed()) continue;
                    // Begins with the stored flags and counts the pin as not live. If the running
                    // pin can be read, its own flags take their place, so the page shows its
                    // present state and not the saved one.
                    PinsPageEntry entry{summary.record, false, summary.record.state.locked, summary.record.click_through};
                    if (const auto live = pin::read_live_pin(places, summary.record.id)) {
                        entry.live = true;
                        entry.locked = live->flags.locked;
                        entry.click_through = live->flags.click_through;
                    }
                    loaded->entries.push_back(std::move(entry));
                }
            }
            // When the monitors cannot be read the screens stay empty, and the pins are still
            // listed.
            if (auto monitors = platform::window_system().monitors())
                for (const auto& monitor : *monitors) loaded->screens.push_back(monitor.rect);
            return loaded;
        },
        [weak = weak_from_this()](std::shared_ptr<Loaded> loaded, ui::Window& w) {
            auto view = weak.lock();
            if (!view) return;
            if (!loaded->summary) {
                view->set_status(loaded->summary.error().message());
                // When the workspace cannot be read the page is emptied, so that old entries do
                // not stand beside the error message.
                view->pins_.replace({}, {}, std::move(loaded->screens));
            } else {
                view->pins_.replace(std::move(loaded->entries), loaded->summary->groups, std::move(loaded->screens));
            }
            w.refresh();
        }));
}

// Sends a command to one pin in the background, with at most one request under way for each pin:
// pins_.start refuses a second until finish is called. An id that is no longer listed does
// nothing.
void MainWindowView::control_pin(const std::string& pin_id, PinCommand command, ui::Window& window) {
    const auto entry = std::ranges::find_if(pins_.entries(), [&](const PinsPageEntry& e) { return e.record.id == pin_id; });
    if (entry == pins_.entries().end()) return;
    // The title is copied now, because a reload may replace the entries before the answer arrives.
    const std::string title = pin::pin_display_title(entry->record.title);
    if (!pins_.start(pin_id)) {
        set_status(titled(title, {"上一个请求还在等待", "the previous request is still pending"}));
        window.refresh();
        return;
    }
    const pin::PinControlPlaces places{services_.data_dir, services_.runtime_dir};
    using Answer = core::Result<core::BilingualText>;
    jobs_.push_back(window.spawn_background<Answer>(
        [places, pin_id, command]() -> Answer {
            const auto send = [&](pin::PinControlAction action) -> Answer {
                BRIVANTA_TRY(const auto result, pin::send_pin_control_request(places, pin_id, action));
                return pin_control_result_message(action, result);
            };
            // Locking and click-through go out as control requests, and the pin's answer decides
            // the text. Hiding, showing and closing report only success or an error, so their text
            // is fixed here.
            switch (command) {
            case PinCommand::lock: return send(pin::PinControlAction::lock);
            case PinCommand::unlock: return send(pin::PinControlAction::unlock);
            case PinCommand::click_through_on: return send(pin::PinControlAction::click_through_on);
            case PinCommand::click_through_off: return send(pin::PinControlAction::click_through_off);
            case PinCommand::hide:
            case PinCommand::show: {
                const bool hide = command == PinCommand::hide;
                BRIVANTA_TRY_VOID(pin::set_live_pin_hidden(places, pin_id, hide));
                return hide ? core::BilingualText{"已隐藏", "Hidden"} : core::BilingualText{"已显示", "Shown"};
            }
            case PinCommand::close:
                BRIVANTA_TRY_VOID(pin::close_live_pin(places, pin_id));
                return core::BilingualText{"已关闭贴图", "Pin closed"};
            }
            // Each case above returns, so this serves only a value without a case.
            return core::BilingualText{};
        },
        [weak = weak_from_this(), pin_id, title](Answer answer, ui::Window& w) {
            auto view = weak.lock();
            if (!view) return;
            // The pin is released after a failure too; otherwise start would refuse its later
            // commands.
            view->pins_.finish(pin_id);
            view->set_status(titled(title, answer ? *answer : answer.error().message()));
            // The pin's state is read again instead of being worked out from the command, so the
            // page also comes out right when the request failed.
            view->reload_pins(w);
            w.refresh();
        }));
    window.refresh();
}

}  // namespace brivanta::main_window
