#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's runtime exports this; g++ ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace brivanta::image::testing {

// The largest single heap block allocated while a probe is recording, whoever allocates it (our
// code, libpng, giflib, libtiff, libwebp, libjpeg): AddressSanitizer's malloc hook sees every
// allocation of the process. Without the sanitizer nothing is recorded and `available()` is false.
class LargestAllocationProbe {
public:
    LargestAllocationProbe() {
        install();
        largest().store(0);
        recording().store(true);
    }
    ~LargestAllocationProbe() { recording().store(false); }
    LargestAllocationProbe(const LargestAllocationProbe&) = delete;
    LargestAllocationProbe& operator=(const LargestAllocationProbe&) = delete;

    static bool available() {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

    std::size_t largest_bytes() const { return largest().load(); }

private:
    static std::atomic<std::size_t>& largest() {
        static std::atomic<std::size_t> value{0};
        return value;
    }
    static std::atomic<bool>& recording() {
        static std::atomic<bool> value{false};
        return value;
    }

#if defined(__SANITIZE_ADDRESS__)
    static void on_malloc(const volatile void*, std::size_t size) {
        if (!recording().load(std::memory_order_relaxed)) return;
        std::size_t seen = largest().load(std::memory_order_relaxed);
        while (size > seen && !largest().compare_exchange_weak(seen, size)) {
        }
    }
    static void on_free(const volatile void*) {}
    static void install() {
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
        (void)installed;
    }
#else
    static void install() {}
#endif
};

} // namespace brivanta::image::testing
