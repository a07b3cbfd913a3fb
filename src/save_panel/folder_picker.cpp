#include "save_panel/folder_picker.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/file_io/unique_fd.hpp"
#include "platform/process.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::save_panel {
namespace {

// Runs the dialog and reads the chosen folder from its standard output.
FolderPicked run_picker(const std::string& title) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(core::Error::from_errno(errno, {"打开目录选择器", "Opening the folder picker"}));
    }
    core::UniqueFd read_end(ends[0]);
    core::UniqueFd write_end(ends[1]);
    auto dialog = platform::Process::spawn({.program = "/usr/bin/zenity",
                                            .arguments = {"--file-selection", "--directory", "--title=" + title},
                                            .environment_overrides = {},
                                            .standard_output = write_end.get()});
    write_end = core::UniqueFd();
    if (!dialog) return std::unexpected(std::move(dialog).error());
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(read_end.get(), buffer, sizeof buffer);
        if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR) break;
    }
    auto ended = dialog->wait(std::nullopt);
    if (!ended) return std::unexpected(std::move(ended).error());
    return folder_from_picker_output(**ended, output);
}

}  // namespace

FolderPicked folder_from_picker_output(int exit_code, const std::string& output) {
    if (exit_code == 1) return std::optional<std::filesystem::path>{};
    std::string path = output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (exit_code != 0 || path.empty() || path.front() != '/') {
        return std::unexpected(core::Error::unavailable(
            {"目录选择器没有给出目录（退出码 " + std::to_string(exit_code) + "）",
             "The folder picker gave no folder (exit code " + std::to_string(exit_code) + ")"}));
    }
    return std::optional<std::filesystem::path>{std::filesystem::path(path)};
}

FolderPicker desktop_folder_picker(ui::App& app) {
    return [&app](const core::BilingualText& prompt, std::function<void(FolderPicked)> done) {
        const std::string title = settings::pick_ui_text_pair(prompt);
        app.background()
            .spawn<FolderPicked>([title] { return run_picker(title); },
                                 [done = std::move(done)](FolderPicked picked) { done(std::move(picked)); })
            .detach();
    };
}

}  // namespace brivanta::save_panel
