#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "image/byte_writer.hpp"

namespace brivanta::selftest {

using core::Result;

// Holds a PNG write after its header until the scenario that owns the gate opens it. Shared
// between the scenario's thread and the encoding thread; nothing closes a gate once opened.
class PngWriteGate {
public:
    // How long a held writer waits for the scenario before it gives up, as the cancel fence does:
    // a scenario that dies or forgets the gate must not leave the encoding thread stuck forever.
    static constexpr std::chrono::milliseconds kDefaultLimit{15'000};

    explicit PngWriteGate(std::chrono::milliseconds limit = kDefaultLimit) : limit_(limit) {}

    // Opens the gate: every held and later write passes.
    void release();
    // Waits until a writer has reached the gate, or `timeout` has passed; true when reached.
    bool wait_reached(std::chrono::milliseconds timeout);

private:
    friend class GatedPngWriter;
    // Marks the gate reached and waits for the release within the limit.
    Result<void> hold();

    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};

// The file writer under a PNG encoder that passes the signature and IHDR (33 bytes) through and
// holds the first write after them at the gate.
class GatedPngWriter final : public image::ByteWriter {
public:
    GatedPngWriter(PngWriteGate& gate, image::ByteWriter& inner) : gate_(gate), inner_(inner) {}

    Result<void> write(std::span<const std::uint8_t> bytes) override;
    Result<void> flush() override { return inner_.flush(); }

    std::uint64_t written() const { return written_; }

private:
    PngWriteGate& gate_;
    image::ByteWriter& inner_;
    std::uint64_t written_ = 0;
};

}  // namespace brivanta::selftest
