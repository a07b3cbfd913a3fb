#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ocr/ocr_result.hpp"

// The opt-in diagnostic that follows one recognition of the capture window from the user's action
// to its result on screen: one JSON line per phase on standard output, to measure the latency a
// user feels. Absent unless BRIVANTA_OCR_CLICK_TRACE is exactly "1"; every call on an absent trace
// does nothing.
namespace brivanta::capture_view {

class OcrClickTrace {
public:
    // The trace, when `switch_value` is "1", with its first phase written; else none.
    static std::shared_ptr<OcrClickTrace> begin(const std::optional<std::string>& switch_value, std::string_view first_phase);

    // Binds the trace to its request once and writes "task_submitted". A second binding is an
    // internal fault and is dropped.
    void bind(std::uint64_t request, std::uint8_t kind, ocr::OcrProfile profile);
    // Writes one record; `dwm_status` is the compositor flush's code for the phases that carry one.
    void append(std::string_view phase, std::uint64_t present_serial = 0, std::optional<std::int64_t> dwm_status = {});
    // Writes "scan_paint" the first time the scan overlay of the bound request is painted, never for
    // kind 3.
    void scan_painted(std::uint64_t request, std::uint8_t kind, std::uint64_t present_serial);

    // The record of one phase as it would be written (one line of compact JSON, no line feed).
    std::string record(std::string_view phase, std::uint64_t present_serial, std::optional<std::int64_t> dwm_status) const;
    std::uint64_t id() const { return id_; }

private:
    OcrClickTrace();

    std::chrono::steady_clock::time_point started_;
    std::uint64_t id_;
    std::optional<std::uint64_t> request_;
    std::uint8_t kind_ = 0;
    std::uint8_t profile_ = 0;
    std::atomic<bool> scan_painted_{false};
};

using SharedClickTrace = std::shared_ptr<OcrClickTrace>;

// The calls on a trace that may be absent.
inline void append_ocr_click_trace(const SharedClickTrace& trace, std::string_view phase, std::uint64_t present_serial = 0) {
    if (trace) trace->append(phase, present_serial);
}

}  // namespace brivanta::capture_view
