#include "pin/workspace/damage_notices.hpp"

#include <fmt/format.h>

#include "pin/workspace/library_database.hpp"
#include "settings/config_recovery.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin {

void report_set_aside_pin_rows(const std::filesystem::path& root, std::span<const DamagedPinRow> rows) {
    const auto database = root / kLibraryDatabaseName;
    for (const auto& row : rows) {
        const std::string& reason = settings::pick_ui_text_pair(row.reason);
        const std::string text =
            settings::ui_language_is_english()
                ? fmt::format("The pin record {} is damaged ({}). It was taken out of the workspace and kept in "
                              "the table pin_damaged_items of {}; the other pins are unaffected.",
                              row.id, reason, database.string())
                : fmt::format("贴图记录 {} 已损坏（{}），已移出工作区并保留在 {} 的 pin_damaged_items 表中；"
                              "其余贴图不受影响。",
                              row.id, reason, database.string());
        // One notice per row: its number tells apart records whose id column is damaged.
        settings::record_store_recovery(database / fmt::format("{}:{}", row.rowid, row.id),
                                        settings::RecoveryNoticeKind::set_aside, text);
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
    settings::record_store_recovery(database, settings::RecoveryNoticeKind::set_aside, text);
}

}  // namespace brivanta::pin
