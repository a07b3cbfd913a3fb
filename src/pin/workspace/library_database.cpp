#include "pin/workspace/library_database.hpp"

#include <system_error>

#include <sqlite3.h>

namespace brivanta::pin {

void LibraryDatabase::Close::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

core::Result<LibraryDatabase> LibraryDatabase::open(const std::filesystem::path& root) {
    std::error_code made;
    std::filesystem::create_directories(root, made);
    if (made) return std::unexpected(core::Error::from_errno(made.value(), {"创建贴图工作区目录", "creating the pin workspace folder"}));
    const auto path = root / kLibraryDatabaseName;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                                           SQLITE_OPEN_NOMUTEX,
                                       nullptr);
    LibraryDatabase database(raw);
    if (opened != SQLITE_OK) return std::unexpected(database.error("打开贴图数据库"));
    sqlite3_extended_result_codes(raw, 1);
    database.set_busy_timeout_ms(kDatabaseBusyMs);
    BRIVANTA_TRY_VOID(database.execute("PRAGMA journal_mode=WAL"));
    BRIVANTA_TRY_VOID(database.execute("PRAGMA synchronous=FULL"));
    BRIVANTA_TRY_VOID(database.execute("PRAGMA foreign_keys=ON"));
    return database;
}

core::Result<void> LibraryDatabase::execute(std::string_view sql) {
    BRIVANTA_TRY(auto statement, prepare(sql));
    while (true) {
        BRIVANTA_TRY(const bool row, statement.step());
        if (!row) return {};
    }
}

core::Result<Statement> LibraryDatabase::prepare(std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        return std::unexpected(error("准备数据库语句"));
    return Statement(raw, this);
}

void LibraryDatabase::set_busy_timeout_ms(int milliseconds) { sqlite3_busy_timeout(handle_.get(), milliseconds); }

std::int64_t LibraryDatabase::changes() const { return sqlite3_changes64(handle_.get()); }

core::Error LibraryDatabase::error(std::string_view what) const {
    const int code = handle_ ? sqlite3_extended_errcode(handle_.get()) : SQLITE_CANTOPEN;
    const char* message = handle_ ? sqlite3_errmsg(handle_.get()) : sqlite3_errstr(code);
    const int primary = code & 0xFF;
    const auto kind = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? core::ErrorKind::busy
                      : primary == SQLITE_CONSTRAINT                    ? core::ErrorKind::bad_input
                                                                        : core::ErrorKind::io;
    auto failure = core::Error::untranslated(kind, std::string(what) + "：SQLite: " + message);
    return std::move(failure).with_detail(code);
}

Statement& Statement::bind(int index, std::string_view text) {
    sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_.get(), index, value);
    return *this;
}

Statement& Statement::bind(int index, std::optional<std::string_view> text) {
    if (!text) {
        sqlite3_bind_null(statement_.get(), index);
        return *this;
    }
    return bind(index, *text);
}

core::Result<bool> Statement::step() {
    const int stepped = sqlite3_step(statement_.get());
    if (stepped == SQLITE_ROW) return true;
    if (stepped == SQLITE_DONE) return false;
    return std::unexpected(database_->error("执行数据库语句"));
}

core::Result<void> Statement::run() {
    while (true) {
        BRIVANTA_TRY(const bool row, step());
        if (!row) return {};
    }
}

core::Result<void> Statement::reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
    return {};
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(statement_.get(), index); }

bool Statement::column_is_null(int index) const {
    return sqlite3_column_type(statement_.get(), index) == SQLITE_NULL;
}

std::string Statement::column_text(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index)))
                : std::string();
}

std::size_t Statement::column_bytes(int index) const {
    return static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index));
}

core::Result<Transaction> Transaction::begin(LibraryDatabase& database, TransactionMode mode) {
    BRIVANTA_TRY_VOID(database.execute(mode == TransactionMode::write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED"));
    return Transaction(&database);
}

Transaction::~Transaction() {
    if (database_) (void)database_->execute("ROLLBACK");
}

core::Result<void> Transaction::commit() {
    LibraryDatabase* database = std::exchange(database_, nullptr);
    auto committed = database->execute("COMMIT");
    if (!committed) (void)database->execute("ROLLBACK");
    return committed;
}

}  // namespace brivanta::pin
