#pragma once

#include <mutex>

namespace brivanta::text {

// One process-wide reentrant lock around text shaping, measuring and drawing off the UI thread:
// the annotation engine and the renderers hold it for as long as they keep a shaped line or a
// font, so a holder must never keep it across a wait or hand what it shaped to another thread.
// The same thread may take it again while holding it.
std::recursive_mutex& text_lock();
inline std::unique_lock<std::recursive_mutex> lock_text() { return std::unique_lock(text_lock()); }

} // namespace brivanta::text
