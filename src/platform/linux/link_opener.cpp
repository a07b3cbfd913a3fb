#include "platform/link_opener.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/process.hpp"

namespace brivanta::platform {
namespace {

bool has_allowed_scheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool has_control(std::string_view url) {
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

}  // namespace

std::optional<std::filesystem::path> find_link_opener(std::string_view search_path) {
    while (!search_path.empty()) {
        const auto colon = search_path.find(':');
        const std::string_view folder = search_path.substr(0, colon);
        search_path = colon == std::string_view::npos ? std::string_view() : search_path.substr(colon + 1);
        if (folder.empty() || folder.front() != '/') continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / "xdg-open";
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

core::Result<void> open_link(std::string_view url) {
    const char* path = std::getenv("PATH");
    return open_link_on_path(url, path != nullptr ? path : "");
}

core::Result<void> open_link_on_path(std::string_view url, std::string_view search_path) {
    // A leading "-" could never pass the scheme check, so the link cannot pose as an option.
    if (!has_allowed_scheme(url) || has_control(url)) {
        return core::Error::bad_input(
            {"只能打开 http、https 或 mailto 链接", "Only http, https or mailto links can be opened"});
    }
    const auto opener = find_link_opener(search_path);
    auto started = start_detached({.program = opener.value_or("/usr/bin/xdg-open"),
                                   .arguments = {std::string(url)},
                                   .environment_overrides = {}});
    if (!started) return std::unexpected(std::move(started).error());
    return {};
}

}  // namespace brivanta::platform
