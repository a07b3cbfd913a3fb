#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.hpp"

namespace brivanta::platform {

// One proxy environment variable as the process sees it: the raw bytes, nothing when unset.
struct ProxyVariable {
    std::string_view name;
    std::optional<std::string> value;
};

// The system's proxy settings. On Linux these are the proxy environment variables (there is no
// per-user registry), in the order they are consulted, and `no_proxy`, the hosts reached directly.
struct SystemProxy {
    std::array<ProxyVariable, 6> variables;
    std::optional<std::string> no_proxy;
};

SystemProxy system_proxy(const core::Environment& environment);

} // namespace brivanta::platform
