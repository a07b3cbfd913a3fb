#include "selftest/customization_report.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "core/file_io/descriptor_io.hpp"

namespace brivanta::selftest {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const core::BilingualText kReportWrite{"写入自定义设置专项报告", "writing the customisation test's report"};

}  // namespace

std::filesystem::path customization_report_path(const std::filesystem::path& artefacts, std::int32_t pid) {
    return artefacts / fmt::format("ui-{}.jsonl", pid);
}

std::string escape_json_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string customization_failure_line(std::string_view error) {
    return fmt::format(R"({{"test":"native_customization_failed","error":"{}","ok":false}})", escape_json_text(error));
}

core::Result<CustomizationReport> CustomizationReport::open(const std::filesystem::path& path,
                                                            std::chrono::steady_clock::time_point start) {
    std::error_code made;
    std::filesystem::create_directories(path.parent_path(), made);
    if (made) return core::Error::from_errno(made.value(), {"创建自定义设置专项目录", "creating the customisation test's folder"});
    core::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file) return core::Error::from_errno(errno, {"创建自定义设置专项报告", "creating the customisation test's report"});
    return CustomizationReport(std::move(file), start);
}

core::Result<std::string> CustomizationReport::step_line(std::string_view phase,
                                                         std::chrono::steady_clock::time_point now) const {
    const auto elapsed = now - start_;
    if (std::chrono::duration_cast<std::chrono::seconds>(elapsed) >= kCustomizationReportBudget) {
        return core::Error::untranslated(core::ErrorKind::timeout, "自定义设置专项超时");
    }
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    return fmt::format(R"({{"test":"{}","elapsed_ms":{:.1f},"ok":true}})", phase, ms);
}

core::Result<void> CustomizationReport::write_step(std::string_view phase, std::chrono::steady_clock::time_point now) {
    BRIVANTA_TRY(auto line, step_line(phase, now));
    line += '\n';
    BRIVANTA_TRY_VOID(core::write_all(STDOUT_FILENO, bytes_of(line), kReportWrite));
    return core::write_all(file_.get(), bytes_of(line), kReportWrite);
}

void write_customization_failure(const std::filesystem::path& report, std::string_view error) {
    const std::string line = customization_failure_line(error) + '\n';
    (void)core::write_all(STDOUT_FILENO, bytes_of(line), kReportWrite);
    const core::UniqueFd file(::open(report.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (file) (void)core::write_all(file.get(), bytes_of(line), kReportWrite);
}

}  // namespace brivanta::selftest
