#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "barcode/barcode_scan.hpp"
#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "main_window/state/tool_job_status.hpp"

// The barcode scanner window's state apart from its window: the chosen formats and options and
// their generation, the one scan that runs with its progress, the report and its pages of
// results, the selection, the copies and the close protocol.
namespace brivanta::main_window {

inline constexpr std::size_t kBarcodePageSize = 32;
inline constexpr std::size_t kBarcodeCopyAllLimit = 2'097'152;
inline constexpr std::size_t kBarcodeShownCharacters = 160;

// A scan to start: what it reads, and the token and generation its completion brings back.
struct BarcodeScanTicket {
    barcode::BarcodeScanRequest request;
    std::uint64_t generation = 0;
};

// What the window does after a completion.
enum class BarcodeNext : std::uint8_t { redraw, nothing, close };

class BarcodeToolState {
public:
    BarcodeToolState() { formats_.fill(true); }

    const std::array<bool, barcode::kBarcodeFormatCount>& formats() const { return formats_; }
    bool all_formats() const;
    bool any_format() const;
    bool inverted() const { return inverted_; }
    bool running() const { return job_.job().running(); }
    bool closing() const { return job_.job().closing(); }
    bool busy() const { return job_.job().busy(); }
    std::uint64_t options_generation() const { return job_.options_generation(); }
    const std::optional<barcode::BarcodeScanReport>& report() const { return report_; }
    std::size_t result_count() const { return report_ ? report_->results.size() : 0; }
    std::size_t page() const { return page_; }
    std::size_t page_count() const;
    std::optional<std::size_t> selected() const { return selected_; }
    const barcode::BarcodeScanProgress& progress() const { return progress_; }
    bool may_scan() const { return !busy() && any_format(); }

    // Options (ignored while busy): each drops the report and says the options changed.
    void toggle_format(std::size_t index);
    // All seven off when all are on, else all on.
    void toggle_all();
    void toggle_inverted();

    // The scan to run on `source`, or none: busy, or no format (which says so).
    std::optional<BarcodeScanTicket> start_scan(std::shared_ptr<const image::BgraImage> source);
    // The poll's copy of the running scan's progress; true when it changed. False, and nothing
    // copied, once the slot no longer holds a scan of `generation`.
    bool poll_progress(std::uint64_t generation);
    bool polling(std::uint64_t generation) const;
    // The scan's end. Its outcome counts only while the slot holds its token and generation; a
    // scan that returns into a closing window makes the window close.
    BarcodeNext finish_scan(const core::CancelToken& token, std::uint64_t generation,
                            core::Result<barcode::BarcodeScanReport> outcome);
    // Escape or Cancel while a scan runs.
    void cancel();

    // Selection and paging (ignored while busy).
    void select(std::size_t index);
    void go_to_page(std::size_t index);

    // The text to put on the clipboard, with the status saying so; none while busy, without a
    // selection or results, or for a text the text clipboard cannot hold (which says so).
    std::optional<std::string> copy_selected();
    std::optional<std::string> copy_all();
    // The clipboard refused a copy: its error stands as the status.
    void copy_failed(core::BilingualText text) { job_.say(std::move(text), true); }

    // The close button or Escape when idle: true when the window may close now; a running scan
    // is cancelled and the window closes when it returns.
    bool request_close() { return job_.request_close(); }

    ToolStatusRow status_row() const;
    // The text of the state the scan is in, which also fills the results area without results.
    core::BilingualText derived_text() const;

private:
    void options_changed();

    std::array<bool, barcode::kBarcodeFormatCount> formats_{};
    bool inverted_ = false;
    ToolJobStatus job_;
    std::shared_ptr<barcode::BarcodeScanProgressSlot> progress_slot_;
    barcode::BarcodeScanProgress progress_;
    std::optional<barcode::BarcodeScanReport> report_;
    std::optional<std::size_t> selected_;
    std::size_t page_ = 0;
};

// A result's text as its row shows it: tab, line feed and carriage return as \t, \n and \r,
// other control, bidirectional and invisible format characters as \u{hex}, cut after 160
// characters with "…"; an empty text says so.
core::BilingualText barcode_display_text(std::string_view text);

}  // namespace brivanta::main_window
