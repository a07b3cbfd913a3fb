/*
 * Collects the proxy variables in a fixed order of preference: all, https, then http, with the
 * uppercase name first in each pair.
 */
#include "platform/system_proxy.hpp"

namespace brivanta::platform {

SystemProxy system_proxy(const core::Environment& environment) {
    using core::Environment;
    static constexpr core::EnvironmentField kOrder[] = {
        &Environment::all_proxy_upper,   &Environment::all_proxy,  &Environment::https_proxy_upper,
        &Environment::https_proxy,       &Environment::http_proxy_upper, &Environment::http_proxy};
    SystemProxy proxy;
    // kOrder needs an entry for each slot of proxy.variables, which sets the loop's length.
    for (std::size_t i = 0; i < proxy.variables.size(); ++i) {
        proxy.variables[i] = {core::environment_variable_name(kOrder[i]), environment.*kOrder[i]};
    }
    // Here the lowercase name wins, unlike above.
    proxy.no_proxy = environment.no_proxy ? environment.no_proxy : environment.no_proxy_upper;
    return proxy;
}

} // namespace brivanta::platform
