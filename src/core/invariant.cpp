/*
 * Reports a broken condition; the message is printed with an explicit length because a string_view
 * may lack a terminator.
 */
#include "core/invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace brivanta::core {

bool invariant_holds(bool holds, std::string_view what) {
    if (holds) return true;
    std::fprintf(stderr, "内部约束被破坏：%.*s\n", static_cast<int>(what.size()), what.data());
#ifndef NDEBUG
    std::abort();
#else
    return false;
#endif
}

}  // namespace brivanta::core
