/*
 * Names the PNG files of pins and puts finished ones in place. A name is a date and time stem,
 * optionally with a counter, .original and a version; the functions that pick a free stem or
 * version learn what is taken by parsing existing names. A new file takes three steps: get the
 * stem, get the next version for it, then publish a temporary file under that name. Choosing a
 * name reserves nothing, so publishing forbids replacing a file that is already there.
 */
#include "pin/workspace/asset_names.hpp"

#include <charconv>
#include <ctime>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "core/data_directory.hpp"
#include "core/file_io/file_move.hpp"
#include "core/file_io/unique_fd.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

// GCC's 128-bit integer: the id's time group is 128 bits wide.
__extension__ typedef unsigned __int128 Uint128;

// Both limits match the digits that parsing accepts, six for a version and four for a stem
// counter. A higher limit would give out names that parse_pin_asset_name refuses.
constexpr std::uint32_t kMaxVersion = 999'999;
constexpr int kMaxStemCounter = 9999;

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// 1 to `max_digits` digits without a leading zero, with a value of at least 2.
std::optional<std::uint32_t> counter_value(std::string_view text, std::size_t max_digits) {
    // all_digits refuses empty text first, so text[0] exists; the callers allow at most six
    // digits, which fit 32 bits.
    if (!all_digits(text) || text.size() > max_digits || text[0] == '0') return std::nullopt;
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // 1 is refused because the first stem and the first version carry no number, which leaves one
    // spelling for each name.
    if (value < 2) return std::nullopt;
    return value;
}

bool is_stem(std::string_view stem) {
    // Eight digits, a hyphen and six digits, as in 20240102-030405; only the shape is checked, not
    // whether the date exists.
    if (stem.size() < 15 || !all_digits(stem.substr(0, 8)) || stem[8] != '-' || !all_digits(stem.substr(9, 6)))
        return false;
    if (stem.size() == 15) return true;
    return stem[15] == '-' && counter_value(stem.substr(16), 4).has_value();
}

// The creation time of the pin (the first digit group of its id), else now, in local time.
std::string stem_base(std::string_view pin_id) {
    std::int64_t seconds = static_cast<std::int64_t>(now_unix_ms() / 1000);
    if (pin_id.starts_with("pin-") && pin_id.size() >= 36) {
        Uint128 nanos = 0;
        bool read = true;
        // The 32 hex digits fill exactly 128 bits, so the sum can't overflow. If one isn't
        // lowercase hex, the present time stays in use.
        for (const char c : pin_id.substr(4, 32)) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) read = false;
            nanos = nanos * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
        }
        if (read) {
            // Nanoseconds to seconds: an id whose digits are zeros followed by 3b9aca00 holds
            // 1,000,000,000, which gives 1 and, at UTC, the stem 19700101-000001. A result above
            // INT64_MAX becomes 0.
            const Uint128 whole = nanos / 1'000'000'000;
            seconds = whole > static_cast<Uint128>(INT64_MAX) ? 0 : static_cast<std::int64_t>(whole);
        }
    }
    // The present offset between local time and UTC, applied to the creation time.
    const std::time_t now = std::time(nullptr);
    std::tm local_now{};
    ::localtime_r(&now, &local_now);
    const std::int64_t offset = (local_now.tm_gmtoff / 60) * 60;
    const std::time_t shifted = static_cast<std::time_t>(seconds + offset);
    // Split with gmtime_r, since the offset is already in the value and localtime_r would add it
    // again.
    std::tm parts{};
    ::gmtime_r(&shifted, &parts);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// Names of the regular files in `pins`; a missing or unreadable folder gives none.
std::vector<std::string> asset_folder_names(const std::filesystem::path& root) {
    // An error part-way ends the loop, and the names read so far are returned.
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(root / kPinAssetFolder, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

core::Error io_error(const std::error_code& error, const char* zh, const char* en) {
    return core::Error::from_errno(error.value(), {zh, en});
}

}  // namespace

std::filesystem::path pin_workspace_root(const std::filesystem::path& data_directory) {
    return data_directory / "pin-workspace";
}

std::optional<PinAssetName> parse_pin_asset_name(std::string_view name) {
    if (!name.ends_with(".png")) return std::nullopt;
    name.remove_suffix(4);
    PinAssetName parsed;
    // Suffixes come off from the right, the reverse of how format_pin_asset_name adds them:
    // 20240102-030405-2.original.v3.png gives version 3, then original, then the stem
    // 20240102-030405-2. A suffix such as .v1 or .v03 stays on, and is_stem then refuses the name.
    if (const auto dot = name.rfind(".v"); dot != std::string_view::npos) {
        if (const auto version = counter_value(name.substr(dot + 2), 6)) {
            parsed.version = *version;
            name = name.substr(0, dot);
        }
    }
    if (name.ends_with(".original")) {
        parsed.original = true;
        name.remove_suffix(9);
    }
    if (!is_stem(name)) return std::nullopt;
    parsed.stem = std::string(name);
    return parsed;
}

std::string format_pin_asset_name(const PinAssetName& name) {
    std::string text = name.stem;
    if (name.original) text += ".original";
    if (name.version > 1) text += fmt::format(".v{}", name.version);
    return text + ".png";
}

std::optional<std::string> is_own_pin_asset_name(std::string_view name) {
    if (!name.ends_with(".png")) return std::nullopt;
    name.remove_suffix(4);
    // Cuts at the first -asset- and puts the asset- prefix back on the second half, so that both
    // halves can be checked as ids.
    const auto split = name.find("-asset-");
    if (split == std::string_view::npos) return std::nullopt;
    const std::string_view owner = name.substr(0, split);
    const std::string asset = "asset-" + std::string(name.substr(split + 7));
    if (!is_workspace_id(owner, "pin") || !is_workspace_id(asset, "asset")) return std::nullopt;
    return std::string(owner);
}

core::Result<std::filesystem::path> workspace_asset_path(const std::filesystem::path& root, std::string_view name) {
    // The two name forms live in different places, the first in the asset folder, the second
    // directly in the root. Whether the file exists isn't checked.
    if (parse_pin_asset_name(name)) return root / kPinAssetFolder / std::string(name);
    if (is_own_pin_asset_name(name)) return root / std::string(name);
    return std::unexpected(workspace_fault("贴图资源必须是工作区自有 PNG 文件名"));
}

core::Result<std::string> pin_asset_stem(const std::filesystem::path& root, const PinWorkspace& workspace,
                                         std::string_view pin_id) {
    const PinRecord* record = find_pin_record(workspace, pin_id);
    if (!record) return std::unexpected(core::Error::not_found({"贴图记录不存在", "The pin record doesn't exist"}));
    // A stem the pin already uses is kept, the image's before the original's. When neither name
    // parses, the pin gets a new stem.
    for (const auto* name : {&record->image_file, &record->original_file}) {
        if (!*name) continue;
        if (auto parsed = parse_pin_asset_name(**name)) return parsed->stem;
    }
    return new_pin_asset_name(root, workspace, pin_id);
}

core::Result<std::string> new_pin_asset_name(const std::filesystem::path& root, const PinWorkspace& workspace,
                                             std::string_view pin_id) {
    // Stems come from the records as well as the folder, since a record may name a file that isn't
    // there. One file blocks its stem whatever its version or .original mark.
    std::set<std::string, std::less<>> taken;
    const auto take = [&](std::string_view name) {
        if (auto parsed = parse_pin_asset_name(name)) taken.insert(parsed->stem);
    };
    for (const auto& record : workspace.pins) {
        if (record.image_file) take(*record.image_file);
        if (record.original_file) take(*record.original_file);
    }
    for (const auto& name : asset_folder_names(root)) take(name);
    const std::string base = stem_base(pin_id);
    if (!taken.contains(base)) return base;
    // Starts at 2 because the bare base counts as the first: with base and base-2 taken, the
    // result is base-3.
    for (int counter = 2; counter <= kMaxStemCounter; ++counter) {
        std::string candidate = fmt::format("{}-{}", base, counter);
        if (!taken.contains(candidate)) return candidate;
    }
    return std::unexpected(workspace_fault("贴图资源文件名已用尽"));
}

core::Result<std::string> next_pin_asset_version(const std::filesystem::path& root, std::string_view stem,
                                                 bool original) {
    const auto folder = root / kPinAssetFolder;
    BRIVANTA_TRY_VOID(core::ensure_private_directory(folder));
    std::error_code error;
    std::set<std::uint32_t> taken;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto parsed = parse_pin_asset_name(it->path().filename().string());
        if (parsed && parsed->stem == stem && parsed->original == original) taken.insert(parsed->version);
    }
    // A listing cut short must not count as complete, or a version in use could be given out
    // again.
    if (error) return std::unexpected(io_error(error, "读取贴图资源目录", "reading the pin asset folder"));
    // Takes the lowest free number, so with 1 and 3 in use the result is 2. Images and originals
    // are numbered apart.
    for (std::uint32_t version = 1; version <= kMaxVersion; ++version) {
        if (!taken.contains(version))
            return format_pin_asset_name({.stem = std::string(stem), .original = original, .version = version});
    }
    return std::unexpected(workspace_fault("贴图资源版本号已用尽"));
}

core::Result<void> publish_pin_asset(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    if (!target.has_filename()) return std::unexpected(workspace_fault("贴图资源没有文件名"));
    if (!target.has_parent_path()) return std::unexpected(workspace_fault("贴图资源没有父目录"));
    BRIVANTA_TRY_VOID(core::move_file(temporary, target, core::ReplaceExisting::Forbid,
                                      {"发布贴图资源", "publishing the pin asset"}));
    // The rename is durable only once the folder entry is on the disk.
    core::UniqueFd folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The file already stands under its target name here, so this error doesn't mean that nothing
    // was published.
    if (!folder || ::fsync(folder.get()) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"同步贴图资源目录", "flushing the pin asset folder"}));
    return {};
}

}  // namespace brivanta::pin
