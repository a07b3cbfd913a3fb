#include "core/data_directory.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

namespace brivanta::core {
namespace {

// Written once, by the one-time resolution of the default, before `default_base_known` is set.
std::filesystem::path default_base;
std::atomic<bool> default_base_known{false};

bool exists_no_follow(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool is_real_directory(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The parent of the product folder: an absolute XDG_DATA_HOME, else ~/.local/share.
Result<std::filesystem::path> data_directory_base(const DataDirectoryInputs& inputs) {
    if (inputs.xdg_data_home && inputs.xdg_data_home->starts_with('/'))
        return std::filesystem::path(*inputs.xdg_data_home);
    if (inputs.home && inputs.home->starts_with('/'))
        return std::filesystem::path(*inputs.home) / ".local" / "share";
    return Error::unavailable({"找不到数据目录：未设置 BRIVANTA_DATA_DIR、XDG_DATA_HOME 或 HOME",
                               "No data directory: none of BRIVANTA_DATA_DIR, XDG_DATA_HOME or HOME is set"});
}

std::optional<std::string> non_empty(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    return value;
}

}  // namespace

DataDirectoryInputs data_directory_inputs(const Environment& environment) {
    return {non_empty(environment.data_dir), non_empty(environment.xdg_data_home), non_empty(environment.home)};
}

Result<std::filesystem::path> resolve_data_directory(const DataDirectoryInputs& inputs) {
    if (inputs.override_dir) return std::filesystem::path(*inputs.override_dir);
    // The XDG rules ignore a relative XDG_DATA_HOME.
    BRIVANTA_TRY(auto base, data_directory_base(inputs));
    return base / kProductFolder;
}

std::filesystem::path default_data_dir(const std::filesystem::path& base) {
    const auto target = base / kProductFolder;
    if (exists_no_follow(target)) return target;
    for (const std::string_view name : kFormerProductFolders) {
        const auto former = base / name;
        if (!is_real_directory(former)) continue;
        // No replacing rename: a folder that appeared at the target meanwhile is never clobbered.
        if (::renameat2(AT_FDCWD, former.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        // Another process may have moved it first; otherwise keep working in the former folder.
        return exists_no_follow(target) ? target : former;
    }
    return target;
}

Result<std::filesystem::path> resolve_data_dir(const DataDirectoryInputs& inputs) {
    // The folder is made private before anything is written into it, whichever part of the process
    // writes first: a failure here leaves the writes to report their own.
    if (inputs.override_dir) {
        std::filesystem::path path(*inputs.override_dir);
        (void)make_data_directory_private(path);
        return path;
    }
    // Computed once per process: the move of a former folder must not run again, and every part of
    // the process must keep agreeing on one folder even if the environment changes.
    static const Result<std::filesystem::path> cached = [&]() -> Result<std::filesystem::path> {
        BRIVANTA_TRY(auto base, data_directory_base(inputs));
        default_base = base;
        default_base_known.store(true, std::memory_order_release);
        auto path = default_data_dir(base);
        (void)make_data_directory_private(path);
        return path;
    }();
    return cached;
}

Result<void> ensure_private_directory(const std::filesystem::path& path) {
    // Missing folders above it are made 0700 as well, as the XDG rules want for the folders they
    // name; folders that exist keep their modes.
    std::filesystem::path made;
    for (const auto& part : path) {
        made /= part;
        if (made == made.root_path() || part == "." || part == "..") continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return Error::from_errno(errno, {fmt::format("创建目录“{}”", made.string()),
                                             fmt::format("Creating the folder \"{}\"", made.string())});
        }
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return Error::from_errno(errno, {fmt::format("读取目录“{}”", path.string()),
                                         fmt::format("Reading the folder \"{}\"", path.string())});
    }
    if (!S_ISDIR(info.st_mode)) {
        return Error::bad_input({fmt::format("“{}”不是目录（或是符号链接）", path.string()),
                                 fmt::format("\"{}\" is not a folder (or is a symbolic link)", path.string())});
    }
    if (info.st_uid != ::geteuid()) {
        return Error::bad_input({fmt::format("目录“{}”属于其他用户，拒绝使用", path.string()),
                                 fmt::format("The folder \"{}\" belongs to another user and is not used", path.string())});
    }
    return ok();
}

Result<void> make_data_directory_private(const std::filesystem::path& path) {
    BRIVANTA_TRY_VOID(ensure_private_directory(path));
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return Error::from_errno(errno, {fmt::format("读取目录“{}”", path.string()),
                                         fmt::format("Reading the folder \"{}\"", path.string())});
    }
    const mode_t loose = info.st_mode & 077;
    if (loose == 0) return ok();
    if (::chmod(path.c_str(), 0700) != 0) {
        return Error::from_errno(errno, {fmt::format("收紧目录“{}”的权限", path.string()),
                                         fmt::format("Making the folder \"{}\" private", path.string())});
    }
    // Said once: from now on the folder is private and nothing is changed again. Both languages,
    // since the interface language is not known down here.
    const auto mode = static_cast<unsigned>(info.st_mode & 07777);
    std::fprintf(stderr,
                 "数据目录“%s”的权限为 %04o，其他用户可以读取其中的贴图和设置；已改为 0700。"
                 " The data folder \"%s\" was open to other users (mode %04o); it is now 0700.\n",
                 path.c_str(), mode, path.c_str(), mode);
    return ok();
}

Result<std::filesystem::path> ensure_data_directory(const DataDirectoryInputs& inputs) {
    BRIVANTA_TRY(auto path, resolve_data_directory(inputs));
    BRIVANTA_TRY_VOID(make_data_directory_private(path));
    return path;
}

std::optional<std::filesystem::path> process_default_data_base() {
    if (!default_base_known.load(std::memory_order_acquire)) return std::nullopt;
    return default_base;
}

}  // namespace brivanta::core
