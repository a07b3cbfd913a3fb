#include "main_window/history_recovery_text.hpp"

#include <chrono>
#include <limits>

#include "core/utf8.hpp"
#include "library/library_text.hpp"

namespace brivanta::main_window {
namespace {

using recording::RecoveryVerificationStatus;

// The first `count` characters of UTF-8 `text`.
std::string first_characters(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        if (core::is_utf8_continuation(text[at])) continue;
        if (seen++ == count) break;
    }
    return text.substr(0, at);
}

core::BilingualText join(core::BilingualText a, const core::BilingualText& b) {
    a.zh += b.zh;
    a.en += b.en;
    return a;
}

}  // namespace

core::BilingualText format_verification_summary(const recording::RecoveryVerificationReport& report) {
    core::BilingualText text;
    switch (report.status) {
    case RecoveryVerificationStatus::passed: {
        const std::string frames = std::to_string(report.video_frames);
        text = {"本次已完整回读 " + frames + " 个视频帧；另存仍会重新验证。",
                "This check decoded all " + frames + " video frames. Saving will verify again."};
        switch (report.audio) {
        case recording::RecoveryAudioResult::decoded: text = join(text, {" 首条音轨也已完整回读。", " The first audio track was also decoded to EOF."}); break;
        case recording::RecoveryAudioResult::none: text = join(text, {" 无音轨。", " No audio track."}); break;
        case recording::RecoveryAudioResult::unknown: text = join(text, {" 音轨状态未知。", " Audio status unknown."}); break;
        }
        break;
    }
    case RecoveryVerificationStatus::unsupported:
        text = {"当前系统媒体能力无法完成验证；不能据此认定文件损坏。", "The current system cannot verify this file; this does not prove it is damaged."};
        break;
    case RecoveryVerificationStatus::limit_reached:
        text = {"已达到验证时间或容量上限，尚未验证完整。", "The verification time or size limit was reached; completeness is unverified."};
        break;
    case RecoveryVerificationStatus::cancelled:
        text = {"验证已取消，尚未验证完整。", "Verification canceled; completeness is unverified."};
        break;
    case RecoveryVerificationStatus::failed: text = {"验证失败，原始文件保留。", "Verification failed; source files kept."}; break;
    }
    if (report.detail)
        text = join(text, {" " + first_characters(report.detail->zh, 512), " " + first_characters(report.detail->en, 512)});
    return text;
}

core::BilingualText format_recovery_time(std::int64_t unix_seconds) {
    using Duration = std::chrono::system_clock::duration;
    constexpr auto most = std::chrono::duration_cast<std::chrono::seconds>(Duration::max()).count();
    constexpr auto least = std::chrono::duration_cast<std::chrono::seconds>(Duration::min()).count();
    if (unix_seconds < least + 1 || unix_seconds > most - 1) return {"时间不可用", "Time unavailable"};
    const auto local = library::local_date_time_of(std::chrono::system_clock::time_point(std::chrono::seconds(unix_seconds)));
    if (!local) return {"时间不可用", "Time unavailable"};
    const std::string text = library::format_library_date_time(*local);
    return {text, text};
}

core::BilingualText recovery_diagnostic_label(recording::RecoveryDiagnosticKind kind) {
    using K = recording::RecoveryDiagnosticKind;
    switch (kind) {
    case K::path_skipped: return {"路径已跳过", "Path skipped"};
    case K::directory_read: return {"目录读取", "Directory read"};
    case K::missing_session_record: return {"缺少会话占用记录", "Missing session record"};
    case K::recording_access_check: return {"录制占用检查", "Recording access check"};
    case K::manifest_read: return {"清单读取", "Manifest read"};
    case K::invalid_manifest: return {"清单无效", "Invalid manifest"};
    case K::media_inspection: return {"媒体检查", "Media inspection"};
    case K::changed_during_scan: return {"扫描期间变化", "Changed during scan"};
    case K::entry_limit: return {"目录项上限", "Entry limit"};
    case K::candidate_limit: return {"候选上限", "Candidate limit"};
    case K::clock_error: break;
    }
    return {"时钟错误", "Clock error"};
}

core::BilingualText recovery_phase_label(const std::string& phase) {
    if (phase == "created") return {"已创建", "Created"};
    if (phase == "recording") return {"录制阶段", "Recording phase"};
    return {"未完成", "Incomplete"};
}

core::BilingualText recovery_file_row_text(const recording::RecoveryFileEntry& entry) {
    using recording::RecoveryCheck;
    using recording::RecoveryFileStatus;
    const std::string name = recording::recovery_file_name(entry.kind);
    core::BilingualText text{name + " · ", name + " · "};
    switch (entry.status) {
    case RecoveryFileStatus::missing: text = join(text, {"缺失", "Missing"}); break;
    case RecoveryFileStatus::present: text = join(text, {"存在（未验证）", "Present (unverified)"}); break;
    case RecoveryFileStatus::skipped: text = join(text, {"已跳过", "Skipped"}); break;
    case RecoveryFileStatus::inspection_failed: text = join(text, {"检查失败", "Inspection failed"}); break;
    }
    if (entry.size) {
        const std::string size = " · " + library::format_library_size(*entry.size);
        text = join(text, {size, size});
    }
    if (entry.status == RecoveryFileStatus::present) {
        switch (entry.identity) {
        case RecoveryCheck::matches: text = join(text, {" · 身份与清单一致", " · Identity matches the manifest"}); break;
        case RecoveryCheck::differs: text = join(text, {" · 身份与清单不同", " · Identity differs from the manifest"}); break;
        case RecoveryCheck::not_registered: text = join(text, {" · 清单未登记身份", " · No identity recorded in the manifest"}); break;
        }
    }
    return text;
}

}  // namespace brivanta::main_window
