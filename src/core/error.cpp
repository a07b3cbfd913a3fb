#include "core/error.hpp"

#include <cstring>

#include <fmt/format.h>

namespace brivanta::core {

const char* error_kind_name(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::internal: return "internal";
    case ErrorKind::bad_input: return "bad_input";
    case ErrorKind::unavailable: return "unavailable";
    case ErrorKind::io: return "io";
    case ErrorKind::busy: return "busy";
    case ErrorKind::not_found: return "not_found";
    case ErrorKind::budget: return "budget";
    case ErrorKind::cancelled: return "cancelled";
    case ErrorKind::timeout: return "timeout";
    }
    return "unknown";
}

Error Error::cancelled() { return {ErrorKind::cancelled, {"操作已取消", "The operation was cancelled"}}; }

Error Error::from_errno(int errno_value, const BilingualText& what) {
    // strerror_r (GNU form) may return a static string instead of filling the buffer.
    char buffer[256] = {};
    const char* reason = strerror_r(errno_value, buffer, sizeof buffer);
    return io({fmt::format("{}失败：{}", what.zh, reason), fmt::format("{} failed: {}", what.en, reason)})
        .with_detail(errno_value);
}

Error Error::with_context(const BilingualText& context) && {
    message_.zh = fmt::format("{}：{}", context.zh, message_.zh);
    message_.en = fmt::format("{}: {}", context.en, message_.en);
    return std::move(*this);
}

}  // namespace brivanta::core
