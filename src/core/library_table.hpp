#pragma once
// A table of C functions bound from shared libraries at their first use rather than at program
// start. Each table lists its functions once (an X-macro in its own header) and binds them in its
// own source; what every table keeps alike lives here: the outcome of its one load, kept for the
// rest of the process, and the stand-ins a table holds when its library could not be loaded.

#include <type_traits>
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
    if (!bound)
        return LoadedTable<Table>{std::move(fallback), std::unexpected(std::move(bound).error())};
    return LoadedTable<Table>{*std::move(bound), ok()};
}

// The table `bind` gives, bound at the first call and kept for the rest of the process (later
// calls give the first call's answer); when binding fails, `fallback`'s table, or by default one
// with every slot null, beside the error.
template <class Table, Result<Table> (*bind)(), Table (*fallback)() = nullptr>
const LoadedTable<Table>& load_once() {
    static const LoadedTable<Table> once = [] {
        if constexpr (fallback == nullptr) {
            return loaded_table(bind());
        } else {
            return loaded_table(bind(), fallback());
        }
    }();
    return once;
}

// A stand-in for a function whose library could not be loaded: it touches no argument and
// answers with the library's own failure (`failure` for a number, null for a pointer, nothing for
// void), so a caller that checks its results fails soundly instead of crashing.
template <auto failure, class R, class... A> R unloaded_call(A...) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        return static_cast<R>(failure);
    }
}

// Points `slot` at its stand-in; deduced from the slot, so the function's own attributes never
// become a template argument.
template <auto failure, class R, class... A> void set_unloaded(R (*&slot)(A...)) {
    slot = &unloaded_call<failure, R, A...>;
}

} // namespace brivanta::core
