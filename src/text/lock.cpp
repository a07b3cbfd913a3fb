/*
 * Builds the process-wide mutex on the first call; later calls return it.
 */
#include "text/lock.hpp"

namespace brivanta::text {

std::recursive_mutex& text_lock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace brivanta::text
