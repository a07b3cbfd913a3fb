#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ppocr/https_client.hpp"
#include "ocr/ppocr/manifest.hpp"

namespace brivanta::ocr::ppocr {

struct SourceMeasurement {
    double throughput = 0.0;           // bytes per second
    std::chrono::nanoseconds latency{0}; // from sending the request to the response
};

struct SourceFailed {};
struct SourceUnmeasured {};
// A source's slot during one ranking.
using SourceSlot = std::variant<SourceUnmeasured, SourceFailed, SourceMeasurement>;

// Scheme, "://", host and port of an address: everything up to the first '/', '?' or '#' after
// the "://".
std::string source_host_key(std::string_view address);

// Remembered measurements per host. A host's value is its oldest record younger than 10 minutes,
// so the assets of one preparation share one probe per host. Records that old can never be read
// again and are dropped as new ones arrive, and the count is capped, so a long-lived process does
// not accumulate them.
class SourceMeasurementStore {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kLifetime = std::chrono::seconds(600);
    static constexpr std::size_t kMaxRecords = 256;

    void record(std::string_view address, std::optional<SourceMeasurement> measurement,
                Clock::time_point now);
    SourceSlot lookup(std::string_view address, Clock::time_point now) const;
    std::size_t size() const;

private:
    struct Record {
        std::string host;
        std::optional<SourceMeasurement> measurement;
        Clock::time_point recorded;
    };
    mutable std::mutex lock_;
    std::deque<Record> records_;
};

SourceMeasurementStore& source_measurements();
void record_source_measurement(std::string_view address,
                               std::optional<SourceMeasurement> measurement);
void record_source_failure(std::string_view address);
SourceSlot lookup_source_measurement(std::string_view address);

// Measured sources by estimated time (size / throughput + latency, the primary source's time
// divided by 1.25), equal times in manifest order; then the failed and unmeasured ones.
std::vector<std::size_t> order_download_sources(const std::vector<DownloadSource>& sources,
                                                const std::vector<SourceSlot>& slots);

// A ranged GET for the first 256 KiB: the latency and the transfer rate, or nothing on failure.
std::optional<SourceMeasurement> probe_download_source(const HttpsClient& client,
                                                       std::string_view address,
                                                       const core::CancelToken& token);

// The order in which to try the sources; measures unknown hosts all at once.
core::Result<std::vector<std::size_t>>
rank_download_sources(const HttpsClient& client, const std::vector<DownloadSource>& sources,
                      const core::CancelToken& token);

} // namespace brivanta::ocr::ppocr
