#include "platform/file_manager.hpp"

#include <cerrno>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_io/file_move.hpp"
#include "core/file_io/unique_fd.hpp"
#include "platform/process.hpp"

namespace brivanta::platform {
namespace {

constexpr int kBusReplyMs = 3000;

bool unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percent_encoded(std::string_view text, bool keep_slash) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (unreserved(byte) || (keep_slash && c == '/')) {
            out += c;
        } else {
            out += fmt::format("%{:02X}", byte);
        }
    }
    return out;
}

core::Error file_gone() { return core::Error::not_found({"文件已不存在", "The file no longer exists"}); }

// Calls `method` of the session bus's file manager with the one URI; true when it answered.
bool show_over_bus(std::string_view method, const std::filesystem::path& path) {
    // dbus-send splits array elements at commas; the encoded URI has none.
    auto sender = Process::spawn(
        {.program = "/usr/bin/dbus-send",
         .arguments = {"--session", "--print-reply", "--reply-timeout=" + std::to_string(kBusReplyMs),
                       "--dest=org.freedesktop.FileManager1", "--type=method_call", "/org/freedesktop/FileManager1",
                       fmt::format("org.freedesktop.FileManager1.{}", method), "array:string:" + file_uri(path),
                       "string:"},
         .environment_overrides = {}});
    if (!sender) return false;
    auto ended = sender->wait(kBusReplyMs + 1000);
    if (!ended || !*ended) {
        (void)sender->kill();
        (void)sender->wait(std::nullopt);
        return false;
    }
    return **ended == 0;
}

core::Result<void> open_with_xdg(const std::filesystem::path& path) {
    auto opened =
        start_detached({.program = "/usr/bin/xdg-open", .arguments = {path.string()}, .environment_overrides = {}});
    if (!opened) return std::unexpected(std::move(opened).error());
    return {};
}

std::string deletion_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

// Creates "<name>[.n].trashinfo" exclusively and answers the name it reserved.
core::Result<std::string> reserve_trash_name(const std::filesystem::path& info_folder, const std::string& name,
                                             const std::string& record) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = attempt == 0 ? name : fmt::format("{}.{}", name, attempt);
        const auto info = info_folder / (candidate + ".trashinfo");
        core::UniqueFd fd(::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) {
            if (errno == EEXIST) continue;
            return std::unexpected(core::Error::from_errno(errno, {"写入回收站记录", "writing the trash record"}));
        }
        if (::write(fd.get(), record.data(), record.size()) != static_cast<ssize_t>(record.size()) ||
            ::fsync(fd.get()) != 0) {
            const int reason = errno;
            ::unlink(info.c_str());
            return std::unexpected(core::Error::from_errno(reason, {"写入回收站记录", "writing the trash record"}));
        }
        return candidate;
    }
    return std::unexpected(core::Error::busy({"回收站中同名文件过多", "Too many files of that name in the trash"}));
}

}  // namespace

std::string file_uri(const std::filesystem::path& absolute_path) {
    return "file://" + percent_encoded(absolute_path.string(), true);
}

core::Result<void> reveal_in_file_manager(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"读取文件信息", "reading the file's details"}));
    if (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)) return std::unexpected(file_gone());
    const auto absolute = std::filesystem::absolute(path);
    if (show_over_bus("ShowItems", absolute)) return {};
    return open_with_xdg(absolute.parent_path());
}

core::Result<void> open_folder_in_file_manager(const std::filesystem::path& folder) {
    const auto absolute = std::filesystem::absolute(folder);
    if (show_over_bus("ShowFolders", absolute)) return {};
    return open_with_xdg(absolute);
}

core::Result<void> shell_open_path(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"读取文件信息", "reading the file's details"}));
    return open_with_xdg(std::filesystem::absolute(path));
}

core::Result<std::filesystem::path> home_trash_directory(const std::optional<std::string>& xdg_data_home,
                                                         const std::optional<std::string>& home) {
    if (xdg_data_home && !xdg_data_home->empty() && xdg_data_home->front() == '/')
        return std::filesystem::path(*xdg_data_home) / "Trash";
    if (home && !home->empty() && home->front() == '/') return std::filesystem::path(*home) / ".local/share/Trash";
    return std::unexpected(core::Error::unavailable({"找不到回收站目录", "No trash folder can be found"}));
}

core::Result<void> move_to_trash(const std::filesystem::path& path, const std::filesystem::path& trash_directory) {
    const auto absolute = std::filesystem::absolute(path);
    std::error_code made;
    std::filesystem::create_directories(trash_directory / "files", made);
    if (!made) std::filesystem::create_directories(trash_directory / "info", made);
    if (made) return std::unexpected(core::Error::from_errno(made.value(), {"创建回收站目录", "creating the trash folder"}));
    const std::string record = fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n",
                                           percent_encoded(absolute.string(), true), deletion_date());
    BRIVANTA_TRY(const std::string name, reserve_trash_name(trash_directory / "info", absolute.filename().string(), record));
    auto moved = core::move_file(absolute, trash_directory / "files" / name, core::ReplaceExisting::Forbid,
                                 {"移到回收站", "moving to the trash"});
    if (!moved) ::unlink((trash_directory / "info" / (name + ".trashinfo")).c_str());
    return moved;
}

}  // namespace brivanta::platform
