#pragma once
// A table of C functions bound from shared libraries at their first use rather than at program
// start. Each table lists its functions once (an X-macro in its own header) and binds them in its
// own source; what every table keeps alike lives here: the outcome of its one load, kept for the
// rest of the process.

#include <utility>

#include "core/error.hpp"

namespace brivanta::core {

template <class Table> struct LoadedTable {
    Table table;
    Result<void> outcome;
};

// The outcome of binding a table: the bound functions, or `fallback` (by default every slot null)
// beside the error that says which library or function is missing.
template <class Table> LoadedTable<Table> loaded_table(Result<Table> bound, Table fallback = {}) {
    if (!bound) return LoadedTable<Table>{std::move(fallback), std::unexpected(std::move(bound).error())};
    return LoadedTable<Table>{*std::move(bound), ok()};
}

} // namespace brivanta::core
