#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brivanta::core {

// Every environment variable the program reads, taken once by the program entry
// (`Environment::from_process`) before any thread starts, and handed to the code that needs it
// through its constructor, options or parameters. Nothing else reads the process environment, so
// a test builds this value instead of setting variables, and no part of the program can see a
// variable change halfway. A field holds the raw value: absent when the variable is unset, empty
// when it is set to nothing; the code that uses it applies its own rule, which its comment states.
struct Environment {
    // Our own switches.
    std::optional<std::string> data_dir{};              // BRIVANTA_DATA_DIR
    std::optional<std::string> language{};              // BRIVANTA_LANGUAGE
    std::optional<std::string> startup_trace{};         // BRIVANTA_STARTUP_TRACE
    std::optional<std::string> gdi_capture_strategy{};  // BRIVANTA_GDI_CAPTURE_STRATEGY
    std::optional<std::string> device_black_ddb_warm{}; // BRIVANTA_QA_DEVICE_BLACK_DDB_WARM
    std::optional<std::string> remote_display{};        // BRIVANTA_REMOTE_DISPLAY
    std::optional<std::string> ocr_asset_dir{};         // BRIVANTA_OCR_ASSET_DIR
    std::optional<std::string> surface_qa_case{};       // BRIVANTA_SURFACE_QA_CASE
    std::optional<std::string> pin_smoke_case{};        // BRIVANTA_PIN_SMOKE_CASE
    std::optional<std::string> pin_menu_qa_dir{};       // BRIVANTA_PIN_MENU_QA_DIR
    // Set (to anything): a zoomed pin window always moves first and draws afterwards.
    std::optional<std::string> pin_zoom_place_first{};  // BRIVANTA_PIN_ZOOM_PLACE_FIRST
    // Set by the console for the GUI program it starts; the resident program's notifications
    // read it.
    std::optional<std::string> no_resident_notify{};    // BRIVANTA_QA_NO_RESIDENT_NOTIFY
    // The capture run's switches and the request stamp the starter of a capture passes.
    std::optional<std::string> startup_request_qpc{};   // BRIVANTA_STARTUP_REQUEST_QPC
    std::optional<std::string> startup_serial{};        // BRIVANTA_STARTUP_SERIAL
    std::optional<std::string> startup_surface{};       // BRIVANTA_STARTUP_SURFACE
    std::optional<std::string> capture_backend{};       // BRIVANTA_CAPTURE_BACKEND
    std::optional<std::string> tray_dispatch_trace{};   // BRIVANTA_TRAY_DISPATCH_TRACE
    // "0" keeps the resident program from pre-starting a standby capture process.
    std::optional<std::string> capture_standby{};       // BRIVANTA_CAPTURE_STANDBY
    // "1": the resident's trigger listener takes synthetic (XTEST) input as physical, for tests
    // under a virtual X server, where all input is synthetic.
    std::optional<std::string> trigger_xtest{};         // BRIVANTA_QA_TRIGGER_XTEST
    // The UI framework's legacy-bounds switch: "1" creates the capture window at the desktop's
    // rectangle at once instead of small first.
    std::optional<std::string> ui_legacy_bounds{};      // BRIVANTA_UI_LEGACY_BOUNDS
    std::optional<std::string> pin_handoff_qa{};        // BRIVANTA_PIN_HANDOFF_QA
    // "1": each recognition started in the capture window writes its click trace.
    std::optional<std::string> ocr_click_trace{};       // BRIVANTA_OCR_CLICK_TRACE
    // "1": set by the console for the GUI program it starts and waits for. That program reports a
    // failure by its standard-error line and exit status alone: a modal box would keep the
    // console waiting for someone to close it, and a script has no one there.
    std::optional<std::string> console_child{};         // BRIVANTA_CONSOLE_CHILD
    // "1": the experimental media features (the main window's unfinished-recordings panel).
    std::optional<std::string> experimental_media{};    // BRIVANTA_EXPERIMENTAL_MEDIA

    // The system's.
    std::optional<std::string> display{};          // DISPLAY
    std::optional<std::string> home{};             // HOME
    std::optional<std::string> xdg_config_home{};  // XDG_CONFIG_HOME
    std::optional<std::string> xdg_data_home{};    // XDG_DATA_HOME
    std::optional<std::string> xdg_cache_home{};   // XDG_CACHE_HOME
    std::optional<std::string> xdg_runtime_dir{};  // XDG_RUNTIME_DIR
    std::optional<std::string> lc_all{};           // LC_ALL
    std::optional<std::string> lc_messages{};      // LC_MESSAGES
    std::optional<std::string> lang{};             // LANG
    std::optional<std::string> xrdp_session{};     // XRDP_SESSION
    std::optional<std::string> ssh_connection{};   // SSH_CONNECTION
    // The proxy variables, both spellings of each.
    std::optional<std::string> all_proxy_upper{};    // ALL_PROXY
    std::optional<std::string> all_proxy{};          // all_proxy
    std::optional<std::string> https_proxy_upper{};  // HTTPS_PROXY
    std::optional<std::string> https_proxy{};        // https_proxy
    std::optional<std::string> http_proxy_upper{};   // HTTP_PROXY
    std::optional<std::string> http_proxy{};         // http_proxy
    std::optional<std::string> no_proxy{};           // no_proxy
    std::optional<std::string> no_proxy_upper{};     // NO_PROXY

    // Reads every variable of the table. Call it once, in the program entry.
    static Environment from_process();
};

using EnvironmentField = std::optional<std::string> Environment::*;

// One row of the table: a variable's name and the field that holds it.
struct EnvironmentVariable {
    std::string_view name;
    EnvironmentField field;
};

// The table, one row per field above.
std::span<const EnvironmentVariable> environment_variables();

// The variable a field holds, for messages and for the environment of a child process.
std::string_view environment_variable_name(EnvironmentField field);

// "NAME=value", an entry of a child process's environment.
std::string environment_entry(EnvironmentField field, std::string_view value);

}  // namespace brivanta::core
