/*
 * Opens an icon, cursor or TIFF file as a set of pages and decodes one of them on request. Opening
 * parses only the table of entries, and a file with fewer than two yields an empty optional rather
 * than an error. Reading then goes through whichever table the variant holds, against the bytes
 * kept by the document.
 */
#include "viewer/image_pages.hpp"

#include <algorithm>

namespace brivanta::viewer {

namespace {

// Accepts "II" followed by 42, 0 (little-endian) or "MM" followed by 0, 42 (big-endian). The size
// test comes first, so shorter input is never indexed.
bool is_tiff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                                 (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

}  // namespace

core::Result<std::optional<PageDocument>> PageDocument::open(std::vector<std::uint8_t> bytes,
                                                             const core::CancelToken& cancel) {
    PageDocument document;
    // The bytes move to their final heap buffer before parsing, because the tables point into it;
    // moving the document later moves only the shared pointer.
    document.bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const std::span<const std::uint8_t> source(*document.bytes_);
    if (const auto icon = image::icon_kind_of(source)) {
        BRIVANTA_TRY(auto directory, image::read_icon_directory(source, *icon, cancel));
        if (directory.entries.size() < 2) return std::optional<PageDocument>{};
        document.kind_ = *icon == image::IconKind::Cursor ? PageKind::Cur : PageKind::Ico;
        document.table_ = std::move(directory);
        return std::optional<PageDocument>{std::move(document)};
    }
    if (!is_tiff(source)) return std::optional<PageDocument>{};
    BRIVANTA_TRY(auto pages, image::open_tiff_pages(source, cancel));
    if (pages.pages.size() < 2) return std::optional<PageDocument>{};
    document.kind_ = PageKind::Tiff;
    document.table_ = std::move(pages);
    return std::optional<PageDocument>{std::move(document)};
}

std::uint32_t PageDocument::count() const {
    if (const auto* tiff = std::get_if<image::TiffPages>(&table_)) return static_cast<std::uint32_t>(tiff->pages.size());
    return static_cast<std::uint32_t>(std::get<image::IconDirectory>(table_).entries.size());
}

std::uint32_t PageDocument::first_index() const {
    if (const auto* icon = std::get_if<image::IconDirectory>(&table_))
        return static_cast<std::uint32_t>(image::pick_best_icon_entry(*icon));
    return 0;
}

core::Result<image::DecodedImage> PageDocument::read(std::uint32_t index, std::uint64_t resident_bytes,
                                                     const core::CancelToken& cancel) const {
    // Checked before the page readers see the index; with 3 pages, 0 to 2 pass.
    if (index >= count()) return core::Error::bad_input({"页码超出范围", "Page out of range"});
    // The document's own buffer counts as held memory beside what the caller reports.
    const std::uint64_t held = resident_bytes + weight();
    if (const auto* tiff = std::get_if<image::TiffPages>(&table_))
        return image::read_tiff_page(*tiff, index, image::kDecodeCeiling, held, cancel);
    return image::decode_icon_entry(std::get<image::IconDirectory>(table_),
                                    {.index = index, .output_budget = image::kDecodeCeiling, .resident_bytes = held,
                                     .mode = image::DecodeBudgetMode::Shared},
                                    cancel);
}

}  // namespace brivanta::viewer
