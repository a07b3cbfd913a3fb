/*
 * Decides what the barcode scanner may do and says, without touching the window or the clipboard.
 * start_scan hands out a ticket, poll_progress copies the worker's counts while it runs, and
 * finish_scan takes the report only from the scan the job slot still holds. Changing an option
 * raises the generation and drops the report. Selection, paging and copying work on that report
 * and are refused while busy.
 */
#include "main_window/state/barcode_tool_state.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <new>

#include "ocr/graphemes.hpp"

namespace brivanta::main_window {
namespace {

const core::BilingualText kNul{"内容含 NUL，系统文本剪贴板无法完整复制",
                               "Contains NUL; the system text clipboard cannot copy it in full"};

bool escaped_as_code(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

bool BarcodeToolState::all_formats() const { return std::ranges::all_of(formats_, [](bool on) { return on; }); }
bool BarcodeToolState::any_format() const { return std::ranges::any_of(formats_, [](bool on) { return on; }); }

// Rounds up, with at least one page: 0 results give 1, 32 give (32 + 31) / 32 = 1, and 33 give 2.
std::size_t BarcodeToolState::page_count() const {
    return std::max<std::size_t>(1, (result_count() + kBarcodePageSize - 1) / kBarcodePageSize);
}

// The report belongs to the old options, so everything derived from it goes too: selection,
// progress and page. Callers have already refused a busy state.
void BarcodeToolState::options_changed() {
    job_.advance_generation();
    report_.reset();
    selected_.reset();
    progress_ = {};
    page_ = 0;
    job_.say({"选项已变化，点“识别”重新扫描", "Options changed; press Scan"}, false);
}

void BarcodeToolState::toggle_format(std::size_t index) {
    if (busy() || index >= formats_.size()) return;
    formats_[index] = !formats_[index];
    options_changed();
}

void BarcodeToolState::toggle_all() {
    if (busy()) return;
    formats_.fill(!all_formats());
    options_changed();
}

void BarcodeToolState::toggle_inverted() {
    if (busy()) return;
    inverted_ = !inverted_;
    options_changed();
}

std::optional<BarcodeScanTicket> BarcodeToolState::start_scan(std::shared_ptr<const image::BgraImage> source) {
    if (busy()) return std::nullopt;
    if (!any_format()) {
        job_.say({"请至少选择一种条码格式", "Select at least one barcode format"}, true);
        return std::nullopt;
    }
    // The same new number goes to the options, the job slot and the ticket, so finish_scan can
    // compare all three.
    const std::uint64_t generation = job_.advance_generation();
    // The old report is cleared only after the slot has accepted the job, so a refused start
    // leaves it on view.
    auto token = job_.job().start(generation, 0);
    if (!token) return std::nullopt;
    // Each scan gets a new slot shared with the worker, so counts from an earlier scan cannot show
    // up in this one.
    progress_slot_ = std::make_shared<barcode::BarcodeScanProgressSlot>();
    report_.reset();
    selected_.reset();
    job_.clear_message();
    progress_ = {};
    page_ = 0;
    BarcodeScanTicket ticket;
    ticket.request.source = std::move(source);
    for (std::size_t i = 0; i < formats_.size(); ++i) ticket.request.formats[i] = formats_[i];
    ticket.request.inverted = inverted_;
    ticket.request.cancel = std::move(*token);
    ticket.request.progress = progress_slot_;
    ticket.generation = generation;
    return ticket;
}

bool BarcodeToolState::polling(std::uint64_t generation) const {
    return job_.job().running() && job_.job().job_generation() == generation;
}

bool BarcodeToolState::poll_progress(std::uint64_t generation) {
    if (!polling(generation) || !progress_slot_) return false;
    barcode::BarcodeScanProgress now;
    {
        // The lock covers only the copy, so the worker is held up as little as possible.
        const std::lock_guard hold(progress_slot_->lock);
        now = progress_slot_->progress;
    }
    const bool changed = now != progress_;
    progress_ = now;
    return changed;
}

BarcodeNext BarcodeToolState::finish_scan(const core::CancelToken& token, std::uint64_t generation,
                                          core::Result<barcode::BarcodeScanReport> outcome) {
    // The generation is compared first, so a completion from another scan cannot end the one in
    // the slot.
    if (job_.job().job_generation() != generation || !job_.job().finish_if_matches(token)) return BarcodeNext::nothing;
    // The last poll may have come before the worker's final counts, so they are read once more
    // before the slot is let go.
    if (progress_slot_) {
        const std::lock_guard hold(progress_slot_->lock);
        progress_ = progress_slot_->progress;
    }
    progress_slot_.reset();
    // Closing comes before the outcome: the window was only waiting for this return, so the report
    // is not kept.
    if (closing()) return BarcodeNext::close;
    if (job_.options_generation() != generation) return BarcodeNext::nothing;
    if (outcome) {
        report_ = std::move(*outcome);
        selected_ = report_->results.empty() ? std::nullopt : std::optional<std::size_t>(0);
        job_.clear_message();
    } else if (core::is_cancelled_error(outcome.error())) {
        // Reached only when cancelling left no report. A cancelled scan that does deliver one
        // takes the branch above and keeps its results.
        job_.say({"已取消；尚未产生识别报告，可重新识别", "Cancelled before a scan report was ready; scan again"}, false);
    } else {
        job_.say(outcome.error().message(), true);
    }
    return BarcodeNext::redraw;
}

// Only asks the scan to stop; its ending still goes through finish_scan.
void BarcodeToolState::cancel() {
    if (!job_.job().cancel()) return;
    job_.say({"正在取消，已识别的候选会保留…", "Cancelling; recognized candidates will be kept…"}, false);
}

void BarcodeToolState::select(std::size_t index) {
    if (busy() || index >= result_count()) return;
    selected_ = index;
}

void BarcodeToolState::go_to_page(std::size_t index) {
    if (busy()) return;
    const std::size_t count = result_count();
    // Too large an index stops at the last page: with 70 results, (70 - 1) / 32 = 2, so index 5
    // becomes 2.
    page_ = count == 0 ? 0 : std::min(index, (count - 1) / kBarcodePageSize);
}

std::optional<std::string> BarcodeToolState::copy_selected() {
    if (busy() || !selected_ || *selected_ >= result_count()) return std::nullopt;
    const std::string& text = report_->results[*selected_].text;
    if (text.find('\0') != std::string::npos) {
        job_.say(kNul, true);
        return std::nullopt;
    }
    // Said before the caller has written anything; copy_failed replaces it if the clipboard
    // refuses.
    job_.say({"已复制当前项原始内容", "Copied the current item's original text"}, false);
    return text;
}

std::optional<std::string> BarcodeToolState::copy_all() {
    if (busy() || result_count() == 0) return std::nullopt;
    const auto& results = report_->results;
    // Starts with the line feeds between items: three texts of 5 bytes need 2 + 15 = 17. The check
    // for no results above keeps this from wrapping below zero.
    std::size_t total = results.size() - 1;
    for (const auto& result : results) {
        if (result.text.find('\0') != std::string::npos) {
            job_.say(kNul, true);
            return std::nullopt;
        }
    }
    for (const auto& result : results) {
        total += result.text.size();
        // Counted in bytes before anything is joined; a total exactly at the limit is still
        // allowed.
        if (total > kBarcodeCopyAllLimit) {
            job_.say({"复制内容超过预算", "Copy contents exceed the limit"}, true);
            return std::nullopt;
        }
    }
    std::string joined;
    try {
        // Reserves the exact total, so the appends below need no further memory and only this call
        // has to be guarded.
        joined.reserve(total);
    } catch (const std::bad_alloc&) {
        job_.say({"无法分配复制内容", "Unable to allocate clipboard contents"}, true);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += results[i].text;
    }
    const auto n = std::to_string(results.size());
    job_.say({"已复制 " + n + " 项原始内容（逐项换行）", "Copied " + n + " original values, separated by newlines"}, false);
    return joined;
}

core::BilingualText BarcodeToolState::derived_text() const {
    if (!report_) {
        if (!running()) return {"点“识别”开始扫描", "Press Scan to start"};
        const auto attempts = std::to_string(progress_.attempts);
        return {"正在识别… 已尝试 " + attempts + " 次", "Scanning… " + attempts + " attempts"};
    }
    const auto n = std::to_string(report_->results.size());
    switch (report_->stop) {
        case barcode::BarcodeScanStop::Complete:
            if (report_->results.empty()) return {"没有找到所选码制的条码", "No barcodes of the selected formats found"};
            return {"找到 " + n + " 个条码", "Found " + n + " barcodes"};
        case barcode::BarcodeScanStop::Cancelled: return {"已取消，保留 " + n + " 个结果", "Cancelled; kept " + n + " results"};
        case barcode::BarcodeScanStop::Limited: break;
    }
    return {"只扫描了一部分（" + report_->message.zh + "），找到 " + n + " 个",
            "Scanned partially (" + report_->message.en + "); found " + n};
}

ToolStatusRow BarcodeToolState::status_row() const {
    // A message that was set wins over the derived text, except during a scan, when the attempt
    // count is shown.
    if (const auto said = job_.message_row(); said && !running()) return *said;
    const auto kind = running() ? ToolStatusKind::busy : result_count() > 0 ? ToolStatusKind::information : ToolStatusKind::idle;
    return {derived_text(), kind};
}

core::BilingualText barcode_display_text(std::string_view text) {
    if (text.empty()) return {"（空内容）", "(empty content)"};
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        // Tested before the next character is read, so exactly 160 characters show in full and a
        // 161st becomes the ellipsis. An escape counts as one character however long it is
        // written.
        if (characters == kBarcodeShownCharacters) {
            shown += "…";
            break;
        }
        const auto point = ocr::code_point_at(text, at);
        const char32_t c = point.value;
        if (c == U'\t') shown += "\\t";
        else if (c == U'\n') shown += "\\n";
        else if (c == U'\r') shown += "\\r";
        else if (escaped_as_code(c)) shown += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        // A byte that starts no character shows as the replacement character, never raw.
        else if (c == U'\uFFFD') shown += "\uFFFD";
        else shown.append(text.substr(at, point.length));
        at += point.length;
    }
    return {shown, shown};
}

}  // namespace brivanta::main_window
