#include "studio/main_window_mode.hpp"

#include "core/data_directory.hpp"
#include "main_window/main_window.hpp"
#include "main_window/main_window_handover.hpp"
#include "platform/clipboard_owner.hpp"
#include "platform/file_manager.hpp"
#include "platform/runtime_dir.hpp"
#include "settings/preferences.hpp"
#include "settings/ui_language.hpp"
#include "studio/barcode_tool_view.hpp"
#include "studio/history_video_player.hpp"
#include "studio/history_video_popup.hpp"
#include "studio/resident_notice.hpp"
#include "toolbar/theme.hpp"
#include "tools/image_tool_window.hpp"
#include "video/video_open_recent.hpp"
#include "video/video_view_recent.hpp"

namespace brivanta::studio {

std::optional<main_window::MainPage> main_window_page_of(const TableJob& job, std::span<const std::string> args) {
    if (job.option == "--history") return main_window::MainPage::history;
    if (job.option == "--pin-workspace") return main_window::MainPage::pins;
    if (job.option != "--settings") return std::nullopt;
    const auto page = main_window::main_page_of(parse_main_window_page(args));
    // The settings and their shortcut help are the settings window's pages.
    if (!page || *page == main_window::MainPage::settings || *page == main_window::MainPage::help) return std::nullopt;
    return page;
}

core::Result<void> run_main_window(const core::Environment& environment, main_window::MainPage page) {
    settings::resolve_ui_language_at_start(environment);
    BRIVANTA_TRY(auto data_dir, core::resolve_data_dir(core::data_directory_inputs(environment)));
    BRIVANTA_TRY(auto runtime_dir, platform::ensure_runtime_dir(platform::runtime_dir_inputs(environment)));
    BRIVANTA_TRY(auto trash_dir, platform::home_trash_directory(environment.xdg_data_home, environment.home));
    BRIVANTA_TRY(auto app, ui::App::create());
    if (const auto running = main_window::find_running_main_window()) return main_window::request_main_page(*running, page);
    clipboard::ClipboardKeeper keeper;
    BRIVANTA_TRY(keeper.owner, platform::own_clipboard_owner_program());
    keeper.resident = resident_clipboard(environment);
    auto barcodes = barcode_view_builder(keeper);
    main_window::MainWindowServices services{data_dir, runtime_dir, trash_dir, std::move(keeper)};
    services.experimental_media = environment.experimental_media == "1";
    // A generated picture has no file: nothing it was made from can be overwritten by its save.
    services.open_image_tools = [](ui::App& on, std::shared_ptr<const image::BgraImage> image) -> core::Result<void> {
        BRIVANTA_TRY_VOID(tools::open_image_tool_window(on, std::move(image), {}));
        return core::ok();
    };
    services.open_video_player = embedded_history_video_player();
    auto recent = video::recent_videos_file_path(environment);
    services.open_video_popup = popup_history_video(services.clipboard, recent ? std::optional(std::move(*recent)) : std::nullopt);
    const auto places = settings::settings_places(data_dir, environment);
    std::optional<core::Error> failed;
    app->run([&](ui::App& running) {
        theme::ensure_theme_state(running, [places] { return theme::theme_settings_of(settings::load_settings(places)); });
        // The image tools window the QR generator opens offers the barcode scanner too.
        running.set_global(std::move(barcodes));
        auto opened = main_window::open_main_window(running, services, page);
        if (!opened) {
            failed = std::move(opened).error();
            running.quit();
        }
    });
    // The window and a popup it held go with the app; a change of the recent-videos file a popup
    // started is finished before the process ends.
    app.reset();
    video::await_recent_video_changes();
    if (failed) return std::unexpected(std::move(*failed));
    return {};
}

}  // namespace brivanta::studio
