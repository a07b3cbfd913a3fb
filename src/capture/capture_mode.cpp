/*
 * Makes errors that callers recognise by a mark, and tests for those marks. The kind and the
 * detail must both match, so a maker and its test have to change together, while the wording can
 * change freely.
 */
#include "capture/capture_mode.hpp"

namespace brivanta::capture {

core::Error standby_cancelled() {
    return core::Error(core::ErrorKind::cancelled, {"待命截图已由本实例停止", "The standby capture was stopped by its instance"})
        .with_detail(kStandbyCancelledDetail);
}

bool is_standby_cancelled(const core::Error& error) {
    return error.kind() == core::ErrorKind::cancelled && error.detail() == kStandbyCancelledDetail;
}

core::Error not_built_error(core::BilingualText text) {
    return core::Error::unavailable(std::move(text)).with_detail(kNotBuiltDetail);
}

bool is_not_built(const core::Error& error) {
    return error.kind() == core::ErrorKind::unavailable && error.detail() == kNotBuiltDetail;
}

// `stopped` wins over the text, which is then discarded, so whatever went wrong during a stop is
// reported as a cancellation.
core::Error standby_error_or_cancelled(bool stopped, std::string text) {
    if (stopped) return standby_cancelled();
    return core::Error::untranslated(core::ErrorKind::internal, std::move(text));
}

}  // namespace brivanta::capture
