#include "toolbar/toolbar_groups.hpp"

#include "annotation/tool.hpp"

namespace brivanta::toolbar {


std::array<std::uint8_t, 6> no_group_tools() {
    std::array<std::uint8_t, 6> tools;
    tools.fill(annotation::kToolCount);
    return tools;
}

}  // namespace brivanta::toolbar
