#include "grab/startup_trace.hpp"

#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace brivanta::grab {

std::int64_t trace_thread_id() { return static_cast<std::int64_t>(::gettid()); }

nlohmann::ordered_json number_or_null(const std::optional<std::int64_t>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

void emit_startup_trace_text(const std::string& text) {
    // One write per record under a lock, so records of parallel threads never interleave.
    static std::mutex mutex;
    const std::string line = text + "\n";
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void emit_startup_trace_line(const nlohmann::ordered_json& record) {
    emit_startup_trace_text(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace brivanta::grab
