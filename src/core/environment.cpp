#include "core/environment.hpp"

#include <cstdlib>

namespace brivanta::core {
namespace {

using E = Environment;

constexpr EnvironmentVariable kVariables[] = {
    {"BRIVANTA_DATA_DIR", &E::data_dir},
    {"BRIVANTA_LANGUAGE", &E::language},
    {"BRIVANTA_STARTUP_TRACE", &E::startup_trace},
    {"BRIVANTA_GDI_CAPTURE_STRATEGY", &E::gdi_capture_strategy},
    {"BRIVANTA_QA_DEVICE_BLACK_DDB_WARM", &E::device_black_ddb_warm},
    {"BRIVANTA_REMOTE_DISPLAY", &E::remote_display},
    {"BRIVANTA_OCR_ASSET_DIR", &E::ocr_asset_dir},
    {"BRIVANTA_SURFACE_QA_CASE", &E::surface_qa_case},
    {"BRIVANTA_PIN_SMOKE_CASE", &E::pin_smoke_case},
    {"BRIVANTA_PIN_MENU_QA_DIR", &E::pin_menu_qa_dir},
    {"BRIVANTA_PIN_ZOOM_PLACE_FIRST", &E::pin_zoom_place_first},
    {"BRIVANTA_QA_NO_RESIDENT_NOTIFY", &E::no_resident_notify},
    {"BRIVANTA_STARTUP_REQUEST_QPC", &E::startup_request_qpc},
    {"BRIVANTA_STARTUP_SERIAL", &E::startup_serial},
    {"BRIVANTA_STARTUP_SURFACE", &E::startup_surface},
    {"BRIVANTA_CAPTURE_BACKEND", &E::capture_backend},
    {"BRIVANTA_TRAY_DISPATCH_TRACE", &E::tray_dispatch_trace},
    {"BRIVANTA_CAPTURE_STANDBY", &E::capture_standby},
    {"BRIVANTA_QA_TRIGGER_XTEST", &E::trigger_xtest},
    {"BRIVANTA_UI_LEGACY_BOUNDS", &E::ui_legacy_bounds},
    {"BRIVANTA_PIN_HANDOFF_QA", &E::pin_handoff_qa},
    {"BRIVANTA_OCR_CLICK_TRACE", &E::ocr_click_trace},
    {"BRIVANTA_CONSOLE_CHILD", &E::console_child},
    {"BRIVANTA_EXPERIMENTAL_MEDIA", &E::experimental_media},
    {"DISPLAY", &E::display},
    {"HOME", &E::home},
    {"XDG_CONFIG_HOME", &E::xdg_config_home},
    {"XDG_DATA_HOME", &E::xdg_data_home},
    {"XDG_CACHE_HOME", &E::xdg_cache_home},
    {"XDG_RUNTIME_DIR", &E::xdg_runtime_dir},
    {"LC_ALL", &E::lc_all},
    {"LC_MESSAGES", &E::lc_messages},
    {"LANG", &E::lang},
    {"XRDP_SESSION", &E::xrdp_session},
    {"SSH_CONNECTION", &E::ssh_connection},
    {"ALL_PROXY", &E::all_proxy_upper},
    {"all_proxy", &E::all_proxy},
    {"HTTPS_PROXY", &E::https_proxy_upper},
    {"https_proxy", &E::https_proxy},
    {"HTTP_PROXY", &E::http_proxy_upper},
    {"http_proxy", &E::http_proxy},
    {"no_proxy", &E::no_proxy},
    {"NO_PROXY", &E::no_proxy_upper},
};

}  // namespace

Environment Environment::from_process() {
    Environment environment;
    for (const auto& variable : kVariables) {
        // The names are literals of the table, so each is NUL-terminated.
        if (const char* value = std::getenv(variable.name.data())) environment.*variable.field = value;
    }
    return environment;
}

std::span<const EnvironmentVariable> environment_variables() { return kVariables; }

std::string_view environment_variable_name(EnvironmentField field) {
    for (const auto& variable : kVariables) {
        if (variable.field == field) return variable.name;
    }
    return {};  // every field has a row: the table test holds it
}

std::string environment_entry(EnvironmentField field, std::string_view value) {
    std::string entry(environment_variable_name(field));
    entry += '=';
    entry += value;
    return entry;
}

}  // namespace brivanta::core
