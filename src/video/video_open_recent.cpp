/*
 * Keeps a newest-first list of video paths in a JSON file. Every change goes through one helper
 * that takes the store lock, reads and validates the whole file, applies the change in memory and
 * writes only if the list differs. A read that fails ends the change before the write, so a file
 * that cannot be understood stays as it is. Paths pass the same check when they come from a caller
 * and when they come from the file.
 */
#include "video/video_open_recent.hpp"

#include <fstream>

#include "core/data_directory.hpp"
#include "core/file_io/path_identity.hpp"
#include "core/json/description.hpp"
#include "core/json/tree_writer.hpp"
#include "core/store/json_file_store.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::video {
namespace {

struct WireFile {
    // Written with this default and compared with 1 on reading, so a new version has to change
    // both places.
    std::uint32_t schema_version = 1;
    std::vector<std::string> paths;
};

constexpr auto describe(core::json::Type<WireFile>) {
    using core::json::field;
    // Refusing unknown keys makes a file with extra fields fail to read, instead of losing those
    // fields at the next rewrite.
    return core::json::record("WireFile", core::json::UnknownKeys::refuse, field("schema_version", &WireFile::schema_version),
                              field("paths", &WireFile::paths));
}

core::Error unchanged(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

// Exact: Linux file names differ by case, so two spellings are two videos.
bool same_video(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }

// Counts UTF-16 units from UTF-8 text: code points above 0xFFFF need a surrogate pair and count
// twice. One ASCII letter followed by one emoji of four bytes is 5 bytes but 3 units.
std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 1;
        units += settings::decode_utf8_at(utf8, at, length) > 0xFFFF ? 2u : 1u;
        at += length;
    }
    return units;
}

// Takes no lock itself; the caller has to hold the store lock from its read until this write is
// done.
core::Result<void> write_recent_videos(const std::filesystem::path& file, const RecentVideos& list) {
    WireFile wire;
    for (const auto& path : list) wire.paths.push_back(path.string());
    // One byte under the read limit, so whatever is written reads back.
    core::StoreValueSpec spec;
    spec.path = file;
    spec.max_bytes = kRecentVideoFileBytes - 1;
    auto text = core::encode_store_value(spec, core::json::write_tree_value(wire));
    if (!text && text.error().kind() == core::ErrorKind::budget)
        return core::Error::budget({"最近视频记录过大", "The recent video list is too large"});
    if (!text) return std::unexpected(std::move(text).error());
    return core::write_store_text(file, *text);
}

// Read, change and write back under the lock; nothing is written when the list stays the same.
core::Result<RecentVideos> change_recent_videos(const std::filesystem::path& file,
                                                const std::function<RecentVideos(RecentVideos)>& change) {
    // Held until the function returns. Reading before taking it would let another process write in
    // between, and that change would then be overwritten.
    BRIVANTA_TRY(const core::StoreLock lock, core::lock_store_file(file));
    BRIVANTA_TRY(const RecentVideos before, read_recent_video_file(file));
    RecentVideos after = change(before);
    // The comparison uses the list as read, after paths were tidied and duplicates dropped, so a
    // file that differs only in those ways is not rewritten. Clearing a missing file likewise
    // creates nothing.
    if (after == before) return after;
    BRIVANTA_TRY_VOID(write_recent_videos(file, after));
    return after;
}

}  // namespace

core::Result<std::filesystem::path> recent_videos_file_path(const core::Environment& environment) {
    BRIVANTA_TRY(const std::filesystem::path folder, core::resolve_data_dir(core::data_directory_inputs(environment)));
    return folder / "video-recent.json";
}

core::Result<std::filesystem::path> check_recent_video_path(const std::filesystem::path& video) {
    const std::string text = video.string();
    if (!video.is_absolute() || text.find('\0') != std::string::npos)
        return unchanged("最近视频记录需要有效的绝对路径", "Recent videos need valid absolute paths");
    // The longest path accepted is 32,767 units.
    if (utf16_length(text) >= 32768) return unchanged("最近视频路径过长", "The recent video path is too long");
    std::filesystem::path rebuilt;
    // Works on the text alone, so the video need not exist and links are not resolved.
    // "/v/./a//b.mp4" becomes "/v/a/b.mp4", and the empty part left by a trailing slash is
    // dropped. ".." stays, since removing it could name another file when a folder is a link.
    for (const auto& part : video) {
        if (part == "." || part.empty()) continue;
        rebuilt /= part;
    }
    return rebuilt;
}

core::Result<RecentVideos> read_recent_video_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code error;
        // A file that does not exist yet is an empty list; one that exists but cannot be opened is
        // an error, so it is not mistaken for empty and replaced.
        if (!std::filesystem::exists(file, error) && !error) return RecentVideos{};
        return core::Error::io(core::BilingualText::untranslated(error ? error.message() : "cannot open " + file.string()));
    }
    // The extra byte tells a file of exactly the limit, which is accepted, from a longer one
    // without reading the rest.
    std::string text(kRecentVideoFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early sets the fail bit on every file shorter than the buffer, so only the
    // bad bit counts as an error here.
    if (in.bad()) return core::Error::io({"读取最近视频记录失败", "Reading the recent video file failed"});
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kRecentVideoFileBytes)
        return unchanged("最近视频记录文件过大，未修改原文件", "The recent video file is too large and was not changed");
    if (!settings::is_valid_utf8(text))
        return unchanged("最近视频记录不是有效的UTF-8，未修改原文件", "The recent video file is not valid UTF-8 and was not changed");
    // Leading UTF-8 byte order marks, even repeated ones, are skipped before parsing.
    std::string_view body = text;
    while (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    const auto wire = core::json::read_text<WireFile>(body, core::json::InputKind::bytes);
    if (!wire) {
        const std::string why = wire.error().text();
        return core::Error::bad_input({"最近视频记录无法解析，未修改原文件：" + why,
                                       "Cannot parse recent videos; the file was not changed: " + why});
    }
    if (wire->schema_version != 1)
        return unchanged("最近视频记录版本不受支持，未修改原文件", "The recent video file version is unsupported and was not changed");
    // Counts the entries before duplicates are dropped, so 17 entries are refused even if two name
    // the same video.
    if (wire->paths.size() > kRecentVideoLimit)
        return unchanged("最近视频记录项数超过上限，未修改原文件", "The recent video file has too many entries and was not changed");
    RecentVideos list;
    for (const std::string& path : wire->paths) {
        // One invalid path fails the whole read; skipping it would delete the entry at the next
        // write.
        BRIVANTA_TRY(std::filesystem::path checked, check_recent_video_path(path));
        // The first of several equal paths is kept, which preserves its more recent place in the
        // list.
        if (std::ranges::none_of(list, [&](const auto& kept) { return same_video(kept, checked); }))
            list.push_back(std::move(checked));
    }
    return list;
}

core::Result<RecentVideos> record_recent_video(const std::filesystem::path& file, const std::filesystem::path& video) {
    BRIVANTA_TRY(const std::filesystem::path checked, check_recent_video_path(video));
    return change_recent_videos(file, [&checked](RecentVideos list) {
        // Erasing first moves a known video to the front instead of listing it twice: recording C
        // in A, B, C gives C, A, B. A new video in a full list makes 17 entries, and the resize
        // drops the oldest.
        std::erase_if(list, [&](const auto& p) { return same_video(p, checked); });
        list.insert(list.begin(), checked);
        if (list.size() > kRecentVideoLimit) list.resize(kRecentVideoLimit);
        return list;
    });
}

core::Result<RecentVideos> remove_recent_video(const std::filesystem::path& file, const std::filesystem::path& video) {
    BRIVANTA_TRY(const std::filesystem::path checked, check_recent_video_path(video));
    return change_recent_videos(file, [&checked](RecentVideos list) {
        // A video that is not in the list leaves it equal, so nothing is written and the call
        // still succeeds.
        std::erase_if(list, [&](const auto& p) { return same_video(p, checked); });
        return list;
    });
}

core::Result<RecentVideos> clear_recent_videos(const std::filesystem::path& file) {
    return change_recent_videos(file, [](RecentVideos) { return RecentVideos{}; });
}

core::Result<RecentVideos> run_recent_video_request(const std::filesystem::path& file, const RecentVideoRequest& request) {
    // Each request returns the resulting list. The last branch takes whatever is not named before
    // it, so a new request type needs its own branch above it or it would clear the list.
    return std::visit(
        [&file](const auto& r) -> core::Result<RecentVideos> {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, RecentVideoLoad>) return read_recent_video_file(file);
            else if constexpr (std::is_same_v<R, RecentVideoRecord>) return record_recent_video(file, r.path);
            else if constexpr (std::is_same_v<R, RecentVideoRemove>) return remove_recent_video(file, r.path);
            else return clear_recent_videos(file);
        },
        request);
}

}  // namespace brivanta::video
