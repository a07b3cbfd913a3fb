/*
 * Builds the JSON record of an ended capture process, passes it on to be written to the
 * diagnostics folder, and words an exit code as text.
 */
#include "resident/worker_exit.hpp"

#include <fmt/format.h>

#include "capture/capture_failure.hpp"

namespace brivanta::resident {

nlohmann::ordered_json worker_exit_record(std::uint32_t worker_pid, std::optional<std::int32_t> exit_code) {
    auto record = capture::capture_failure_record("worker_exit");
    record["worker_pid"] = worker_pid;
    if (exit_code) {
        record["exit_code"] = *exit_code;
        // The cast shows the bit pattern in place of a minus sign: -1 becomes "0xFFFFFFFF" and 3
        // becomes "0x00000003".
        record["exit_code_hex"] = fmt::format("0x{:08X}", static_cast<std::uint32_t>(*exit_code));
    } else {
        record["exit_code"] = nullptr;
        record["exit_code_hex"] = nullptr;
    }
    return record;
}

void record_worker_exit(const std::optional<std::filesystem::path>& diagnostics, std::uint32_t worker_pid,
                        std::optional<std::int32_t> exit_code) {
    // Without a diagnostics folder nothing is recorded.
    if (!diagnostics) return;
    capture::write_diagnostic_files(*diagnostics,
                                    {"last-capture-worker-exit.json", "capture-worker-exits.jsonl", "capture-worker-exits.lock"},
                                    worker_exit_record(worker_pid, exit_code));
}

std::string exit_status_text(std::int32_t exit_code) {
    // A negative code has its top bit set, so it fills eight digits without padding: -1 reads
    // "0xffffffff".
    if (exit_code < 0) return fmt::format("exit code: 0x{:x}", static_cast<std::uint32_t>(exit_code));
    return fmt::format("exit code: {}", exit_code);
}

}  // namespace brivanta::resident
