#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The log of capture processes that ended abnormally: `last-capture-worker-exit.json` (replaced)
// and `capture-worker-exits.jsonl` (appended) in the diagnostics folder.
namespace brivanta::resident {

// The common six fields with stage "worker_exit", then "worker_pid", "exit_code" (signed 32-bit)
// and "exit_code_hex" ("0x" and 8 upper-case digits); both code fields null when none is known.
nlohmann::ordered_json worker_exit_record(std::uint32_t worker_pid, std::optional<std::int32_t> exit_code);
void record_worker_exit(const std::optional<std::filesystem::path>& diagnostics, std::uint32_t worker_pid,
                        std::optional<std::int32_t> exit_code);
// "exit code: 3", or for a code with the top bit set "exit code: 0xc0000005".
std::string exit_status_text(std::int32_t exit_code);

}  // namespace brivanta::resident
