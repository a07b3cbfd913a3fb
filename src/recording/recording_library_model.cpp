/*
 * Builds the sorted list of finished recordings from one or more folders, together with warning
 * lines about what was left out. Each folder is first listed cheaply, by name and file status,
 * into a bounded set ordered newest first; those candidates are then opened and probed, and their
 * status is read again to catch files still being written. Counts gathered on the way become the
 * folder's warnings, and the folders' results are merged, sorted and cut once more. One comparison
 * function decides both which candidates survive the cut and the final order. Cancellation at any
 * step discards the whole result.
 */
#include "recording/recording_library_model.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "core/ascii.hpp"
#include "core/display_text.hpp"
#include "recording/recording_library_metadata.hpp"
#include "text/unicode.hpp"

namespace brivanta::recording {
namespace {

constexpr std::uint64_t kEntryLimit = 4096;
// Applies twice: to the candidates of one folder and again to the merged list.
constexpr std::size_t kCandidateLimit = 200;
constexpr std::size_t kErrorTextLimit = 512;

bool ends_with(std::string_view text, std::string_view tail) { return text.size() >= tail.size() && text.ends_with(tail); }

// Taken once while listing and once after the probe; a difference between the two means the file
// changed in between.
struct FileFacts {
    std::uint64_t size = 0;
    timespec modified{};
};

// Facts of a regular, non-empty file following links; none for anything else; an error's errno.
std::variant<std::optional<FileFacts>, int> file_facts(const std::filesystem::path& path) {
    // The three outcomes differ for the caller: an errno is counted as missing or as a read error,
    // while an empty optional (a directory, a device, a zero-byte file) is dropped without a
    // count.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) return std::optional<FileFacts>{};
    return std::optional<FileFacts>{FileFacts{static_cast<std::uint64_t>(st.st_size), st.st_mtim}};
}

// Where the system clock ticks more coarsely than nanoseconds the rest is cut: with microsecond
// ticks, 1,500 ns becomes 1 µs. Both sides of the later change check go through this same
// conversion, so the cut alone cannot make a file look changed.
std::chrono::system_clock::time_point to_time(const timespec& t) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

// A file that vanished is ordinary in a live folder, so ENOENT has its own count and leaves no
// text. For other errors the text of the first one stands for them all, which keeps the warning to
// a single line however many reads fail.
void count_error(RecordingScanReport& report, int error, std::string_view what) {
    if (error == ENOENT) {
        ++report.missing;
        return;
    }
    ++report.read_errors;
    if (!report.first_read_error) {
        std::string text = fmt::format("{}: {}", what, std::generic_category().message(error));
        if (text.size() > kErrorTextLimit) text.resize(kErrorTextLimit);
        report.first_read_error = std::move(text);
    }
}

// Strict order for the binary searches and the sort: items that compare as 0 are not less in
// either direction.
bool less(const RecordingItem& a, const RecordingItem& b) { return compare_recording_items(a, b) < 0; }

// The report counts what the recordings leave out, and is turned into warnings by the caller.
struct FolderScan {
    std::vector<RecordingItem> recordings;
    RecordingScanReport report;
};

// One folder; an error text for a folder that cannot be listed; none when cancelled.
std::optional<std::variant<FolderScan, std::string>> scan_folder(const std::filesystem::path& folder,
                                                                 const std::function<bool()>& cancelled) {
    struct stat st {};
    // lstat does not follow links, so a link to a directory fails the directory check below and is
    // reported, not scanned. A missing folder gives an empty scan without a warning, as before the
    // first recording.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) return FolderScan{};
        return std::string("无法读取录屏历史目录：") + std::generic_category().message(errno);
    }
    if (!S_ISDIR(st.st_mode)) return std::string("录屏历史目录不是普通目录");
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return std::string("无法列出录屏历史目录：") + error.message();
    FolderScan scan;
    std::vector<RecordingItem> candidates;
    std::uint64_t read = 0;
    // A failed increment sets the error and turns the iterator into the end iterator, so the loop
    // stops by itself and the error is looked at after it.
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (cancelled()) return std::nullopt;
        // Asked before the entry is counted, so a folder of exactly 4096 entries ends without the
        // flag and the 4097th sets it. Entries with unrelated names count too, since the limit
        // bounds the listing work.
        if (read == kEntryLimit) {
            scan.report.scan_limit = true;
            break;
        }
        ++read;
        const std::string name = it->path().filename().string();
        if (!is_finished_recording_name(name)) continue;
        const auto path = folder / name;
        auto facts = file_facts(path);
        if (const int* e = std::get_if<int>(&facts)) {
            count_error(scan.report, *e, "读取文件信息");
            continue;
        }
        const auto& found = std::get<std::optional<FileFacts>>(facts);
        if (!found) continue;
        // Size and time come from the listing; width, height and duration stay unset until the
        // probe has succeeded.
        RecordingItem item{path, core::display_text(name), std::nullopt, std::nullopt, std::nullopt, found->size, to_time(found->modified)};
        const auto place = std::upper_bound(candidates.begin(), candidates.end(), item, less);
        // The candidates are kept sorted newest first. With 200 held, a new item that sorts behind
        // them all is dropped; otherwise the last one makes room. Either way something was left
        // out, so the flag is set.
        if (candidates.size() == kCandidateLimit) {
            scan.report.candidate_limit = true;
            if (place == candidates.end()) continue;
            candidates.pop_back();
        }
        // The position is searched again because pop_back may have invalidated the one found
        // above.
        candidates.insert(std::upper_bound(candidates.begin(), candidates.end(), item, less), std::move(item));
    }
    // A listing that fails midway keeps what it read.
    if (error) count_error(scan.report, error.value(), "读取目录项");
    // Probing starts after the listing is complete, so at most 200 files are opened per folder. A
    // candidate refused from here on leaves a gap: an older file cut by the limit does not move
    // up.
    for (RecordingItem& item : candidates) {
        if (cancelled()) return std::nullopt;
        // A link in the folder may point anywhere: it is not listed.
        struct stat leaf {};
        if (::lstat(item.path.c_str(), &leaf) == 0 && S_ISLNK(leaf.st_mode)) {
            ++scan.report.skipped;
            continue;
        }
        const RecordingProbe probe = read_mp4_metadata(item.path, cancelled);
        if (std::holds_alternative<ProbeCancelled>(probe)) return std::nullopt;
        if (std::holds_alternative<ProbeUnusable>(probe)) {
            ++scan.report.skipped;
            continue;
        }
        if (const auto* failed = std::get_if<core::Error>(&probe)) {
            // An error without a system code is counted as EIO, so that 0, which means success,
            // never reaches the message. A detail of ENOENT ends up under missing.
            count_error(scan.report, failed->detail() != 0 ? failed->detail() : EIO, "读取录屏文件");
            continue;
        }
        const auto& metadata = std::get<RecordingMetadata>(probe);
        if (cancelled()) return std::nullopt;
        // The probe describes the file only if it stood still. A file listed with 1,000 bytes and
        // now holding 1,200 is counted as changed, and so is one that has become empty or stopped
        // being a regular file.
        auto again = file_facts(item.path);
        if (const int* e = std::get_if<int>(&again)) {
            count_error(scan.report, *e, "读取文件信息");
            continue;
        }
        const auto& now = std::get<std::optional<FileFacts>>(again);
        if (!now || now->size != item.size_bytes || to_time(now->modified) != item.modified) {
            ++scan.report.changed;
            continue;
        }
        if (metadata.dimensions) {
            item.width = metadata.dimensions->first;
            item.height = metadata.dimensions->second;
        }
        item.duration = metadata.duration;
        scan.recordings.push_back(std::move(item));
    }
    return scan;
}

}  // namespace

std::filesystem::path recordings_folder(const std::filesystem::path& data_directory) { return data_directory / "recordings"; }

std::vector<std::filesystem::path> recording_history_folders(const std::filesystem::path& data_directory) {
    return {recordings_folder(data_directory)};
}

// Checks go from cheap to detailed: path safety, extension, valid text, then words.
// "Take-Preview_2.mp4" splits into "take", "preview" and "2" and is refused; "previews.mp4" passes
// because a piece must match entirely.
bool is_finished_recording_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    if (name.size() < 4 || core::ascii_lower(name.substr(name.size() - 4)) != ".mp4") return false;
    if (core::display_text(name) != name) return false;  // not valid text
    const std::string lower = text::lowercase(name);
    // These are matched on the full ending, so "clip.gif.mp4" is refused while "clip_gif.mp4"
    // passes: "gif" is not among the banned pieces.
    if (lower.starts_with(".brivanta-") || ends_with(lower, ".gif.mp4") || ends_with(lower, ".mix.mp4") || ends_with(lower, ".wav.mp4"))
        return false;
    // Chinese text puts no separators between words, so these are searched for anywhere in the
    // name.
    for (const char* word : {"缓存", "预览", "混音", "未完成", "临时"})
        if (lower.find(word) != std::string::npos) return false;
    // Cut from the lower-cased text by its own length, since Unicode lower-casing can change the
    // number of bytes.
    const std::string_view stem = std::string_view(lower).substr(0, lower.size() - 4);
    std::size_t start = 0;
    // Runs one step past the end so that the last piece, which no separator closes, is checked as
    // well.
    for (std::size_t i = 0; i <= stem.size(); ++i) {
        if (i < stem.size() && std::string_view("._- ").find(stem[i]) == std::string_view::npos) continue;
        const std::string_view piece = stem.substr(start, i - start);
        for (const char* banned : {"tmp", "mix", "temp", "cache", "mixed", "mixing", "partial", "preview", "incomplete", "unfinished"})
            if (piece == banned) return false;
        start = i + 1;
    }
    return true;
}

// Negative means a is listed first, which for times means a is newer. A missing time counts as the
// clock's epoch. "Take.mp4" and "take.mp4" of the same time tie when lower-cased, and the byte
// comparison then puts the capital first.
int compare_recording_items(const RecordingItem& a, const RecordingItem& b) {
    const auto time = [](const RecordingItem& item) { return item.modified.value_or(std::chrono::system_clock::time_point{}); };
    if (time(a) != time(b)) return time(a) > time(b) ? -1 : 1;
    if (const int c = text::lowercase(a.file_name).compare(text::lowercase(b.file_name)); c != 0) return c < 0 ? -1 : 1;
    if (const int c = a.file_name.compare(b.file_name); c != 0) return c < 0 ? -1 : 1;
    if (const int c = a.path.compare(b.path); c != 0) return c < 0 ? -1 : 1;
    return 0;
}

// Each condition adds at most one line, so a scan that left nothing out gives an empty list.
std::vector<core::BilingualText> recording_scan_warnings(const RecordingScanReport& report) {
    std::vector<core::BilingualText> lines;
    if (report.scan_limit)
        lines.push_back({fmt::format("目录检查已达 {} 项上限；结果仅按已检查范围排序。", kEntryLimit),
                         fmt::format("The {}-item scan limit was reached; results cover inspected items only.", kEntryLimit)});
    if (report.candidate_limit)
        lines.push_back({fmt::format("最多显示已检查范围内最新的 {} 个候选；不完整候选不会回补。", kCandidateLimit),
                         fmt::format("Only the newest {} inspected candidates are shown; incomplete items aren't replaced.", kCandidateLimit)});
    if (report.skipped > 0)
        lines.push_back({fmt::format("已跳过 {} 个不完整、结构不合格或元数据检查超限的文件。", report.skipped),
                         fmt::format("Skipped {} incomplete, invalid, or over-budget files.", report.skipped)});
    if (report.missing > 0)
        lines.push_back({fmt::format("已移除 {} 个已消失的文件。", report.missing), fmt::format("Removed {} missing files.", report.missing)});
    if (report.changed > 0)
        lines.push_back({fmt::format("已跳过 {} 个检查期间改变的文件；刷新可重新检查。", report.changed),
                         fmt::format("Skipped {} files that changed; refresh to check again.", report.changed)});
    // The text is set together with the first count, so its presence means read_errors is at least
    // 1.
    if (report.first_read_error)
        lines.push_back({fmt::format("{} 项读取失败：{}", report.read_errors, *report.first_read_error),
                         fmt::format("Couldn't read {} items: {}", report.read_errors, *report.first_read_error)});
    return lines;
}

// `cancelled` is called without a check and must hold a callable; an empty std::function would
// throw. A folder that fails becomes a warning and the remaining folders are still scanned.
std::optional<RecordingsList> build_recordings_list(const std::vector<std::filesystem::path>& folders,
                                                    const std::function<bool()>& cancelled) {
    RecordingsList list;
    std::vector<std::filesystem::path> scanned;
    for (const auto& folder : folders) {
        if (cancelled()) return std::nullopt;
        if (std::ranges::find(scanned, folder) != scanned.end()) continue;
        scanned.push_back(folder);
        auto scan = scan_folder(folder, cancelled);
        if (!scan) return std::nullopt;
        if (const auto* failure = std::get_if<std::string>(&*scan)) {
            const std::string shown = core::display_text(folder.string());
            list.warnings.push_back({fmt::format("录屏目录读取失败（{}）：{}", shown, *failure),
                                     fmt::format("Recording folder failed to load ({}): {}", shown, *failure)});
            continue;
        }
        auto& done = std::get<FolderScan>(*scan);
        for (auto& line : recording_scan_warnings(done.report)) list.warnings.push_back(std::move(line));
        list.truncated = list.truncated || done.report.scan_limit || done.report.candidate_limit;
        // Paths that differ as written can still lead to equal items: "/data/recordings" and
        // "/data/recordings/" both give "/data/recordings/a.mp4". The item found first is kept.
        for (auto& item : done.recordings)
            if (std::ranges::none_of(list.items, [&](const RecordingItem& held) { return held.path == item.path; }))
                list.items.push_back(std::move(item));
    }
    std::ranges::stable_sort(list.items, less);
    // Each folder stayed within the limit, but their sum may not: two folders of 150 items give
    // 300, of which the newest 200 remain.
    if (list.items.size() > kCandidateLimit) {
        list.items.resize(kCandidateLimit);
        list.truncated = true;
    }
    if (cancelled()) return std::nullopt;
    return list;
}

}  // namespace brivanta::recording
