#pragma once

#include <optional>
#include <span>
#include <string>

#include "capture_window/capture_window_host.hpp"
#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"

// The recording windows in `lumetra-studio`: the opener the capture window's record button
// calls, and `--recording-ui-smoke`.
namespace brivanta::studio {

// Opens the recording control window beside the selection; its takes go to the data directory's
// recordings folder and its copies to the clipboard through the resident (or a background owner).
capture_window::LongCaptureOpener recording_window_opener(const core::Environment& environment,
                                                          clipboard::ResidentClipboard* resident);

// None unless the arguments hold `--recording-ui-smoke`; otherwise the self-test's outcome, its
// report written to target/qa/recording-ui-smoke.json and printed.
std::optional<core::Result<void>> run_recording_mode_of(std::span<const std::string> args,
                                                        const core::Environment& environment);

}  // namespace brivanta::studio
