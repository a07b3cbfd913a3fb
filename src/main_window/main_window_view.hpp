#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "library/external_images.hpp"
#include "library/library_item.hpp"
#include "mailbox/tray_request.hpp"
#include "main_window/main_page.hpp"
#include "main_window/main_window.hpp"
#include "main_window/state/history_detail.hpp"
#include "main_window/state/history_listing.hpp"
#include "main_window/state/history_pick.hpp"
#include "main_window/state/history_media_popup.hpp"
#include "main_window/state/history_recovery.hpp"
#include "main_window/state/history_video_preview.hpp"
#include "main_window/state/pins_page_state.hpp"
#include "toolbar/text_field.hpp"
#include "ui/app.hpp"
#include "ui/render_image.hpp"

namespace brivanta::main_window {

inline constexpr float kNavigationColumnWidth = 148;

// The main window's root view: the navigation column, the current page, the status line and the
// quick look over the History page. Each page keeps its own part; background work reports back
// on the UI thread through the window.
class MainWindowView final : public ui::View, public std::enable_shared_from_this<MainWindowView> {
public:
    MainWindowView(MainWindowServices services, MainPage page);

    ui::Element render(ui::Window& window) override;

    MainPage page() const { return page_; }
    const MainWindowServices& services() const { return services_; }
    const HistoryListing& listing() const { return listing_; }
    const HistoryTools& tools() const { return tools_; }
    const PinsPageState& pins() const { return pins_; }
    const core::BilingualText& status() const { return status_; }
    const ui::FocusHandle& focus() const { return focus_; }
    const std::vector<core::BilingualText>& scan_notes() const { return scan_notes_; }
    bool scanning() const { return scanning_; }
    const std::optional<std::string>& quick_look() const { return quick_look_; }
    // The History page's search field: what it holds narrows the listing as it is typed.
    toolbar::TextField& search_field() const { return *search_; }
    // The thumbnail of an item, once decoded.
    const ui::RenderImage* thumbnail(const std::string& key) const;
    PreviewStatus preview_status(const std::string& key) const;
    // The user wants the detail pane beside the cards (shown while the window leaves it room).
    bool detail_wanted() const { return detail_wanted_; }
    // Cards in a row of the last layout: Up and Down move by a row.
    void set_row_width(std::size_t cards) { row_width_ = cards; }
    const ui::RenderImage& quick_look_image() const { return quick_look_image_; }
    const HistoryVideoPreview& video_preview() const { return video_preview_; }
    const HistoryMediaPopup& media_popup() const { return media_popup_; }
    const RecoveryPanelState& recovery() const { return recovery_; }
    // The video in the media popup over the page (the one shown before ends); its failure goes
    // to the status line.
    void open_media_popup(const std::filesystem::path& path, ui::Window& window);
    void close_media_popup(ui::Window& window);
    // The detail pane shows `recording` (none: no recording): its player is opened once per
    // item, and dropped when another item or none is shown.
    void show_video_preview(const library::LibraryItem* recording, ui::Window& window);

    // Switches the page and refreshes what it shows.
    void show_page(MainPage page, ui::Window& window);
    void reload_library(ui::Window& window);
    void reload_pins(ui::Window& window);

    // History page actions.
    void set_filter(LibraryFilter filter, ui::Window& window);
    // A card click: in pick mode it picks for the tool; Shift takes a range, Ctrl toggles; a
    // double click opens the item.
    void click_card(const std::string& key, const ui::Modifiers& modifiers, ui::Window& window, int clicks = 1);
    // The Tools menus, pick mode and the tool runs.
    void toggle_menu(HistoryMenuPlacement placement, ui::Window& window);
    void close_menu(ui::Window& window);
    void choose_tool(HistoryToolKind kind, ui::Window& window);
    void finish_pick(ui::Window& window);
    void cancel_pick(ui::Window& window);
    // "Open video file…": one video chosen in the file dialog plays in the media popup, or in the
    // media viewer's window when the program offers no popup.
    void prompt_video_file(ui::Window& window);
    // Image files from anywhere, shown for this session: chosen in the file dialog (Ctrl+O).
    void prompt_external_images(ui::Window& window);
    void add_external_images(const std::vector<std::filesystem::path>& paths, ui::Window& window);
    // The New menu: a capture (0 region, 1 current screen) or a pin of the clipboard, asked of the
    // resident program, which owns the capture and the pins.
    void start_capture(std::uint32_t action, ui::Window& window);
    void pin_clipboard(ui::Window& window);
    void open_qr_generator(ui::Window& window);
    // Where a Tools button was last laid out, so its menu hangs beside it.
    void set_menu_anchor(HistoryMenuPlacement placement, const ui::Bounds& bounds);
    std::optional<ui::Bounds> menu_anchor(HistoryMenuPlacement placement) const;
    void delete_chosen(ui::Window& window);
    void undo_delete(ui::Window& window);
    void toggle_quick_look(ui::Window& window);
    void close_quick_look(ui::Window& window);
    void on_history_key(const ui::KeyDownEvent& key, ui::Window& window);
    // The focused item: pinned (a pin restored), copied, shown in the file manager.
    // A recording opens in the media viewer.
    void open_focused(ui::Window& window);
    // An image goes to the clipboard as a picture, a recording as its file.
    void copy_focused(ui::Window& window);
    void reveal_focused(ui::Window& window);
    // The recordings folder in the file manager; a failure goes to the status line.
    void open_recordings_folder(ui::Window& window);
    // An image file opened as an editable pin, or in the image viewer.
    void edit_focused(ui::Window& window);
    void view_focused_image(ui::Window& window);
    void open_focused_in_system_app(ui::Window& window);
    void run_detail_action(DetailAction action, ui::Window& window);
    void toggle_detail(ui::Window& window);

    // The unfinished-recordings panel over the History page: it scans the staging folders of the
    // recordings folder, verifies a registered MP4 and saves a verified copy under a new name.
    void open_recovery_panel(ui::Window& window);
    void start_recovery_scan(ui::Window& window);
    void verify_recovered_file(const std::filesystem::path& session_folder, recording::RecoveryFileKind kind, ui::Window& window);
    void save_recovered_file(const std::filesystem::path& session_folder, recording::RecoveryFileKind kind, ui::Window& window);
    void cancel_recovery_work(ui::Window& window);
    void close_recovery_panel(ui::Window& window);
    void toggle_recovery_budget(ui::Window& window);

    // Pins page: one command through the pin control protocol.
    void control_pin(const std::string& pin_id, PinCommand command, ui::Window& window);
    // A recorded pin that is not on screen, opened again by the resident.
    void restore_pin_record(const std::string& pin_id, ui::Window& window);

    // Takes a page another start asked for.
    void poll_page_request(ui::Window& window);

private:
    void set_status(core::BilingualText text) { status_ = std::move(text); }
    void load_thumbnails(ui::Window& window);
    void commit_deletions(std::uint64_t generation, ui::Window& window);
    void run_tool(HistoryToolKind kind, ui::Window& window);
    void apply_external_images(std::vector<library::ExternalImageResult> results, std::size_t skipped, bool over_limit,
                               ui::Window& window);
    // A restored pin takes a moment to claim its record: the page looks again two seconds later.
    void reload_after_pins_open(ui::Window& window);
    void run_pin_tool(const std::vector<const library::LibraryItem*>& picked, ui::Window& window);
    // A failed run: "cannot open" with the tool's title and the error.
    void say_tool_failed(HistoryToolKind kind, const core::Error& error);
    // Starts `lumetra-studio` with `arguments`, detached.
    static core::Result<void> start_studio(std::vector<std::string> arguments);
    // A pin opened by the resident, which owns the pins (a start of its own when none runs).
    core::Result<void> ask_resident_to_pin(mailbox::TrayRequest request) const;
    // The status line: `done`, or `failed` followed by the error.
    void start_studio_on_focused_image(const char* option, const core::BilingualText& failed, ui::Window& window);
    void say_outcome(const core::Result<void>& outcome, const core::BilingualText& done, const core::BilingualText& failed);
    // The panel's keys: Escape closes it and F5 scans again; true when the key was one of them.
    bool on_recovery_key(const ui::KeyDownEvent& key, ui::Window& window);
    RecoverySource recovery_source() const;
    void finish_recovery_scan(const RecoveryCancelFlag& flag, RecoveryScanResult result, ui::Window& window);
    void answer_recovery_save(const RecoveryJobHandle& job, platform::FileDialogAnswer answer, ui::Window& window);
    void finish_recovery_job(const RecoveryJobHandle& job, RecoveryOutcome outcome, ui::Window& window);

    MainWindowServices services_;
    MainPage page_;
    HistoryListing listing_;
    std::shared_ptr<toolbar::TextField> search_;
    HistoryTools tools_;
    PinsPageState pins_;
    core::BilingualText status_;
    std::vector<core::BilingualText> scan_notes_;
    bool scanning_ = false;
    bool started_ = false; // the first render publishes the window and loads its page
    std::map<std::string, ui::RenderImage> thumbnails_;
    std::set<std::string> thumbnail_pending_;
    std::map<std::string, library::LibraryItem> preview_sources_; // the facts each thumbnail was made from
    std::set<std::string> thumbnail_failed_;
    bool detail_wanted_ = true;
    std::size_t row_width_ = 0;
    std::optional<std::string> quick_look_;
    ui::RenderImage quick_look_image_;
    HistoryVideoPreview video_preview_;
    HistoryMediaPopup media_popup_;
    RecoveryPanelState recovery_;
    ui::Task recovery_task_; // the one scan or job of the panel
    ui::FocusHandle focus_;
    std::vector<ui::Task> jobs_;
    ui::Task delete_timer_;
    ui::Task pins_rescan_;
    ui::Task capture_request_;
    std::vector<library::LibraryItem> external_images_;
    std::map<HistoryMenuPlacement, ui::Bounds> menu_anchors_;
    ui::Task request_poll_;
    // Files dropped onto the window from another program join the History page.
    ui::Subscription drops_;
};

}  // namespace brivanta::main_window
