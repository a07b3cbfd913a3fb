#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "main_window/state/tool_job_status.hpp"

// The QR generator's state apart from its window: the typed text's options and their generation,
// the one job that runs (making the code, or preparing its copy), the status line and the close
// protocol. A job's completion counts only while the job slot still holds its token; an edit
// during a job bumps the generation, and the completion then starts the next generation.
namespace brivanta::main_window {

inline constexpr std::size_t kQrTextMaxBytes = 4096;
inline constexpr std::uint32_t kQrScales[] = {2, 4, 8, 16};
inline constexpr int kQrDebounceMs = 250;

enum class QrJobState : std::uint8_t { generating = 0, copying = 1, idle = 2 };
// A job to start: its cancel token and the options generation it was made for.
struct QrJobTicket {
    core::CancelToken token;
    std::uint64_t generation = 0;
    std::uint32_t scale = 4;
};

// What the view does after a completion.
enum class QrNext : std::uint8_t { nothing, generate, close };

class QrGeneratorState {
public:
    std::uint32_t scale() const { return scale_; }
    QrJobState state() const { return static_cast<QrJobState>(job_.job().state()); }
    bool closing() const { return job_.job().closing(); }
    bool busy() const { return job_.job().busy(); }
    std::uint64_t options_generation() const { return job_.options_generation(); }
    // The generated code's size when it is the current result.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> current_size() const;
    const std::optional<core::BilingualText>& status() const { return job_.message(); }
    bool status_is_error() const { return job_.message_is_error(); }

    // An edit of the text (`bytes` long): the result goes, and true when the debounce should
    // start again (a text of 1 to 4096 bytes).
    bool edit(std::size_t bytes);
    // Enter, a fired debounce, a scale change or a stale completion: the job to run, or none
    // (closing, a job running, a composition open, or a text out of range, which says so).
    std::optional<QrJobTicket> start_generation(std::size_t bytes, bool composing);
    // True when the scale changed and the code is to be made at once.
    bool set_scale(std::uint32_t scale, std::size_t bytes);
    // A generation's end: `made` holds the code's size on success.
    QrNext finish_generation(const core::CancelToken& token, const core::Result<std::pair<std::uint32_t, std::uint32_t>>& made,
                             std::size_t bytes, bool debounce_pending);
    // Copy: refused without a current result, while busy or composing, or when the clipboard's
    // change count could not be read (which says so): without it a newer copy could be overwritten.
    std::optional<QrJobTicket> start_copy(bool clipboard_state_read, bool composing);
    // `written` is the clipboard write's outcome; a job overtaken by an edit or cancel says so
    // instead. The caller releases what it prepared unless this returned true for a write.
    QrNext finish_copy(const core::CancelToken& token, const std::optional<core::Result<void>>& written);
    // True when the copy's payloads should be written (the job is current and not cancelled).
    bool copy_still_wanted(const core::CancelToken& token) const;
    // Edit or save: only with a current result, idle and without an open composition.
    bool may_edit(bool composing) const { return !busy() && !composing && current_size().has_value(); }
    // The tool window could not open: its error stands as the status.
    void edit_failed(core::BilingualText text) { job_.say(std::move(text), true); }
    void cancel();
    // The close button or Escape when idle: true when the window may close now; a running job is
    // cancelled and the window closes when it returns.
    bool request_close() { return job_.request_close(); }

    ToolStatusRow status_row(std::size_t bytes, bool composing) const;
    // The preview box's text while there is no picture.
    core::BilingualText placeholder() const;

private:
    void retire();
    std::optional<QrJobTicket> begin(QrJobState state);

    std::uint32_t scale_ = 4;
    ToolJobStatus job_{static_cast<std::uint8_t>(QrJobState::idle)};
    std::optional<std::pair<std::uint32_t, std::uint32_t>> result_size_;
    std::uint64_t result_generation_ = 0;
};

}  // namespace brivanta::main_window
