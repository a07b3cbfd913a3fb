/*
 * Both functions move the request into a background job and detach the resulting task, because the
 * temporary handle would otherwise cancel at the end of the statement and the answer would be
 * dropped.
 */
#include "ui/file_dialog.hpp"

#include <utility>

namespace brivanta::ui {

void ask_file_dialog(App& app, platform::FileDialogRequest request,
                     std::function<void(platform::FileDialogAnswer)> done, std::filesystem::path suggested) {
    // The job holds its pool thread until the user answers, so other jobs need another free
    // worker.
    app.background()
        .spawn<platform::FileDialogAnswer>(
            [request = std::move(request), suggested = std::move(suggested)] { return platform::run_file_dialog(request, suggested); },
            [done = std::move(done)](platform::FileDialogAnswer answer) { done(std::move(answer)); })
        .detach();
}

void ask_files_dialog(App& app, platform::FileDialogRequest request,
                      std::function<void(platform::FilesDialogAnswer)> done) {
    app.background()
        .spawn<platform::FilesDialogAnswer>(
            [request = std::move(request)] { return platform::run_files_dialog(request); },
            [done = std::move(done)](platform::FilesDialogAnswer answer) { done(std::move(answer)); })
        .detach();
}

}  // namespace brivanta::ui
