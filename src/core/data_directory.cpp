#include "core/data_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

namespace brivanta::core {
namespace {

constexpr const char* kProductFolder = "Lumetra";

std::optional<std::string> non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

DataDirectoryInputs data_directory_inputs_from_environment() {
    return {non_empty_env("BRIVANTA_DATA_DIR"), non_empty_env("XDG_DATA_HOME"), non_empty_env("HOME")};
}

Result<std::filesystem::path> resolve_data_directory(const DataDirectoryInputs& inputs) {
    if (inputs.override_dir) return std::filesystem::path(*inputs.override_dir);
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (inputs.xdg_data_home && inputs.xdg_data_home->starts_with('/'))
        return std::filesystem::path(*inputs.xdg_data_home) / kProductFolder;
    if (inputs.home && inputs.home->starts_with('/'))
        return std::filesystem::path(*inputs.home) / ".local" / "share" / kProductFolder;
    return Error::unavailable({"找不到数据目录：未设置 BRIVANTA_DATA_DIR、XDG_DATA_HOME 或 HOME",
                               "No data directory: none of BRIVANTA_DATA_DIR, XDG_DATA_HOME or HOME is set"});
}

Result<void> ensure_private_directory(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return Error::from_errno(errno, {fmt::format("创建目录“{}”", path.string()),
                                         fmt::format("Creating the folder \"{}\"", path.string())});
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

Result<std::filesystem::path> ensure_data_directory(const DataDirectoryInputs& inputs) {
    BRIVANTA_TRY(auto path, resolve_data_directory(inputs));
    BRIVANTA_TRY_VOID(ensure_private_directory(path));
    return path;
}

Result<std::filesystem::path> ensure_data_directory() {
    return ensure_data_directory(data_directory_inputs_from_environment());
}

}  // namespace brivanta::core
