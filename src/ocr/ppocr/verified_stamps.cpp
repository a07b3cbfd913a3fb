/*
 * Remembers which files had their SHA-256 checked, so that a later run can compare file metadata
 * instead of hashing the content again. A caller loads the record and asks whether it vouches for
 * a path. To add an entry, it takes a stamp before hashing, hashes the file, and passes that stamp
 * to `remember`, which admits only files that stayed unchanged. `save` writes the entries back in
 * the text format that `load` parses.
 */
#include "ocr/ppocr/verified_stamps.hpp"

#include <sys/stat.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"

namespace brivanta::ocr::ppocr {

namespace {

// Must match exactly on loading, so changing this text makes existing records load as empty.
constexpr std::string_view kHeader = "lumetra-ocr-verified 1";
// A record holds a dozen lines of about 200 bytes.
constexpr std::uint64_t kRecordBudgetBytes = 64 * 1024;
constexpr auto kClockMargin = std::chrono::seconds(2);

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Splits off the text before the next space.
std::optional<std::string_view> next_field(std::string_view& line) {
    // A space at the front means an empty field and is refused, so two spaces in a row spoil a
    // line.
    const auto space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    const std::string_view field = line.substr(0, space);
    line.remove_prefix(space + 1);
    return field;
}

template <class T> bool parse_number(std::optional<std::string_view> field, T& out) {
    if (!field) return false;
    const auto [end, error] = std::from_chars(field->data(), field->data() + field->size(), out);
    // The number must fill the whole field: `12x` is refused although its start parses.
    return error == std::errc() && end == field->data() + field->size();
}

// "<sha256> <bytes> <device> <inode> <modified ns> <changed ns> <path>"
std::optional<std::pair<std::string, AssetStamp>> parse_line(std::string_view line) {
    AssetStamp stamp;
    const auto digest = next_field(line);
    if (!digest || digest->size() != 64) return std::nullopt;
    stamp.sha256 = *digest;
    // Each call consumes one field, so these tests must keep the order of the line. What remains
    // is the path, which comes last because it may contain spaces.
    if (!parse_number(next_field(line), stamp.bytes) ||
        !parse_number(next_field(line), stamp.device) ||
        !parse_number(next_field(line), stamp.inode) ||
        !parse_number(next_field(line), stamp.modified_ns) ||
        !parse_number(next_field(line), stamp.changed_ns) || line.empty()) {
        return std::nullopt;
    }
    return std::pair{std::string(line), std::move(stamp)};
}

} // namespace

std::optional<AssetStamp> read_asset_stamp(const std::filesystem::path& path,
                                           const std::string& sha256) {
    struct stat info {};
    // `lstat` doesn't follow a symbolic link, so a link gets no stamp even if its target is a
    // regular file.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // The digest is copied from the caller, not computed from the file.
    return AssetStamp{sha256,
                      static_cast<std::uint64_t>(info.st_size),
                      static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino),
                      nanoseconds(info.st_mtim),
                      nanoseconds(info.st_ctim)};
}

VerifiedStamps VerifiedStamps::load(const std::filesystem::path& record) {
    VerifiedStamps stamps;
    const auto bytes = core::read_file_bounded(record, {.budget_bytes = kRecordBudgetBytes});
    if (!bytes) return stamps;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The required final newline guarantees that the search in the loop below finds a line end
    // each time.
    if (!text.starts_with(kHeader) || !text.ends_with('\n')) return stamps;
    text.remove_prefix(kHeader.size());
    if (!text.starts_with('\n')) return stamps;
    text.remove_prefix(1);
    // Collected separately, so a bad line further down discards the earlier entries too.
    std::map<std::string, AssetStamp> entries;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto entry = parse_line(text.substr(0, end));
        if (!entry) return stamps; // a damaged record vouches for nothing
        entries.insert_or_assign(std::move(entry->first), std::move(entry->second));
        text.remove_prefix(end + 1);
    }
    stamps.entries_ = std::move(entries);
    return stamps;
}

bool VerifiedStamps::vouches_for(const std::filesystem::path& path,
                                 const std::string& sha256) const {
    const auto found = entries_.find(path.string());
    if (found == entries_.end()) return false;
    // Combines the file's current metadata with the digest asked for, then compares the result
    // with the recorded stamp.
    const auto now = read_asset_stamp(path, sha256);
    return now && *now == found->second;
}

void VerifiedStamps::remember(const std::filesystem::path& path, const AssetStamp& before_hashing,
                              std::chrono::system_clock::time_point hashing_started) {
    const std::string key = path.string();
    // A newline in the path would split its record line in two.
    if (key.find('\n') != std::string::npos) return;
    const auto now = read_asset_stamp(path, before_hashing.sha256);
    // File times can be coarse, so a write soon after another may leave them unchanged. With
    // hashing started at 100 s, a file modified at 99 s is not recorded, as the limit is 98 s.
    const auto settled = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             (hashing_started - kClockMargin).time_since_epoch())
                             .count();
    if (!now || !(*now == before_hashing) || before_hashing.changed_ns > settled ||
        before_hashing.modified_ns > settled) {
        return;
    }
    auto [at, inserted] = entries_.try_emplace(key, before_hashing);
    // An identical entry leaves `changed_` as it was.
    if (!inserted && at->second == before_hashing) return;
    at->second = before_hashing;
    changed_ = true;
}

core::Result<void> VerifiedStamps::save(const std::filesystem::path& record) const {
    std::string text(kHeader);
    text += '\n';
    // The map iterates in path order, so equal entries produce equal text.
    for (const auto& [path, stamp] : entries_) {
        text += stamp.sha256 + ' ' + std::to_string(stamp.bytes) + ' ' +
                std::to_string(stamp.device) + ' ' + std::to_string(stamp.inode) + ' ' +
                std::to_string(stamp.modified_ns) + ' ' + std::to_string(stamp.changed_ns) + ' ' +
                path + '\n';
    }
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return core::write_file_atomically(bytes, record, {.replace = core::ReplaceExisting::Allow});
}

} // namespace brivanta::ocr::ppocr
