#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace brivanta::pin {

// The file every module shares, in the pin workspace root, and the files SQLite keeps beside it.
inline constexpr std::string_view kLibraryDatabaseName = "library.sqlite3";
inline constexpr std::string_view kLibrarySidecarSuffixes[] = {"-wal", "-shm", "-journal"};
// The side file of `database` with one of those suffixes.
std::filesystem::path library_side_file(const std::filesystem::path& database, std::string_view suffix);

// The database header's identity: the application id "LMTR" (its four bytes, big-endian, stand in
// that order at offset 68) and the schema generation in `user_version`. A file of another
// application, or of a newer generation, is refused before anything is written to it.
inline constexpr std::int64_t kLibraryApplicationId = 0x4C4D5452;
inline constexpr std::int64_t kLibraryUserVersion = 1;

// How long a connection waits for another process's write lock. The ordinary wait matches the
// workspace lock's own budget (20 tries 15 ms apart, ~300 ms); the creation of the tables waits
// longer, since a racing process may be importing a large legacy workspace.
inline constexpr int kDatabaseBusyMs = 300;
inline constexpr int kSchemaCreationBusyMs = 10'000;

class Statement;

// One connection to `library.sqlite3`, opened per operation and closed when dropped. This is the
// only place that opens the file (the pin workspace and the main window's catalogue share it), so
// every connection is checked and set up alike.
class LibraryDatabase {
public:
    // The read-write open: the database and its side files must be plain files where they exist
    // (never a link), the folder is created private (0700) and the file 0600; a file whose
    // application id is neither 0 nor ours ("管理数据库属于其它应用，已保留原文件") or whose user
    // version is above 1 ("管理数据库由较新版本创建，请使用新版程序") is refused before any pragma
    // writes to it. Then foreign keys on, the write-ahead log (switched only when not already on),
    // `synchronous=FULL` (a commit that returned is on the disk, which the workspace's durability
    // promises rely on), the busy wait above, and a new file stamped with our id and version 1.
    static core::Result<LibraryDatabase> open(const std::filesystem::path& root);
    // The read-only open with the same path and identity checks: none when there is no database
    // file; nothing is created, configured or stamped.
    static core::Result<std::optional<LibraryDatabase>> open_readonly(const std::filesystem::path& root);

    core::Result<void> execute(std::string_view sql);
    core::Result<Statement> prepare(std::string_view sql);
    void set_busy_timeout_ms(int milliseconds);
    // Rows changed by the last statement.
    std::int64_t changes() const;

    core::Error error(std::string_view what) const;

private:
    struct Close {
        void operator()(sqlite3* handle) const;
    };
    explicit LibraryDatabase(sqlite3* handle) : handle_(handle) {}
    static core::Result<LibraryDatabase> connect(const std::filesystem::path& path, int flags);
    core::Result<std::int64_t> pragma_int(std::string_view pragma);
    core::Result<bool> in_write_ahead_log();
    std::unique_ptr<sqlite3, Close> handle_;
};

// A prepared statement; parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::optional<std::string_view> text);
    Statement& bind_null(int index);
    // True while a row is ready, false once done.
    core::Result<bool> step();
    // Steps to the end of a statement that returns no rows.
    core::Result<void> run();
    core::Result<void> reset();

    std::int64_t column_int(int index) const;
    bool column_is_null(int index) const;
    std::string column_text(int index) const;
    std::size_t column_bytes(int index) const;

private:
    friend class LibraryDatabase;
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    Statement(sqlite3_stmt* statement, const LibraryDatabase* database) : statement_(statement), database_(database) {}
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
    const LibraryDatabase* database_;
};

// The path checks of the open: the database and each side file, where they exist, must be a
// regular file reached without a link ("跳过链接或尚未下载的文件/目录" for a link,
// "路径类型不正确" for another kind), so that no write is carried through a planted link.
core::Result<void> check_library_database_sidecars(const std::filesystem::path& database);

// Whether an error is SQLite's report that the file is no database or a damaged one (as opposed
// to a busy, refused or missing file): such a file can only be set aside.
bool is_database_damage(const core::Error& error);

enum class TransactionMode : std::uint8_t { read, write };

// One transaction: "BEGIN DEFERRED" to read, "BEGIN IMMEDIATE" to write (the write lock is held
// from the first statement, so writers queue at the start instead of failing midway). Dropped
// without `commit`, it rolls back; a failed commit rolls back too.
class Transaction {
public:
    static core::Result<Transaction> begin(LibraryDatabase& database, TransactionMode mode);
    Transaction(Transaction&& other) noexcept : database_(std::exchange(other.database_, nullptr)) {}
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    core::Result<void> commit();
    LibraryDatabase& database() { return *database_; }

private:
    explicit Transaction(LibraryDatabase* database) : database_(database) {}
    LibraryDatabase* database_;
};

}  // namespace brivanta::pin
