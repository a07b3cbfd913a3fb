#include "capture/panic_hook.hpp"

#include <exception>
#include <mutex>

#include <boost/stacktrace.hpp>

#include "capture/capture_failure.hpp"
#include "core/error.hpp"
#include "core/named_thread.hpp"
#include "core/utf8.hpp"

namespace brivanta::capture {

namespace {

constexpr std::size_t kMessageCharacters = 2048;
constexpr std::size_t kThreadCharacters = 128;
constexpr std::size_t kBacktraceCharacters = 8192;

std::terminate_handler previous_terminate = nullptr;

void on_escaped_exception(std::string_view thread, std::optional<std::string_view> message) {
    record_capture_panic(message, thread);
}

// The text of the exception being handled, or none when it is not text.
std::optional<std::string> current_exception_text() {
    const auto current = std::current_exception();
    if (!current) return std::nullopt;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (const core::Error& e) {
        return e.message().zh;
    } catch (...) {
        return std::nullopt;
    }
}

[[noreturn]] void capture_terminate_handler() {
    const auto text = current_exception_text();
    record_capture_panic(text ? std::optional<std::string_view>(*text) : std::nullopt, panic_thread_name());
    if (previous_terminate) previous_terminate();
    std::abort();
}

}  // namespace

std::string panic_thread_name() { return core::registered_thread_name().value_or("<unnamed>"); }

void record_capture_panic(std::optional<std::string_view> message, std::string_view thread) {
    const auto folder = failure_record_folder();
    if (!folder) return;
    const std::string backtrace = boost::stacktrace::to_string(boost::stacktrace::stacktrace());
    auto record = capture_failure_record("panic");
    const auto request = capture_request_qpc();
    record["request_qpc"] = request ? nlohmann::ordered_json(*request) : nlohmann::ordered_json(nullptr);
    record["message"] = message ? std::string(core::utf8_prefix(*message, kMessageCharacters)) : "非字符串 panic";
    record["thread"] = std::string(core::utf8_prefix(thread, kThreadCharacters));
    // C++ exceptions carry no source position.
    record["location"] = nullptr;
    record["backtrace"] = std::string(core::utf8_prefix(backtrace, kBacktraceCharacters));
    write_capture_failure_files(*folder, record);
}

void install_capture_panic_hook() {
    static std::once_flag once;
    std::call_once(once, [] {
        core::set_escaped_exception_observer(on_escaped_exception);
        previous_terminate = std::set_terminate(capture_terminate_handler);
    });
}

}  // namespace brivanta::capture
