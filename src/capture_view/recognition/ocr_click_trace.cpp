/*
 * Writes the phases of one recognition as JSON lines, each with the microseconds since the trace
 * began. A trace starts unbound, is tied to a request by bind, and from then on its records carry
 * that request's id, kind and profile. Those are plain fields that the worker's records read too,
 * so bind has to finish before the worker is given the trace.
 */
#include "capture_view/recognition/ocr_click_trace.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/invariant.hpp"
#include "grab/startup_trace.hpp"

namespace brivanta::capture_view {

namespace {

std::atomic<std::uint64_t> next_trace_id{1};

}  // namespace

OcrClickTrace::OcrClickTrace() : started_(std::chrono::steady_clock::now()), id_(next_trace_id.fetch_add(1)) {}

std::shared_ptr<OcrClickTrace> OcrClickTrace::begin(const std::optional<std::string>& switch_value,
                                                    std::string_view first_phase) {
    // An unset switch also compares unequal to "1" and gives no trace.
    if (switch_value != "1") return nullptr;
    std::shared_ptr<OcrClickTrace> trace(new OcrClickTrace());
    trace->append(first_phase);
    return trace;
}

void OcrClickTrace::bind(std::uint64_t request, std::uint8_t kind, ocr::OcrProfile profile) {
    if (!core::invariant_holds(!request_, "OCR 点击 Trace 重复绑定请求")) return;
    request_ = request;
    kind_ = kind;
    // Shifted by one so that 0 in a record can mean that no request is bound yet.
    profile_ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(profile) + 1);
    append("task_submitted");
}

std::string OcrClickTrace::record(std::string_view phase, std::uint64_t present_serial,
                                  std::optional<std::int64_t> dwm_status) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_);
    nlohmann::ordered_json line;
    line["kind"] = "ocr_click_trace";
    line["phase"] = phase;
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["id"] = id_;
    line["task_id"] = request_.value_or(0);
    // Shifted like the profile: unbound gives 0, a text request (kind 0) gives 1 and a table
    // request (kind 2) gives 3.
    line["task_kind"] = request_ ? kind_ + 1 : 0;
    line["profile"] = profile_;
    line["elapsed_us"] = static_cast<std::int64_t>(elapsed.count());
    line["present_serial"] = present_serial;
    line["dwm_status"] = dwm_status ? nlohmann::ordered_json(*dwm_status) : nlohmann::ordered_json(nullptr);
    return line.dump();
}

void OcrClickTrace::append(std::string_view phase, std::uint64_t present_serial, std::optional<std::int64_t> dwm_status) {
    grab::emit_startup_trace_text(record(phase, present_serial, dwm_status));
}

void OcrClickTrace::scan_painted(std::uint64_t request, std::uint8_t kind, std::uint64_t present_serial) {
    if (!request_ || *request_ != request || kind_ != kind || kind == 3) return;
    // Sets and tests the flag in one step, so repeated paints of the overlay give one record. The
    // request is checked first, so a paint for another one does not use up the flag.
    if (scan_painted_.exchange(true)) return;
    append("scan_paint", present_serial);
}

}  // namespace brivanta::capture_view
