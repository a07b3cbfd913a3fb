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

// The file every module shares, in the pin workspace root.
inline constexpr std::string_view kLibraryDatabaseName = "library.sqlite3";

// How long a connection waits for another process's write lock. The ordinary wait matches the
// workspace lock's own budget (20 tries 15 ms apart, ~300 ms); the creation of the tables waits
// longer, since a racing process may be importing a large legacy workspace.
inline constexpr int kDatabaseBusyMs = 300;
inline constexpr int kSchemaCreationBusyMs = 10'000;

class Statement;

// One connection to `library.sqlite3`, opened per operation and closed when dropped. This is the
// only place that opens the file, so every connection has the same settings: write-ahead log,
// `synchronous=FULL` (a commit that returned is on the disk, which the workspace's durability
// promises rely on), foreign keys on, and the busy wait above.
class LibraryDatabase {
public:
    // Creates the root folder when missing; the file is never opened through a link.
    static core::Result<LibraryDatabase> open(const std::filesystem::path& root);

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
    std::unique_ptr<sqlite3, Close> handle_;
};

// A prepared statement; parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::optional<std::string_view> text);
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
