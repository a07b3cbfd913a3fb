/*
 * Lets a test stop a PNG write after its header: the writer blocks in the gate, the test waits
 * until that point is reached, then releases it or lets the hold time out.
 */
#include "selftest/png_write_gate.hpp"

namespace brivanta::selftest {

namespace {

// The PNG signature (8 bytes) and the IHDR chunk (25 bytes).
constexpr std::uint64_t kHeaderBytes = 33;

}  // namespace

void PngWriteGate::release() {
    {
        // Set under the mutex so that a waiter cannot miss the change between its test and its
        // sleep.
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

bool PngWriteGate::wait_reached(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return reached_; });
}

Result<void> PngWriteGate::hold() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    if (!changed_.wait_until(lock, deadline, [this] { return released_; })) {
        return core::Error::untranslated(core::ErrorKind::timeout, "PNG 写入闸门等待超时");
    }
    return core::ok();
}

Result<void> GatedPngWriter::write(std::span<const std::uint8_t> bytes) {
    // Checked before writing, so a write that begins below 33 bytes passes whole.
    if (written_ >= kHeaderBytes) BRIVANTA_TRY_VOID(gate_.hold());
    BRIVANTA_TRY_VOID(inner_.write(bytes));
    written_ += bytes.size();
    return core::ok();
}

}  // namespace brivanta::selftest
