#include "resident/resident_main.hpp"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>

#include "platform/runtime_dir.hpp"
#include "platform/window_system.hpp"
#include "resident/close_resident.hpp"
#include "resident/resident_loop.hpp"
#include "resident/resident_options.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

void show_error_box(const std::string& text) {
    const auto message = "Lumetra：" + text;
    std::fprintf(stderr, "%s\n", message.c_str());
    QMessageBox box(QMessageBox::Critical, "Lumetra", QString::fromStdString(message));
    box.exec();
}

}  // namespace

int resident_main(int argc, char** argv, const core::Environment& environment) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (is_exit_command(args)) {
        const auto runtime = platform::resolve_runtime_dir(platform::runtime_dir_inputs(environment));
        return runtime ? close_running_resident(*runtime) : 0;
    }
    settings::resolve_ui_language_at_start(environment);
    if (asks_for_help(args)) {
        const std::string usage = resident_usage_text();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return 0;
    }
    // Qt aborts the process when it cannot reach the display; ask the platform layer first. There
    // is no box without a display: the line on standard error and the status tell.
    if (auto probe = platform::window_system().monitors(); !probe) {
        std::fprintf(stderr, "Lumetra：%s\n", settings::pick_ui_text_pair(probe.error().message()).c_str());
        return 1;
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // The console program's probe and smoke modes (`lumetra-cli --idle-probe`, `--resident-smoke`)
    // arrive here as the only argument: they answer with the exit status, never with a box.
    const ResidentRun run{args.size() == 1 && args[0] == "--idle-probe", args.size() == 1 && args[0] == "--resident-smoke"};
    auto ran = run_resident_loop(args, environment, run);
    if (run.idle_probe || run.smoke) {
        if (ran) return 0;
        std::fprintf(stderr, "%s\n", ran.error().message().zh.c_str());
        return 1;
    }
    if (!ran) show_error_box(settings::pick_ui_text_pair(ran.error().message()));
    return 0;
}

}  // namespace brivanta::resident
