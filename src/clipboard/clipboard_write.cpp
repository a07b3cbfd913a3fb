#include "clipboard/clipboard_write.hpp"

#include <optional>

#include "clipboard/background_hand_over.hpp"
#include "core/worker_pool.hpp"
#include "platform/file_manager.hpp"

namespace brivanta::clipboard {

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// X programs ask for UTF8_STRING or one of the text/plain forms; all carry the same UTF-8.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

}  // namespace

std::vector<std::string_view> image_item_types(bool with_placement) {
    std::vector<std::string_view> types{kPngType, kBmpType};
    if (with_placement) types.push_back(kPlacementType);
    return types;
}

std::vector<platform::ClipboardItem> image_items(ClipboardPayloads payloads) {
    std::vector<platform::ClipboardItem> items;
    items.push_back({std::string(kPngType), std::move(payloads.png)});
    items.push_back({std::string(kBmpType), std::move(payloads.bmp)});
    if (payloads.placement) items.push_back({std::string(kPlacementType), bytes_of(*payloads.placement)});
    return items;
}

Result<std::vector<platform::ClipboardItem>> text_items(std::string_view text,
                                                        std::optional<std::string_view> html) {
    if (text.find('\0') != std::string_view::npos || (html && html->find('\0') != std::string_view::npos))
        return core::Error::untranslated(core::ErrorKind::bad_input, "文字包含剪贴板无法表示的空字符");
    std::vector<platform::ClipboardItem> items;
    for (const char* type : kTextTypes) items.push_back({type, bytes_of(text)});
    if (html) items.push_back({std::string(kHtmlType), bytes_of(*html)});
    return items;
}

Result<void> write_clipboard_items(std::vector<platform::ClipboardItem> items, const ClipboardKeeper& keeper,
                                   std::optional<ExpectedClipboard> expected) {
    if (expected && expected->watch) {
        BRIVANTA_TRY(const auto now, expected->watch->current());
        if (now != expected->seen) {
            return core::Error::busy({"剪贴板内容已更新，未覆盖新内容；请重新复制当前帧",
                                      "Clipboard changed; copy the frame again"});
        }
    }
    if (keeper.resident) {
        BRIVANTA_TRY(const bool taken, keeper.resident->take_clipboard(items));
        if (taken) return core::ok();
    }
    return platform::start_clipboard_owner(items, keeper.owner);
}

Result<void> write_clipboard_payloads(ClipboardPayloads payloads, const ClipboardKeeper& keeper,
                                      std::optional<ExpectedClipboard> expected) {
    return write_clipboard_items(image_items(std::move(payloads)), keeper, expected);
}

Result<void> copy_capture_to_clipboard(const image::BgraImage& image, const ClipboardKeeper& keeper,
                                       const ClipboardPlacement& placement) {
    auto resident = keeper.resident ? keeper.resident->open_clipboard_channel() : ResidentClipboard::Channel{};
    if (resident.whole) {
        BRIVANTA_TRY(auto payloads, build_clipboard_image_payloads(image, placement, {}, std::nullopt));
        return write_clipboard_payloads(std::move(payloads), keeper);
    }
    // The resident, given the launch's other end, serves the copy as a background owner would.
    // Otherwise the owner is started (the spawn itself takes milliseconds in a large process) and runs
    // while the PNG is encoded: the time until a paste works is the longer of the two, not their
    // sum. Told the types at once, it takes the clipboard before the PNG is ready, so a paste in
    // the meantime lists this copy's types and waits for its data instead of reading the content
    // before. The bitmap, a plain copy of the pixels, is made beside the PNG. The action returns
    // once the owner serves the PNG (with its record); the bitmap, rarely asked for, follows off
    // the user's path, and only its readers wait for it. A failed start is the error; a failed
    // build closes the launch and the owner refuses its waiting readers and gives the clipboard up.
    std::optional<platform::ClipboardOwnerLaunch> launch;
    std::optional<ClipboardPayloads> payloads;
    std::vector<std::uint8_t> bitmap;
    const auto prepare = [&](std::size_t task) -> Result<void> {
        if (task == 0) {
            if (resident.launch) {
                launch = std::move(resident.launch);
            } else {
                BRIVANTA_TRY(auto started, platform::ClipboardOwnerLaunch::start(keeper.owner));
                launch.emplace(std::move(started));
            }
            BRIVANTA_TRY_VOID(launch->announce(image_item_types(!std::holds_alternative<std::monostate>(placement))));
        } else if (task == 1) {
            BRIVANTA_TRY(auto built, build_clipboard_png_payloads(image, placement));
            payloads.emplace(std::move(built));
        } else {
            BRIVANTA_TRY(bitmap, clipboard_bitmap_file(image));
        }
        return core::ok();
    };
    BRIVANTA_TRY_VOID(core::run_tasks_in_order<void>("brivanta-clipboard-copy", 3, 3, prepare));
    std::vector<platform::ClipboardItem> first;
    first.push_back({std::string(kPngType), std::move(payloads->png)});
    if (payloads->placement) first.push_back({std::string(kPlacementType), bytes_of(*payloads->placement)});
    BRIVANTA_TRY_VOID(launch->hand_over_part(first));
    first.clear();
    hand_over_in_background([launch = std::move(*launch), bitmap = std::move(bitmap)]() mutable -> Result<void> {
        const platform::ClipboardItem rest[] = {{std::string(kBmpType), std::move(bitmap)}};
        return launch.hand_over(rest);
    });
    return core::ok();
}

Result<void> copy_image_to_clipboard(const image::BgraImage& image, const ClipboardKeeper& keeper) {
    return copy_capture_to_clipboard(image, keeper, std::monostate{});
}

Result<void> copy_text_to_clipboard(std::string_view text, const ClipboardKeeper& keeper) {
    BRIVANTA_TRY(auto items, text_items(text));
    return write_clipboard_items(std::move(items), keeper);
}

Result<std::vector<platform::ClipboardItem>> file_items(std::span<const std::filesystem::path> paths) {
    if (paths.empty()) return core::Error::untranslated(core::ErrorKind::bad_input, "没有要复制的文件");
    std::string uri_list;
    std::string gnome = "copy";
    std::string plain;
    for (const auto& path : paths) {
        if (!path.is_absolute()) return core::Error::untranslated(core::ErrorKind::bad_input, "文件路径不是绝对路径");
        const auto uri = platform::file_uri(path);
        uri_list += uri + "\r\n";
        gnome += '\n' + uri;
        plain += (plain.empty() ? "" : "\n") + path.string();
    }
    std::vector<platform::ClipboardItem> items;
    items.push_back({"text/uri-list", bytes_of(uri_list)});
    items.push_back({"x-special/gnome-copied-files", bytes_of(gnome)});
    for (const char* type : kTextTypes) items.push_back({type, bytes_of(plain)});
    return items;
}

Result<void> copy_files_to_clipboard(std::span<const std::filesystem::path> paths, const ClipboardKeeper& keeper) {
    BRIVANTA_TRY(auto items, file_items(paths));
    return write_clipboard_items(std::move(items), keeper);
}

}  // namespace brivanta::clipboard
