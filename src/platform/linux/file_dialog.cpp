#include "platform/file_dialog.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "core/file_io/unique_fd.hpp"
#include "platform/process.hpp"

namespace brivanta::platform {

namespace {

constexpr const char* kDialogProgram = "/usr/bin/zenity";

core::Error no_answer(FileDialogKind kind, int exit_code) {
    const std::string code = std::to_string(exit_code);
    if (kind == FileDialogKind::save_file) {
        return core::Error::unavailable({"保存对话框没有给出文件名（退出码 " + code + "）",
                                         "The save dialog gave no file name (exit code " + code + ")"});
    }
    if (kind == FileDialogKind::choose_folder) {
        return core::Error::unavailable({"目录选择器没有给出目录（退出码 " + code + "）",
                                         "The folder picker gave no folder (exit code " + code + ")"});
    }
    return core::Error::unavailable({"文件选择器没有给出文件（退出码 " + code + "）",
                                     "The file picker gave no file (exit code " + code + ")"});
}

// Runs the dialog program with `arguments` and gives its exit code and standard output.
core::Result<std::pair<int, std::string>> run_dialog_program(std::vector<std::string> arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(core::Error::from_errno(errno, {"打开文件选择器", "Opening the file picker"}));
    }
    core::UniqueFd read_end(ends[0]);
    core::UniqueFd write_end(ends[1]);
    auto dialog = Process::spawn({.program = kDialogProgram,
                                  .arguments = std::move(arguments),
                                  .environment_overrides = {},
                                  .standard_output = write_end.get()});
    // Only the child keeps the write end, so the read below ends when the dialog does.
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
    return std::pair{**ended, std::move(output)};
}

}  // namespace

FileDialogAnswer file_dialog_answer(FileDialogKind kind, int exit_code, const std::string& output) {
    if (exit_code == 1) return std::optional<std::filesystem::path>{};
    std::string path = output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (exit_code != 0 || path.empty() || path.front() != '/') return std::unexpected(no_answer(kind, exit_code));
    return std::optional<std::filesystem::path>{std::filesystem::path(path)};
}

FileDialogAnswer run_file_dialog(const FileDialogRequest& request, const std::filesystem::path& suggested) {
    std::vector<std::string> arguments{"--file-selection"};
    if (request.kind == FileDialogKind::choose_folder) arguments.emplace_back("--directory");
    if (request.kind == FileDialogKind::save_file) {
        arguments.emplace_back("--save");
        if (!suggested.empty()) arguments.push_back("--filename=" + suggested.string());
    }
    arguments.push_back("--title=" + request.title);
    auto ran = run_dialog_program(std::move(arguments));
    if (!ran) return std::unexpected(std::move(ran).error());
    return file_dialog_answer(request.kind, ran->first, ran->second);
}

FilesDialogAnswer files_dialog_answer(int exit_code, const std::string& output) {
    std::vector<std::filesystem::path> paths;
    if (exit_code == 1) return paths;
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t start = 0;
    while (exit_code == 0 && start < text.size()) {
        const std::size_t end = std::min(text.find(kFilesSeparator, start), text.size());
        const std::string path = text.substr(start, end - start);
        if (path.empty() || path.front() != '/') break;
        paths.emplace_back(path);
        start = end + 1;
    }
    if (exit_code != 0 || paths.empty() || start < text.size()) {
        return std::unexpected(no_answer(FileDialogKind::open_files, exit_code));
    }
    return paths;
}

FilesDialogAnswer run_files_dialog(const FileDialogRequest& request) {
    auto ran = run_dialog_program({"--file-selection", "--multiple", std::string("--separator=") + kFilesSeparator,
                                   "--title=" + request.title});
    if (!ran) return std::unexpected(std::move(ran).error());
    return files_dialog_answer(ran->first, ran->second);
}

}  // namespace brivanta::platform
