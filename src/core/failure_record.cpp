#include "core/failure_record.hpp"

#include <cstdio>
#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/named_thread.hpp"
#include "core/time.hpp"

namespace brivanta::core {
namespace {

constexpr std::size_t kKeptFailures = 64;

struct FailureLog {
    std::mutex mutex;
    std::deque<FailureRecord> records;
    std::function<void(const std::string&)> sink;
};

// Never destroyed, as the thread registry: a thread still running at exit may record a failure.
FailureLog& failure_log() {
    static FailureLog* const log = new FailureLog;
    return *log;
}

std::string to_json_line(const FailureRecord& record) {
    nlohmann::json line = {
        {"_qpc", record.qpc},           {"event", "failure"},
        {"thread", record.thread},      {"where", record.where},
        {"kind", error_kind_name(record.kind)},
        {"zh", record.message.zh},      {"en", record.message.en},
    };
    // Replace rather than throw on invalid UTF-8: a failure report must never fail itself.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void record_failure(std::string_view where, const Error& error) {
    FailureRecord record{qpc_now(), current_thread_name(), std::string(where), error.kind(),
                         error.message()};
    const std::string line = to_json_line(record);
    auto& log = failure_log();
    std::lock_guard lock(log.mutex);
    log.records.push_back(std::move(record));
    if (log.records.size() > kKeptFailures) log.records.pop_front();
    if (log.sink) {
        log.sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::vector<FailureRecord> recent_failures() {
    auto& log = failure_log();
    std::lock_guard lock(log.mutex);
    return {log.records.begin(), log.records.end()};
}

void set_failure_sink(std::function<void(const std::string& json_line)> sink) {
    auto& log = failure_log();
    std::lock_guard lock(log.mutex);
    log.sink = std::move(sink);
}

}  // namespace brivanta::core
