#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "library/library_item.hpp"
#include "pin/workspace/library_database.hpp"

// The index of the library in the shared `library.sqlite3` of the pin workspace: one row per
// item with its time, title, size and source-file facts. Every scan of the library ends with a
// sync that writes what changed in one transaction and reads the list back in the index's order.
namespace brivanta::library {

// A time as whole seconds since 1970 (rounded down, negative before it) and the nanoseconds left.
struct CatalogTime {
    std::int64_t seconds = 0;
    std::int64_t nanos = 0; // 0 to 999,999,999
    friend bool operator==(const CatalogTime&, const CatalogTime&) = default;
};
CatalogTime encode_catalog_time(std::chrono::system_clock::time_point time);
// None for nanoseconds outside 0 to 999,999,999 or a time the clock cannot hold.
std::optional<std::chrono::system_clock::time_point> decode_catalog_time(CatalogTime stored);

// Opens the database read-write through the one opener (which refuses a file of another
// application or a newer schema and leaves it as it is) and creates the catalogue's tables and
// indexes where missing.
core::Result<pin::LibraryDatabase> create_catalog_schema(const std::filesystem::path& data_dir);

// Which sources the scan that feeds a sync listed: only their vanished rows are removed.
struct ScannedKinds {
    bool captures = false;
    bool pins = false;
    bool recordings = false;
};

// Writes the items (keys unique; an unchanged item writes nothing), removes the rows of scanned
// captures and pins the scan no longer saw and of recordings whose file is gone, and returns the
// items in the index's order: newest first, equal times by key. Items take the stored time, size
// and (all but pins) title of their row. Cancelled with "历史索引更新已取消", rolled back.
core::Result<std::vector<LibraryItem>> sync_catalog(pin::LibraryDatabase& database, const std::filesystem::path& data_dir,
                                                    std::span<const LibraryItem> items, ScannedKinds scanned,
                                                    const core::CancelToken& cancel);

// One row of the index as the listing reads it back.
struct CatalogRow {
    std::string key;
    std::chrono::system_clock::time_point time;
    std::string title; // the override when set, else the title of the last sync
    std::optional<PixelSize> pixel_size;
    std::optional<std::uint64_t> bytes;
};
// Every row in the index's order; a stored time out of range is "历史索引时间超出范围".
core::Result<std::vector<CatalogRow>> read_catalog_rows(pin::LibraryDatabase& database);

}  // namespace brivanta::library
