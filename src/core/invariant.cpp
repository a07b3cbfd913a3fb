#include "core/invariant.hpp"

#include <cassert>
#include <cstdio>

namespace brivanta::core {

bool invariant_holds(bool condition, std::string_view message) {
    if (condition) return true;
    std::fprintf(stderr, "内部状态不一致，已放弃本次操作：%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    assert(false && "internal invariant breached");
    return false;
}

}  // namespace brivanta::core
