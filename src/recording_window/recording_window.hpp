#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "grab/remote_display.hpp"
#include "recording/audio_input_check.hpp"
#include "recording/recording_session.hpp"
#include "recording_window/preview_player.hpp"
#include "recording_window/recording_keys.hpp"
#include "recording_window/recording_options.hpp"
#include "recording_window/recording_popups.hpp"
#include "ui/app.hpp"

// The recording control window: a bar beside (outside) the chosen region with the start delay,
// frame rate, format, sound sources, record, pause, drawing and close; the countdown centred on
// the region; the frame around the region; drawing over it while recording; and, once the take
// is written, the preview over the region with play, seek, copy, Save As, GIF and re-record.
namespace brivanta::recording_window {

struct RecordingWindowStart {
    core::DesktopRect region;
    std::filesystem::path data_dir;  // recording.json and the recordings folder
    // Puts the take's file on the clipboard; empty: copying says it is not available.
    std::function<core::Result<void>(const std::filesystem::path&)> copy_file;
    // The pictures recorded; empty: the live desktop.
    recording::FrameSourceFactory frames;
    // BRIVANTA_EXPERIMENTAL_MEDIA is "1": the next recording's mix steps, device choice and
    // input check are offered.
    bool experimental_media = false;
    // The remote display state of the process: in the remote-compatible mode the tip bubbles are
    // not left out of captures.
    grab::RemoteDisplayState capture_state = 0;
};

// Refuses a region the recorder cannot take (with its message) before anything opens.
core::Result<ui::WindowHandle> open_recording_window(ui::App& app, RecordingWindowStart start);

// What the window shows now, for the self-test and the display tests.
struct RecordingWindowProbe {
    WindowPhase phase = WindowPhase::ready;
    bool paused = false;
    bool stopping = false;
    std::string timer;
    std::optional<std::string> status;
    std::uint64_t frames = 0;
    std::optional<std::filesystem::path> take;
    std::optional<std::uint32_t> countdown;  // the number the countdown window shows
    std::optional<platform::PhysicalRect> countdown_bounds;
    std::optional<PreviewSnapshot> preview;
    std::optional<platform::PhysicalRect> preview_bounds;
    platform::PhysicalRect bounds;  // the control window
    bool drawing = false;
    bool border_shown = false;
    std::size_t markup_count = 0;
    bool gif_running = false;
    std::optional<std::filesystem::path> gif;
    std::optional<platform::PhysicalRect> size_hint;  // the region-size bubble while it shows
    std::optional<std::string> tooltip;               // the hovered control's tip while it shows
    std::optional<platform::PhysicalRect> tooltip_bounds;
    std::optional<platform::PhysicalRect> notice_bounds;  // the status line's bubble while it shows
    platform::NativeWindow notice_window = 0;             // its window, once made
    std::optional<RecordingPopup> popup;                  // the open popup
    RecordingOptions options;
    std::uint8_t quality_candidate = 7;                   // 7: the current settings
    // The sound popup's device lists as last loaded (empty before) and the input check's state.
    recording::AudioDeviceList output_devices;
    recording::AudioDeviceList input_devices;
    std::optional<recording::AudioInputCheckSnapshot> input_check;
    bool input_check_stopping = false;
};
std::optional<RecordingWindowProbe> recording_window_probe(ui::App& app, ui::WindowHandle window);

// Acts as a click on the control with this id ("rec-record", "rec-pause", "preview-play", …).
core::Result<void> click_recording_control(ui::App& app, ui::WindowHandle window, std::string_view id);
// As the pointer entering the control with this id (none: leaving the bar), its tip shown at once
// beside the bar's start.
core::Result<void> hover_recording_control(ui::App& app, ui::WindowHandle window, std::optional<std::string_view> id);
// Shows a notice in the window's status line for six seconds.
core::Result<void> show_recording_notice(ui::App& app, ui::WindowHandle window, core::BilingualText text);
// Seeks the preview to a fraction of the take.
core::Result<void> seek_recording_preview(ui::App& app, ui::WindowHandle window, float fraction);

}  // namespace brivanta::recording_window
