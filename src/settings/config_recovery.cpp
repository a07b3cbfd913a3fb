#include "settings/config_recovery.hpp"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

struct StoreRecoveryLog {
    std::mutex mutex;
    std::vector<std::string> notices;
    std::set<std::pair<std::string, RecoveryNoticeKind>> seen;
};

StoreRecoveryLog& recovery_log() {
    static StoreRecoveryLog log;
    return log;
}

}  // namespace

void record_store_recovery(const std::filesystem::path& path, RecoveryNoticeKind kind,
                           const std::string& text) {
    auto& log = recovery_log();
    std::lock_guard lock(log.mutex);
    if (!log.seen.emplace(path.string(), kind).second) return;
    std::fprintf(stderr, "%s\n", text.c_str());
    log.notices.push_back(text);
}

void note_store_recovery(const std::filesystem::path& path, const core::Error& error) {
    const bool english = settings::ui_language_is_english();
    const std::string& reason = english ? error.message().en : error.message().zh;
    const std::string text =
        english ? fmt::format("Could not read settings {}: {}. Defaults are temporarily in use; the "
                              "original will be checked and protected before saving.",
                              path.string(), reason)
                : fmt::format("无法读取配置 {}：{}。本次暂用默认设置，保存前会再次检查并保护原文件。",
                              path.string(), reason);
    record_store_recovery(path, RecoveryNoticeKind::read_failed, text);
}

void note_store_set_aside(const std::filesystem::path& path, const core::BilingualText& reason,
                          const std::filesystem::path& backup) {
    const bool english = settings::ui_language_is_english();
    const std::string text =
        english ? fmt::format("Could not read settings {} ({}). The original was backed up to {}; "
                              "defaults are in use.",
                              path.string(), reason.en, backup.string())
                : fmt::format("配置 {} 无法读取（{}），原文件已备份到 {}，本次使用默认设置。",
                              path.string(), reason.zh, backup.string());
    record_store_recovery(path, RecoveryNoticeKind::set_aside, text);
}

void note_store_values_ignored(const std::filesystem::path& path, const std::vector<std::string>& keys) {
    const bool english = settings::ui_language_is_english();
    const std::string names = fmt::format("{}", fmt::join(keys, english ? ", " : "、"));
    const std::string text =
        english ? fmt::format("Some values of settings {} could not be read ({}); they use their defaults, "
                              "and the other settings are kept.",
                              path.string(), names)
                : fmt::format("配置 {} 中有值无法读取（{}），这些项改用默认值，其它设置照常使用。", path.string(), names);
    record_store_recovery(path, RecoveryNoticeKind::values_ignored, text);
}

std::vector<std::string> take_store_recovery_notices() {
    auto& log = recovery_log();
    std::lock_guard lock(log.mutex);
    return std::exchange(log.notices, {});
}

}  // namespace brivanta::settings
