#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "clipboard/payloads.hpp"
#include "platform/clipboard_owner.hpp"
#include "platform/clipboard_sequence.hpp"

namespace brivanta::clipboard {

// The MIME types of the selection.
inline constexpr std::string_view kPngType = "image/png";
inline constexpr std::string_view kBmpType = "image/bmp";
inline constexpr std::string_view kPlacementType = "application/x-brivanta-pin-placement";
// The older binary screen-position record (read only; nothing here writes it).
inline constexpr std::string_view kScreenPositionType = "application/x-brivanta-screen-position-v1";
inline constexpr std::string_view kHtmlType = "text/html";

// The resident program, when one runs, keeps copied content for the copying process, which may
// end right after the copy. Answers true when it took the content; false (or no resident) sends
// the content to a background owner instead.
class ResidentClipboard {
public:
    // How the resident takes an image copy still being made: over `launch`, as a background owner
    // would (it holds the clipboard from the announcement on); with `whole`, as the finished items
    // through `take_clipboard`; with neither, not at all (a background owner keeps the copy).
    struct Channel {
        std::optional<platform::ClipboardOwnerLaunch> launch;
        bool whole = false;
    };

    virtual ~ResidentClipboard() = default;
    virtual Result<bool> take_clipboard(std::span<const platform::ClipboardItem> items) = 0;
    virtual Channel open_clipboard_channel() { return {.launch = std::nullopt, .whole = true}; }
};

// Who keeps a copy's content once the copying process is gone.
struct ClipboardKeeper {
    ResidentClipboard* resident = nullptr;
    platform::ClipboardOwnerProgram owner;
};

// A copy prepared while the clipboard may change: written only when the watch has seen no change
// since `seen` was read from it.
struct ExpectedClipboard {
    platform::ClipboardSequence* watch = nullptr;
    std::uint64_t seen = 0;
};

// The selection's items for a set of image payloads, in offering order: PNG, bitmap, record.
std::vector<platform::ClipboardItem> image_items(ClipboardPayloads payloads);
// Their MIME types in the same order, for a copy with or without a placement record.
std::vector<std::string_view> image_item_types(bool with_placement);

// The items of a text copy: UTF-8 text under the usual text targets, and `html` when given.
// Text with a NUL character is refused, since the other side reads text up to it.
Result<std::vector<platform::ClipboardItem>> text_items(std::string_view text,
                                                        std::optional<std::string_view> html = {});

// Puts `items` on the clipboard through the resident or a background owner; with an expectation,
// a clipboard that changed since is left as it is.
Result<void> write_clipboard_items(std::vector<platform::ClipboardItem> items, const ClipboardKeeper& keeper,
                                   std::optional<ExpectedClipboard> expected = {});

Result<void> write_clipboard_payloads(ClipboardPayloads payloads, const ClipboardKeeper& keeper,
                                      std::optional<ExpectedClipboard> expected = {});

// An image copy, with where it stood on the screen when given.
Result<void> copy_capture_to_clipboard(const image::BgraImage& image, const ClipboardKeeper& keeper,
                                       const ClipboardPlacement& placement);
Result<void> copy_image_to_clipboard(const image::BgraImage& image, const ClipboardKeeper& keeper);

Result<void> copy_text_to_clipboard(std::string_view text, const ClipboardKeeper& keeper);

// The items of a copy of files, as file managers paste them: `text/uri-list` (one encoded file
// URI per line, CR LF), GNOME's `x-special/gnome-copied-files` ("copy" and the URIs) and the
// paths themselves as text (what a terminal or a text field takes). Every path must be absolute.
Result<std::vector<platform::ClipboardItem>> file_items(std::span<const std::filesystem::path> paths);
Result<void> copy_files_to_clipboard(std::span<const std::filesystem::path> paths, const ClipboardKeeper& keeper);

}  // namespace brivanta::clipboard
