/*
 * Words the notices about damaged pin data and hands them to the settings recovery record. Rows
 * that were set aside are first brought into one common form and then worded by a single helper; a
 * whole database that was moved away gets its own text. Nothing here reads or changes the
 * database, and no result is returned, so the data has to be set aside before these calls.
 */
#include "pin/workspace/damage_notices.hpp"

#include <fmt/format.h>

#include "pin/workspace/library_database.hpp"
#include "settings/config_recovery.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin {

namespace {

// One set-aside row of the database: what it was, the table that keeps it and what became of the
// rest, in the interface language. `key` tells the notice apart from those of other rows.
struct RowNotice {
    std::string key;
    // Refers to the caller's text without copying it, so a notice must not outlive the row it
    // describes; here each one is a temporary that lasts for a single call.
    const core::BilingualText& reason;
    // The Chinese form of a record or group ends in a space, which separates the id from the words
    // that follow it.
    core::BilingualText what;     // "The pin record X" / "贴图记录 X"
    std::string_view table;
    // A clause without a capital or full stop, since the sentence it is put into supplies both.
    core::BilingualText outcome;  // what became of the rest
};

void report_row(const std::filesystem::path& database, const RowNotice& notice) {
    const std::string& reason = settings::pick_ui_text_pair(notice.reason);
    // The fragments inside the text must be in the same language as the sentence around them, so
    // `en` and `zh` are never mixed in one branch.
    const std::string text =
        settings::ui_language_is_english()
            ? fmt::format("{} is damaged ({}). It was taken out of the workspace and kept in the table {} of {}; {}.",
                          notice.what.en, reason, notice.table, database.string(), notice.outcome.en)
            : fmt::format("{}已损坏（{}），已移出工作区并保留在 {} 的 {} 表中；{}。", notice.what.zh, reason,
                          database.string(), notice.table, notice.outcome.zh);
    // The path only identifies the notice: for row 12 with id "a" it ends in
    // "library.sqlite3/12:a", although the database is a file and has nothing below it.
    settings::record_store_recovery(database / notice.key, settings::RecoveryNoticeKind::set_aside, text);
}

}  // namespace

void report_set_aside_rows(const std::filesystem::path& root, const SetAsideRows& rows) {
    const auto database = root / kLibraryDatabaseName;
    // One notice per row: its number tells apart rows whose id column is damaged.
    for (const auto& row : rows.pins) {
        report_row(database, {.key = fmt::format("{}:{}", row.rowid, row.id),
                              .reason = row.reason,
                              .what = {fmt::format("贴图记录 {} ", row.id), fmt::format("The pin record {}", row.id)},
                              .table = "pin_damaged_items",
                              .outcome = {"其余贴图不受影响", "the other pins are unaffected"}});
    }
    // The "group:" prefix keeps a group's key apart from a pin's when both have the same row
    // number and id.
    for (const auto& group : rows.groups) {
        report_row(database, {.key = fmt::format("group:{}:{}", group.rowid, group.id),
                              .reason = group.reason,
                              .what = {fmt::format("贴图分组 {} ", group.id), fmt::format("The pin group {}", group.id)},
                              .table = "pin_damaged_groups",
                              .outcome = {"其中的贴图已移到默认分组", "its pins are now in the default group"}});
    }
    // There is at most one such notice for each call, so a fixed key is enough.
    if (rows.meta) {
        report_row(database, {.key = "pin_meta",
                              .reason = *rows.meta,
                              .what = {"贴图工作区设置", "The pin workspace settings row"},
                              .table = "pin_damaged_meta",
                              .outcome = {"已换成可用的值，贴图不受影响", "working values took its place and the pins are unaffected"}});
    }
}

void report_set_aside_database(const std::filesystem::path& database, const core::BilingualText& reason,
                               const std::filesystem::path& backup) {
    const std::string& why = settings::pick_ui_text_pair(reason);
    const std::string text =
        settings::ui_language_is_english()
            ? fmt::format("The pin database {} cannot be read ({}). It was moved to {} and a new, empty one "
                          "took its place; the pins stored in it are not shown.",
                          database.string(), why, backup.string())
            : fmt::format("贴图数据库 {} 无法读取（{}），已移到 {}，并新建了空的贴图数据库；其中保存的贴图不再显示。",
                          database.string(), why, backup.string());
    // Recorded under the database path itself, which keeps it distinct from the row notices, whose
    // paths have a key added.
    settings::record_store_recovery(database, settings::RecoveryNoticeKind::set_aside, text);
}

}  // namespace brivanta::pin
