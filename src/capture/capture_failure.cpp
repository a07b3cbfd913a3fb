/*
 * Builds JSON records of failed captures and stores them in a diagnostics folder. The folder and
 * the request stamp are process-wide state, set beforehand and read when a failure is recorded;
 * with no folder set, that call does nothing. Each record is serialized twice, indented for the
 * file holding the latest one and on a single line for the log. Failed writes are dropped without
 * a report, so recording a failure adds no second error for the caller to handle.
 */
#include "capture/capture_failure.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/file_io/file_lock.hpp"
#include "core/product.hpp"
#include "core/utf8.hpp"

namespace brivanta::capture {

namespace {

constexpr std::size_t kMessageCharacters = 2048;
// 200 lines of at most a few KiB each (the backtrace is the longest field at 8192 characters).
constexpr std::uint64_t kLogBudgetBytes = 16ull << 20;
constexpr auto kLogLockWait = std::chrono::seconds(2);

// The mutex guards `folder`, which is read and replaced as a whole; readers get a copy, so no
// reference outlives the lock.
struct RecordTarget {
    std::mutex mutex;
    std::optional<std::filesystem::path> folder;
};

// A local static is built on first use, and the language makes that initialization thread-safe.
RecordTarget& target() {
    static RecordTarget instance;
    return instance;
}

std::atomic<bool> request_qpc_known{false};
std::atomic<std::int64_t> request_qpc_value{0};

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The log's lines (a missing or unreadable file counts as empty).
std::vector<std::string> read_log_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    auto bytes = core::read_file_bounded(path, {.budget_bytes = kLogBudgetBytes});
    // The caller then rewrites the log with the new record alone.
    if (!bytes) return lines;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        // With no newline left, `end` is npos and this takes the whole rest, so an unterminated
        // last line is kept. "a\nb\n" and "a\nb" both give two lines.
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::optional<std::filesystem::path> diagnostics_dir(const core::Environment& environment) {
    auto data = core::resolve_data_dir(core::data_directory_inputs(environment));
    if (!data) return std::nullopt;
    return *data / "diagnostics";
}

// Accepts one optional sign followed by digits only: an empty text, a lone "+", " 42" and "4x" all
// give none.
std::optional<std::int64_t> parse_request_qpc(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string_view text = *value;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated negatively so that the smallest i64 parses too.
    std::int64_t result = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const int digit = ch - '0';
        // Tests before the step that could overflow; the division rounds towards zero, which gives
        // the lowest `result` that still has room for the digit. At -922337203685477580 a digit 8
        // passes and reaches INT64_MIN exactly, while for a digit 9 the limit is
        // -922337203685477579 and the text is refused.
        if (result < (INT64_MIN + digit) / 10) return std::nullopt;
        result = result * 10 - digit;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart, so "9223372036854775808" gives none although the
        // same digits after a minus sign parse.
        if (result == INT64_MIN) return std::nullopt;
        result = -result;
    }
    return result;
}

void set_failure_record_folder(std::optional<std::filesystem::path> folder) {
    auto& shared = target();
    std::lock_guard lock(shared.mutex);
    shared.folder = std::move(folder);
}

std::optional<std::filesystem::path> failure_record_folder() {
    auto& shared = target();
    std::lock_guard lock(shared.mutex);
    return shared.folder;
}

void set_capture_request_qpc(std::optional<std::int64_t> request_qpc) {
    // The value is stored before the flag, and the reader tests the flag first, so at the first
    // setting a reader gets either none or the stamp, not the initial 0.
    request_qpc_value.store(request_qpc.value_or(0));
    request_qpc_known.store(request_qpc.has_value());
}

std::optional<std::int64_t> capture_request_qpc() {
    if (!request_qpc_known.load()) return std::nullopt;
    return request_qpc_value.load();
}

nlohmann::ordered_json capture_failure_record(std::string_view stage) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto unix_ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    nlohmann::ordered_json record;
    record["schema_version"] = 1;
    record["version"] = core::kProgramVersion;
    record["pid"] = ::getpid();
    // A clock set before 1970 would give a negative time; it is recorded as 0.
    record["unix_ms"] = unix_ms < 0 ? 0 : unix_ms;
    record["stage"] = stage;
    record["contains_capture_pixels"] = false;
    return record;
}

void record_capture_failure(std::string_view stage, std::string_view message) {
    const auto folder = failure_record_folder();
    if (!folder) return;
    auto record = capture_failure_record(stage);
    record["message"] = std::string(core::utf8_prefix(message, kMessageCharacters));
    const auto request = capture_request_qpc();
    // An unknown stamp is written as null, so the key is present in every record built here.
    record["request_qpc"] = request ? nlohmann::ordered_json(*request) : nlohmann::ordered_json(nullptr);
    write_capture_failure_files(*folder, record);
}

void write_capture_failure_files(const std::filesystem::path& folder, const nlohmann::ordered_json& record) {
    write_diagnostic_files(folder, {kLastFailureFile, kFailureLogFile, "capture-failures.lock"}, record);
}

void write_diagnostic_files(const std::filesystem::path& folder, const DiagnosticFiles& files,
                            const nlohmann::ordered_json& record) {
    // Invalid UTF-8 in a message becomes the replacement character; the library's default handler
    // would throw from `dump` instead.
    const auto replace = nlohmann::json::error_handler_t::replace;
    const std::string pretty = record.dump(2, ' ', false, replace);
    // An indent of -1 gives compact output, and line breaks inside strings are escaped, so a
    // record takes exactly one line, as the line-based reading and trimming require.
    const std::string line = record.dump(-1, ' ', false, replace);
    if (!core::ensure_private_directory(folder)) return;
    const core::AtomicWriteOptions options{.replace = core::ReplaceExisting::Allow,
                                           .access = core::FileAccess::OwnerOnly};
    (void)core::write_file_atomically(bytes_of(pretty), folder / files.last, options);

    // The read, trim and rewrite of the log is one section under the lock, so two writers never
    // both start from the same old file; the rewrite is a temporary file moved into place.
    auto lock = core::FileLock::lock_within(folder / files.lock,
                                            {"锁定截图失败记录", "locking the capture failure log"}, kLogLockWait);
    // Without the lock within two seconds only the log line is given up; the write of the latest
    // record was attempted before, outside the lock.
    if (!lock) return;
    const auto log = folder / files.log;
    auto lines = read_log_lines(log);
    lines.push_back(line);
    // The oldest lines go first: 200 old lines plus the new one make 201, so one is dropped. The
    // comparison keeps the unsigned subtraction from wrapping on a shorter log.
    const std::size_t drop = lines.size() > kFailureLogLines ? lines.size() - kFailureLogLines : 0;
    std::string text;
    for (std::size_t i = drop; i < lines.size(); ++i) {
        text += lines[i];
        text += '\n';
    }
    (void)core::write_file_atomically(bytes_of(text), log, options);
}

}  // namespace brivanta::capture
