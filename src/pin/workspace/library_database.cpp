/*
 * Opens the library's SQLite file, decides whether it may be used, and wraps the connection, its
 * statements and its transactions so that failures come back as core::Error. A read-write open
 * goes in a fixed order: path checks, private folder, private file, connect with its identity
 * check, then the narrowing of old file modes. The read-only open shares the path checks and
 * connect but leaves out the steps that create or configure. Statements and transactions keep a
 * plain pointer to their LibraryDatabase, so that object must stay alive and unmoved while they
 * are in use.
 */
#include "pin/workspace/library_database.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include "core/ascii.hpp"
#include "core/data_directory.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::pin {
namespace {

core::Error foreign_database() {
    return core::Error::untranslated(core::ErrorKind::bad_input, "管理数据库属于其它应用，已保留原文件");
}

core::Error newer_database() {
    return core::Error::untranslated(core::ErrorKind::bad_input, "管理数据库由较新版本创建，请使用新版程序");
}

// A missing database is made here, empty and 0600, before SQLite opens it: SQLite would create it
// with the process's umask, and gives its side files the database file's mode.
core::Result<void> create_private_file(const std::filesystem::path& path) {
    // O_EXCL creates the file only where none exists, so an existing database is not opened here,
    // and EEXIST also covers a process that made it first. Zero bytes are enough, since SQLite
    // takes an empty file as a new database.
    const core::UniqueFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made || errno == EEXIST) return {};
    return std::unexpected(core::Error::from_errno(errno, {"创建贴图数据库", "creating the pin database"}));
}

// A database written before files were made private keeps its bytes and loses the bits that let
// others read it. Only files of this user are changed; a failure leaves the mode as it was.
void make_owner_only(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return;
    // The mask drops the file type together with the group and other bits: a st_mode of 0100644
    // has 044 set under 077, and 0100644 & 0700 gives 0600.
    if ((info.st_mode & 077) != 0) ::chmod(path.c_str(), info.st_mode & 0700);
}

}  // namespace

std::filesystem::path library_side_file(const std::filesystem::path& database, std::string_view suffix) {
    std::filesystem::path named = database;
    named += std::string(suffix);
    return named;
}

void LibraryDatabase::Close::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

core::Result<void> check_library_database_sidecars(const std::filesystem::path& database) {
    std::filesystem::path paths[1 + std::size(kLibrarySidecarSuffixes)] = {database};
    for (std::size_t i = 0; i < std::size(kLibrarySidecarSuffixes); ++i)
        paths[i + 1] = library_side_file(database, kLibrarySidecarSuffixes[i]);
    for (const auto& path : paths) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) continue;
            return std::unexpected(core::Error::from_errno(errno, {"检查贴图数据库", "checking the pin database"}));
        }
        if (S_ISLNK(info.st_mode))
            return std::unexpected(core::Error::bad_input(
                {"跳过链接或尚未下载的文件/目录", "Skipped a link or a file/folder not downloaded"}));
        if (!S_ISREG(info.st_mode))
            return std::unexpected(core::Error::bad_input({"路径类型不正确", "Unexpected path type"}));
    }
    return {};
}

bool is_database_damage(const core::Error& error) {
    // The low byte of an extended code is the primary one: 267 (SQLITE_CORRUPT_VTAB) & 0xFF is 11,
    // SQLITE_CORRUPT. The kind is tested too, because the detail alone is a bare number.
    const int primary = error.detail() & 0xFF;
    return error.kind() == core::ErrorKind::bad_input && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

core::Result<LibraryDatabase> LibraryDatabase::connect(const std::filesystem::path& path, int flags) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before the result is looked at: SQLite usually hands back a handle even when the
    // open fails, and that handle holds the error text and must still be closed.
    LibraryDatabase database(raw);
    if (opened != SQLITE_OK) return std::unexpected(database.error("打开贴图数据库"));
    sqlite3_extended_result_codes(raw, 1);
    // Set before the first read, since reading the header can already meet another process's lock.
    database.set_busy_timeout_ms(kDatabaseBusyMs);
    // Both values come from the header, so nothing is written while a foreign or newer file is
    // looked at; a file that is no database fails here.
    BRIVANTA_TRY(const std::int64_t application, database.pragma_int("PRAGMA application_id"));
    BRIVANTA_TRY(const std::int64_t version, database.pragma_int("PRAGMA user_version"));
    if (application != 0 && application != kLibraryApplicationId) return std::unexpected(foreign_database());
    if (version > kLibraryUserVersion) return std::unexpected(newer_database());
    if (flags & SQLITE_OPEN_READONLY) return database;
    // foreign_keys and synchronous belong to the connection and not to the file, so each
    // read-write open sets them again; write-ahead logging is remembered by the file.
    BRIVANTA_TRY_VOID(database.execute("PRAGMA foreign_keys=ON"));
    BRIVANTA_TRY(const bool wal, database.in_write_ahead_log());
    if (!wal) BRIVANTA_TRY_VOID(database.execute("PRAGMA journal_mode=WAL"));
    BRIVANTA_TRY_VOID(database.execute("PRAGMA synchronous=FULL"));
    // A new file reads 0 for both values and gets both stamps; one with our id and version 0 gets
    // only the version. If a stamp fails, the early return drops the transaction and undoes the
    // other.
    if (application == 0 || version == 0) {
        // One write for both stamps; a process that stamped meanwhile wrote the same values.
        BRIVANTA_TRY(auto stamping, Transaction::begin(database, TransactionMode::write));
        if (application == 0)
            BRIVANTA_TRY_VOID(database.execute("PRAGMA application_id=" + std::to_string(kLibraryApplicationId)));
        if (version == 0)
            BRIVANTA_TRY_VOID(database.execute("PRAGMA user_version=" + std::to_string(kLibraryUserVersion)));
        BRIVANTA_TRY_VOID(stamping.commit());
    }
    return database;
}

core::Result<LibraryDatabase> LibraryDatabase::open(const std::filesystem::path& root) {
    const auto path = root / kLibraryDatabaseName;
    BRIVANTA_TRY_VOID(check_library_database_sidecars(path));
    BRIVANTA_TRY_VOID(core::ensure_private_directory(root));
    BRIVANTA_TRY_VOID(create_private_file(path));
    BRIVANTA_TRY(auto database, connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    // Comes after connect, so a foreign or newer database that was refused keeps its mode as well.
    make_owner_only(path);
    for (const std::string_view suffix : kLibrarySidecarSuffixes) make_owner_only(library_side_file(path, suffix));
    return database;
}

core::Result<std::optional<LibraryDatabase>> LibraryDatabase::open_readonly(const std::filesystem::path& root) {
    const auto path = root / kLibraryDatabaseName;
    BRIVANTA_TRY_VOID(check_library_database_sidecars(path));
    struct stat info {};
    // Looked up again because the check above passes a missing file silently, and a read-only
    // connect would report it as an error instead of as none.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<LibraryDatabase>{};
        return std::unexpected(core::Error::from_errno(errno, {"检查贴图数据库", "checking the pin database"}));
    }
    BRIVANTA_TRY(auto database, connect(path, SQLITE_OPEN_READONLY));
    return std::optional<LibraryDatabase>(std::move(database));
}

// The statement ends before the caller switches the mode: an unfinished read would hold a
// transaction open, and the switch cannot happen inside one.
core::Result<bool> LibraryDatabase::in_write_ahead_log() {
    BRIVANTA_TRY(auto mode, prepare("PRAGMA journal_mode"));
    BRIVANTA_TRY(const bool row, mode.step());
    return row && core::equals_ignoring_ascii_case(mode.column_text(0), "wal");
}

core::Result<std::int64_t> LibraryDatabase::pragma_int(std::string_view pragma) {
    BRIVANTA_TRY(auto statement, prepare(pragma));
    BRIVANTA_TRY(const bool row, statement.step());
    return row ? statement.column_int(0) : 0;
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

// SQLite counts the last completed INSERT, UPDATE or DELETE, and a SELECT leaves the old number
// standing, so read this right after the statement it is meant for.
std::int64_t LibraryDatabase::changes() const { return sqlite3_changes64(handle_.get()); }

// Reads the connection's most recent error, so call it before anything else runs on the
// connection. A null handle, left when SQLite could not allocate one, counts as SQLITE_CANTOPEN.
core::Error LibraryDatabase::error(std::string_view what) const {
    const int code = handle_ ? sqlite3_extended_errcode(handle_.get()) : SQLITE_CANTOPEN;
    const char* message = handle_ ? sqlite3_errmsg(handle_.get()) : sqlite3_errstr(code);
    // The kind follows the primary code while the detail keeps the extended one: 2067
    // (SQLITE_CONSTRAINT_UNIQUE) & 0xFF is 19, SQLITE_CONSTRAINT, so the kind is bad_input and the
    // detail 2067.
    const int primary = code & 0xFF;
    const auto kind = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? core::ErrorKind::busy
                      : primary == SQLITE_CONSTRAINT || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
                          ? core::ErrorKind::bad_input
                          : core::ErrorKind::io;
    auto failure = core::Error::untranslated(kind, std::string(what) + "：SQLite: " + message);
    return std::move(failure).with_detail(code);
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the text at once, so the view may end before the statement
    // is stepped.
    sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_.get(), index, value);
    return *this;
}

Statement& Statement::bind(int index, std::optional<std::string_view> text) {
    if (!text) return bind_null(index);
    return bind(index, *text);
}

Statement& Statement::bind_null(int index) {
    sqlite3_bind_null(statement_.get(), index);
    return *this;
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
    // A reset keeps the bound values, so they are cleared separately and a parameter not bound
    // again is NULL. The return code is ignored because it repeats the last step's failure, which
    // step() already returned.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
    return {};
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(statement_.get(), index); }

bool Statement::column_is_null(int index) const {
    return sqlite3_column_type(statement_.get(), index) == SQLITE_NULL;
}

std::string Statement::column_text(int index) const {
    // The text is fetched before its length, so the length is that of the converted form. It is
    // copied because SQLite's pointer ends with the next step; NULL becomes an empty string.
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
    // Given up first, so the destructor does nothing afterwards; commit may therefore be called
    // only once.
    LibraryDatabase* database = std::exchange(database_, nullptr);
    auto committed = database->execute("COMMIT");
    // A COMMIT that fails, for example on a busy database, can leave the transaction open. The
    // error is already built by now, so it still describes the commit and not the rollback.
    if (!committed) (void)database->execute("ROLLBACK");
    return committed;
}

}  // namespace brivanta::pin
