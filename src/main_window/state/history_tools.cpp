/*
 * Holds the table of picture and recording tools and judges a selection against it, by item type
 * and by count. A count check returns a variant, which describe_history_tool_pick turns into the
 * text to show. The table is indexed by the numeric value of the kind, so `none`, which has no
 * row, must be handled before a lookup. Turning items into files uses the same image test as the
 * acceptance rule, so both agree on what counts as an image.
 */
#include "main_window/state/history_tools.hpp"

#include <array>
#include <system_error>

#include <fmt/format.h>

#include "pin/workspace/asset_names.hpp"

namespace brivanta::main_window {
namespace {

using K = HistoryToolKind;

constexpr std::size_t kAll = kUnlimitedPick;

// Rows must stay in the order of the enum's values, because history_tool uses the kind as the
// index: `gif` is 10 and sits in the eleventh row. The last two numbers count images only, so GIF
// has 0 and 0 and its one recording is checked in code.
const std::array<HistoryToolEntry, 11> kTools = {{
    {K::view, "view", "icons/eye.svg", {"查看", "View"}, {"选择 1 项", "Pick 1 item"}, 1, 1},
    {K::pin, "pin", "icons/pin.svg", {"贴出", "Pin"}, {"选择要贴出的图片", "Pick images to pin"}, 1, kAll},
    {K::edit, "edit", "icons/edit.svg", {"编辑", "Edit"}, {"选择 1 张图片", "Pick 1 image"}, 1, 1},
    {K::compare, "compare", "icons/compare.svg", {"对照", "Compare"}, {"选择 2 张图片，1 在左、2 在右", "Pick 2 images: 1 left, 2 right"}, 2, 2},
    {K::collage, "collage", "icons/collage.svg", {"拼接", "Collage"}, {"选择要拼接的图片，至少 2 张，按选择顺序排列", "Pick at least 2 images; they join in pick order"}, 2, kAll},
    {K::pdf, "pdf", "icons/file.svg", {"转 PDF", "To PDF"}, {"选择图片，每张一页，按选择顺序排页", "Pick images, one per page in pick order"}, 1, kAll},
    {K::batch, "batch", "icons/images.svg", {"批量导出", "Batch export"}, {"选择要导出的图片", "Pick the images to export"}, 1, kAll},
    {K::split, "split", "icons/grid.svg", {"分割", "Split"}, {"选择 1 张图片", "Pick 1 image"}, 1, 1},
    {K::measure, "measure", "icons/eyedropper.svg", {"取色与测量", "Color & measure"}, {"选择 1 张图片", "Pick 1 image"}, 1, 1},
    {K::barcode, "barcode", "icons/ocr.svg", {"识别条码", "Read barcodes"}, {"选择 1 张图片", "Pick 1 image"}, 1, 1},
    {K::gif, "gif", "icons/video.svg", {"转 GIF", "To GIF"}, {"选择 1 段录屏", "Pick 1 recording"}, 0, 0},
}};

const std::array<HistoryToolKind, 11> kMenu = {K::compare, K::collage, K::pdf, K::batch, K::none, K::split,
                                               K::measure, K::barcode, K::none, K::gif, K::none};

}  // namespace

// `none` is 11, past the last index, and so gets row 0, the View entry. Callers that may hold
// `none` must test for it first.
const HistoryToolEntry& history_tool(HistoryToolKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return kTools[index < kTools.size() ? index : 0];
}

// Kept by hand beside the table: a tool whose max_images changes needs its case changed here too.
// GIF falls to the default 1, which stands for its recording, not for its table maximum of 0.
std::size_t history_tool_pick_limit(HistoryToolKind kind) {
    switch (kind) {
    case K::compare: return 2;
    case K::pin:
    case K::collage:
    case K::pdf:
    case K::batch:
    case K::none: return kAll;
    default: return 1;
    }
}

// View, GIF and `none` return before the table is read, since its limits count images alone. For
// the rest, recordings never fail a pick: Pin with 3 images and 1 recording fits with
// has_other_items set, while Compare with 3 images yields the range 2 to 2.
HistoryToolPickCheck check_history_tool_pick(HistoryToolKind kind, std::size_t images, std::size_t recordings) {
    if (kind == K::view) return images + recordings == 1 ? HistoryToolPickCheck{PickFits{}} : PickNeedsOneItem{};
    if (kind == K::gif) return images == 0 && recordings == 1 ? HistoryToolPickCheck{PickFits{}} : PickNeedsOneRecording{};
    if (kind == K::none) return PickFits{};
    const auto& tool = history_tool(kind);
    if (images < tool.min_images || images > tool.max_images) return PickCountOutOfRange{tool.min_images, tool.max_images};
    return PickFits{recordings != 0};
}

core::BilingualText describe_history_tool_pick(const HistoryToolPickCheck& check) {
    if (const auto* range = std::get_if<PickCountOutOfRange>(&check)) {
        // The order of the tests picks the wording: 1 to 1 stops here, Compare's 2 to 2 gives
        // "Pick 2 images", and Collage's open range gives "At least 2 images".
        if (range->max == 1) return {"只选 1 张图片", "Pick 1 image"};
        if (range->min == range->max)
            return {fmt::format("选 {} 张图片", range->min), fmt::format("Pick {} images", range->min)};
        return {fmt::format("至少 {} 张图片", range->min), fmt::format("At least {} images", range->min)};
    }
    if (std::holds_alternative<PickNeedsOneRecording>(check)) return {"选 1 段录屏", "Pick 1 recording"};
    if (std::holds_alternative<PickNeedsOneItem>(check)) return {"只选 1 项", "Pick 1 item"};
    return {};
}

bool pick_fits(const HistoryToolPickCheck& check) { return std::holds_alternative<PickFits>(check); }

bool is_history_image_item(const library::LibraryItem& item) {
    // A text pin is refused even when it has an image asset. library_items_image_paths
    // dereferences image_asset on the strength of this test.
    if (const auto* pin = std::get_if<library::PinItem>(&item.kind)) return pin->image_asset && !pin->is_text_pin;
    return std::holds_alternative<library::CaptureItem>(item.kind) ||
           std::holds_alternative<library::ExternalImageItem>(item.kind);
}

bool history_tool_accepts_item(HistoryToolKind kind, const library::LibraryItem& item) {
    const bool recording = std::holds_alternative<recording::RecordingItem>(item.kind);
    switch (kind) {
    case K::none: return true;
    case K::view: return recording || is_history_image_item(item);
    case K::gif: return recording;
    default: return is_history_image_item(item);
    }
}

std::vector<HistoryToolKind> history_quick_tools(std::size_t images, std::size_t recordings) {
    if (images == 0) return recordings == 1 ? std::vector{K::view, K::gif} : std::vector<K>{};
    // With a recording beside the one image View is left out, because its check wants images plus
    // recordings to be exactly 1.
    if (images == 1) return recordings == 0 ? std::vector{K::pin, K::edit, K::view} : std::vector{K::pin};
    if (images == 2) return {K::compare, K::collage};
    return {K::collage, K::pdf, K::batch};
}

std::span<const HistoryToolKind> history_tools_menu_entries() { return kMenu; }

core::Result<std::vector<std::filesystem::path>> library_items_image_paths(
    std::span<const library::LibraryItem* const> items, const std::filesystem::path& data_dir) {
    std::vector<std::filesystem::path> paths;
    for (const auto* item : items) {
        if (!is_history_image_item(*item)) continue;
        std::filesystem::path path;
        if (const auto* pin = std::get_if<library::PinItem>(&item->kind)) {
            auto asset = pin::workspace_asset_path(pin::pin_workspace_root(data_dir), *pin->image_asset);
            // A failed lookup leaves `path` empty, which the test below reports as a missing file.
            if (asset) path = std::move(*asset);
        } else {
            path = *library::library_item_image_path(*item);
        }
        std::error_code error;
        // The error_code overload does not throw, so an unreadable path also counts as missing.
        // The first such item ends the whole call, and no partial list is returned.
        if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
            const auto title = library::library_item_title(*item);
            return core::Error::not_found({fmt::format("找不到“{}”的图片文件", title.zh),
                                           fmt::format("The image file for \"{}\" is missing", title.en)});
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace brivanta::main_window
