#include "platform/system_proxy.hpp"

#include <cstdlib>

namespace brivanta::platform {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

} // namespace

SystemProxy system_proxy() {
    SystemProxy proxy;
    static constexpr const char* kOrder[] = {"ALL_PROXY",   "all_proxy",  "HTTPS_PROXY",
                                             "https_proxy", "HTTP_PROXY", "http_proxy"};
    for (std::size_t i = 0; i < proxy.variables.size(); ++i) {
        proxy.variables[i] = {kOrder[i], variable(kOrder[i])};
    }
    proxy.no_proxy = variable("no_proxy");
    if (!proxy.no_proxy) proxy.no_proxy = variable("NO_PROXY");
    return proxy;
}

} // namespace brivanta::platform
