/*
 * Works out what the History page's detail pane shows for the current selection. Two or more
 * selected keys give a summary; otherwise the focused item gives its properties and actions, and
 * without one a hint is returned. The results point at items in the listing instead of copying
 * them, so they must not outlive those items. Labels come in both languages, while action ids are
 * fixed strings.
 */
#include "main_window/state/history_detail.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/display_text.hpp"
#include "library/library_text.hpp"
#include "main_window/state/history_pick.hpp"

namespace brivanta::main_window {
namespace {

using library::LibraryItem;

core::BilingualText pin_state_text(library::PinItemState state) {
    switch (state) {
    case library::PinItemState::on_screen: return {"在屏幕上", "On screen"};
    case library::PinItemState::not_open: return {"有记录、窗口未打开", "Recorded, not open"};
    case library::PinItemState::closed: return {"已关闭，可恢复", "Closed, restorable"};
    }
    return {};
}

// The last component, with byte sequences that are not UTF-8 replaced, as the pane shows text.
std::string display_file_name(const std::filesystem::path& path) { return core::display_text(path.filename().native()); }

// A recording names its own file; for the other kinds the library is asked, and there may be none.
std::optional<std::filesystem::path> item_file(const LibraryItem& item) {
    if (const auto* recording = std::get_if<recording::RecordingItem>(&item.kind)) return recording->path;
    return library::library_item_image_path(item);
}

core::BilingualText same(std::string text) { return {text, text}; }

// Rows are added only for facts the item has, so their number varies. A pin shows its state and
// group in place of a file name, and its size is labelled as that of a window.
std::vector<DetailProperty> item_properties(const LibraryItem& item) {
    const auto* pin = std::get_if<library::PinItem>(&item.kind);
    std::vector<DetailProperty> rows{{{"类型", "Type"}, library::library_item_kind_label(item)}};
    if (const auto local = library::local_date_time_of(item.time))
        rows.push_back({{"时间", "Time"}, same(library::format_library_date_time(*local))});
    if (item.pixel_size)
        rows.push_back({pin ? core::BilingualText{"窗口", "Window"} : core::BilingualText{"尺寸", "Size"},
                        same(fmt::format("{} × {}", item.pixel_size->width, item.pixel_size->height))});
    if (const auto* recording = std::get_if<recording::RecordingItem>(&item.kind); recording && recording->duration) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*recording->duration).count();
        // The duration is cut to whole seconds, so 2.9 s counts as 2. A negative value becomes 0,
        // as the unsigned cast would turn it into a huge length.
        rows.push_back({{"时长", "Length"},
                        same(library::format_library_duration(static_cast<std::uint64_t>(std::max<std::int64_t>(seconds, 0))))});
    }
    if (item.size_bytes) rows.push_back({{"大小", "File size"}, same(library::format_library_size(*item.size_bytes))});
    if (pin) {
        rows.push_back({{"状态", "State"}, pin_state_text(pin->state)});
        if (!pin->group_name.empty()) rows.push_back({{"分组", "Group"}, same(pin->group_name)});
    } else if (const auto file = item_file(item)) {
        rows.push_back({{"文件", "File"}, same(display_file_name(*file))});
    }
    return rows;
}

DetailItem item_view(const LibraryItem& item) {
    DetailItem view{.item = &item, .properties = item_properties(item), .actions = {}, .on_screen_note = false,
                    .delete_label = core::BilingualText{"删除", "Delete"}};
    if (const auto* pin = std::get_if<library::PinItem>(&item.kind)) {
        if (pin->state == library::PinItemState::on_screen) {
            // A pin on the screen gets no actions and no delete label, only the note; other pins
            // can be restored or deleted.
            view.on_screen_note = true;
            view.delete_label.reset();
        } else {
            view.actions = {DetailAction::restore};
        }
    } else if (std::holds_alternative<recording::RecordingItem>(item.kind)) {
        view.actions = {DetailAction::play_here, DetailAction::open_in_system_app, DetailAction::copy_file, DetailAction::reveal};
        view.delete_label = core::BilingualText{"删除（移到回收站）", "Delete (to Recycle Bin)"};
    } else {
        // An external image has the same actions as other images, and only its delete label
        // differs, to say that the file stays.
        view.actions = {DetailAction::pin, DetailAction::copy_image, DetailAction::edit, DetailAction::view_image, DetailAction::reveal};
        if (std::holds_alternative<library::ExternalImageItem>(item.kind))
            view.delete_label = core::BilingualText{"从图库移除（不删文件）", "Remove from gallery (keeps file)"};
    }
    return view;
}

}  // namespace

DetailContent history_detail_content(const HistoryListing& listing) {
    if (listing.selection().size() >= 2) {
        DetailSummary summary;
        for (const auto& key : listing.selection()) {
            const auto* item = listing.find(key);
            // A selected key whose item is not found is left out of the count as well, so the
            // summary can speak of fewer items than were selected, even none.
            if (!item) continue;
            ++summary.count;
            if (summary.rows.size() < kDetailSummaryRows) summary.rows.push_back(item);
        }
        // Cannot wrap, since a row is added only after count has grown. With 3 rows kept out of 8
        // items found, 5 more are reported.
        summary.more = summary.count - summary.rows.size();
        const auto counts = count_selected_images_and_recordings(listing);
        summary.images = counts.images;
        summary.recordings = counts.recordings;
        return summary;
    }
    // Reached with no key or one key selected; the item shown is the focused one, not one looked
    // up from the selection.
    if (const auto* item = listing.focused()) return item_view(*item);
    return DetailHint{};
}

core::BilingualText detail_action_label(DetailAction action) {
    switch (action) {
    case DetailAction::pin: return {"贴出", "Pin"};
    case DetailAction::copy_image: return {"复制图片", "Copy image"};
    case DetailAction::edit: return {"编辑", "Edit"};
    case DetailAction::view_image: return {"查看图片", "View image"};
    case DetailAction::reveal: return {"在文件夹中显示", "Show in folder"};
    case DetailAction::play_here: return {"内置播放", "Play here"};
    case DetailAction::open_in_system_app: return {"用系统应用打开", "Open in system app"};
    case DetailAction::copy_file: return {"复制文件", "Copy file"};
    case DetailAction::restore: return {"恢复贴图", "Restore pin"};
    }
    // For a value outside the enum. With no default case, compilers can warn when a new action
    // lacks a label.
    return {};
}

// The ids do not depend on the interface language, unlike the labels.
const char* detail_action_id(DetailAction action) {
    switch (action) {
    case DetailAction::pin: return "history-pin";
    case DetailAction::copy_image: return "history-copy";
    case DetailAction::edit: return "history-edit";
    case DetailAction::view_image: return "history-view-internal";
    case DetailAction::reveal: return "history-reveal";
    case DetailAction::play_here: return "history-play";
    case DetailAction::open_in_system_app: return "history-open-system";
    case DetailAction::copy_file: return "history-copy-file";
    case DetailAction::restore: return "history-restore";
    }
    return "";
}

float history_content_width(float window_width, float navigation_width) {
    // Takes the navigation and 76 units of fixed spacing off the window: 1000 - 200 - 76 = 724. A
    // window of 400 would leave 124, so the floor of 160 applies and the width never turns
    // negative.
    return std::max(window_width - navigation_width - 64.0f - 12.0f, 160.0f);
}

// The pane fits only if the rest of the content keeps its minimum width; exactly the minimum is
// enough.
bool history_detail_fits(float content_width) { return content_width - kDetailPaneWidth >= kDetailMinimumRoom; }

}  // namespace brivanta::main_window
