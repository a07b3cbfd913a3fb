#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "pin/workspace/library_database.hpp"

namespace brivanta::pin {

// True when `pin_meta` exists and holds its row with schema version 1; false when the table or
// its row is missing; an error for any other version (the database is left as it is).
core::Result<bool> check_pin_schema_version(LibraryDatabase& database);

// Opens the database of the root and makes sure the pin tables exist and are filled, importing
// the legacy "workspace.json" (or the default workspace) exactly once: the version is checked a
// second time inside the creating write transaction, so of two processes racing on a new
// database one fills the tables and the other commits nothing. Every pin database operation
// starts here; the ready state costs two small queries.
core::Result<LibraryDatabase> create_pin_schema(const std::filesystem::path& root);

}  // namespace brivanta::pin
