// fuzz-links: lumetra_library
// Feeds arbitrary bytes to the library's readers of files other processes write: a capture history
// file (its PNG header as the library scan reads it) and one row of the catalogue in the shared
// database, as another process or an older build may have left it. The first byte picks the
// reader. A history file must list and scan to a size or none; a catalogue row must read back to
// an item or an error, never a crash, and a row read must keep its key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "library/history_store.hpp"
#include "library/library_catalog.hpp"
#include "scratch_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace brivanta;

void require(bool holds) {
    if (!holds) std::abort();
}

void history_file(std::span<const std::uint8_t> bytes) {
    const auto data_dir = fuzz_scratch_directory() / "history-data";
    const auto folder = library::history_folder(data_dir);
    fs::create_directories(folder);
    {
        std::ofstream out(folder / "shot-1-1-0-1x1.png", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const auto size = library::read_png_header_size(bytes);
    const auto scanned = library::scan_history_for_library(data_dir, {});
    require(scanned.has_value() && scanned->size() == 1);
    require(scanned->front().size.has_value() == size.has_value());
}

// Cell values taken from the input: a type byte (integer, text, null, blob) and its payload.
class Cells {
public:
    explicit Cells(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::string sql() {
        if (bytes_.empty()) return "NULL";
        const std::uint8_t type = take();
        switch (type % 4) {
        case 0: {
            std::uint64_t value = 0;
            for (int i = 0; i < 8 && !bytes_.empty(); ++i) value = (value << 8) | take();
            return std::to_string(static_cast<std::int64_t>(value));
        }
        case 1: {
            std::string hex;
            for (int n = type / 4; n > 0 && !bytes_.empty(); --n) hex += fmt_hex(take());
            return "CAST(X'" + hex + "' AS TEXT)";
        }
        case 2: return "NULL";
        default: {
            std::string hex;
            for (int n = type / 4; n > 0 && !bytes_.empty(); --n) hex += fmt_hex(take());
            return "X'" + hex + "'";
        }
        }
    }

private:
    static std::string fmt_hex(std::uint8_t b) {
        constexpr char digits[] = "0123456789ABCDEF";
        return {digits[b >> 4], digits[b & 15]};
    }
    std::uint8_t take() {
        const std::uint8_t b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }
    std::span<const std::uint8_t> bytes_;
};

void catalogue_row(std::span<const std::uint8_t> bytes) {
    static auto database = [] {
        auto opened = library::create_catalog_schema(fuzz_scratch_directory() / "catalogue-data");
        require(opened.has_value());
        return std::move(*opened);
    }();
    require(database.execute("DELETE FROM catalog_items").has_value());
    Cells cells(bytes);
    std::string sql = "INSERT OR IGNORE INTO catalog_items (item_key, kind, created_secs, created_nanos, source_title, "
                      "title, width, height, bytes) VALUES ('k', ";
    for (int i = 0; i < 8; ++i) sql += cells.sql() + (i < 7 ? ", " : ")");
    if (!database.execute(sql)) return; // a value the table's constraints refuse
    const auto rows = library::read_catalog_rows(database);
    if (rows) require(rows->size() <= 1 && (rows->empty() || rows->front().key == "k"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0) history_file(rest);
    else catalogue_row(rest);
    return 0;
}
