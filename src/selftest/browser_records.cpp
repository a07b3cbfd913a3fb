#include "selftest/browser_records.hpp"

#include <nlohmann/json.hpp>

namespace brivanta::selftest {

core::json::ReadResult<BrowserLease> read_browser_lease_message(const Json& message) {
    Json lease = message;
    if (lease.is_object()) {
        for (const char* envelope : {"type", "protocol", "seq", "valid", "reason"}) lease.erase(envelope);
    }
    return core::json::read_tree_value<BrowserLease>(lease);
}

}  // namespace brivanta::selftest
