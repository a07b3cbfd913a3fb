/*
 * Both functions judge a path in lexically normalised form. The folder check tests each prefix
 * from the root down and stops at the first that fails, while the comparison works on text alone.
 */
#include "image/file_output.hpp"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace brivanta::image {

using core::Error;

Result<void> check_output_folder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return Error::bad_input({"输出目录为空", "The output folder is empty"});
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(folder, error).lexically_normal();
    if (error) return Error::from_errno(error.value(), {"解析输出目录", "resolving the output folder"});
    std::filesystem::path walked;
    for (const auto& part : absolute) {
        // A trailing slash makes the path end in an empty component, which names no further
        // folder.
        if (part.empty()) continue;
        walked /= part;
        // lstat describes a link itself, not its target, so a link to a directory fails the
        // S_ISDIR test below.
        struct stat info {};
        if (::lstat(walked.c_str(), &info) != 0) {
            return Error::from_errno(errno, {"读取输出目录", "reading the output folder"});
        }
        if (!S_ISDIR(info.st_mode)) {
            return Error::bad_input({"输出目录必须已存在且在本地可用，不能是链接或云端占位目录",
                                     "The output folder must exist locally and cannot be a link or cloud placeholder"});
        }
    }
    return core::ok();
}

bool paths_equal_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto normalise = [](const std::filesystem::path& path) {
        // Normalising keeps a trailing slash, so "/a/b/" is trimmed to match "/a/b"; the size test
        // keeps "/" whole.
        std::string text = path.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return icu::UnicodeString::fromUTF8(text);
    };
    return normalise(a).caseCompare(normalise(b), U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace brivanta::image
