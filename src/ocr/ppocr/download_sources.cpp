/*
 * Decides in which order download sources are tried, judging by how quickly their hosts responded.
 * rank_download_sources looks each source up in a shared store, probes those without a live record
 * in parallel, records the outcomes and sorts by estimated download time. A probe fetches the
 * start of a file and turns its timing into a throughput and a latency. The store has its own
 * mutex and is keyed by scheme, host and port, so a result from one file also serves other files
 * on that host.
 */
#include "ocr/ppocr/download_sources.hpp"

#include <algorithm>
#include <climits>
#include <numeric>

#include "core/worker_pool.hpp"

namespace brivanta::ocr::ppocr {

namespace {

constexpr std::size_t kProbeBytes = 256 * 1024;
constexpr std::size_t kProbeRead = 16 * 1024;
constexpr double kPrimaryAdvantage = 1.25;

// The floor of 1 byte per second avoids a division by zero and gives a stalled source a very long
// estimate instead. For example, 10,000,000 bytes at 2,000,000 bytes per second with 0.1 s latency
// come to 5.1 s.
double estimated_seconds(const DownloadSource& source, const SourceMeasurement& measured) {
    const double latency = std::chrono::duration<double>(measured.latency).count();
    return static_cast<double>(source.bytes) / std::max(measured.throughput, 1.0) + latency;
}

} // namespace

std::string source_host_key(std::string_view address) {
    const auto scheme = address.find("://");
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    // The search starts behind the "://", whose own slashes would otherwise end the key right
    // after the scheme.
    const auto end = address.find_first_of("/?#", start);
    return std::string(address.substr(0, end));
}

void SourceMeasurementStore::record(std::string_view address,
                                    std::optional<SourceMeasurement> measurement,
                                    Clock::time_point now) {
    std::lock_guard guard(lock_);
    // New records go to the back, so the oldest is in front and trimming can stop at the first one
    // worth keeping. Making room before the push keeps the count at 256 or below afterwards.
    while (!records_.empty() &&
           (now - records_.front().recorded >= kLifetime || records_.size() >= kMaxRecords)) {
        records_.pop_front();
    }
    records_.push_back({source_host_key(address), measurement, now});
}

SourceSlot SourceMeasurementStore::lookup(std::string_view address, Clock::time_point now) const {
    const std::string host = source_host_key(address);
    std::lock_guard guard(lock_);
    for (const auto& record : records_) {
        // Only record removes old entries, so expired ones may still be here and must be skipped.
        // An entry without a measurement is a remembered failure, which is different from having
        // no entry at all.
        if (record.host != host || now - record.recorded >= kLifetime) continue;
        if (record.measurement) return *record.measurement;
        return SourceFailed{};
    }
    return SourceUnmeasured{};
}

std::size_t SourceMeasurementStore::size() const {
    std::lock_guard guard(lock_);
    return records_.size();
}

SourceMeasurementStore& source_measurements() {
    static SourceMeasurementStore store;
    return store;
}

void record_source_measurement(std::string_view address,
                               std::optional<SourceMeasurement> measurement) {
    source_measurements().record(address, measurement, SourceMeasurementStore::Clock::now());
}

void record_source_failure(std::string_view address) {
    record_source_measurement(address, std::nullopt);
}

SourceSlot lookup_source_measurement(std::string_view address) {
    return source_measurements().lookup(address, SourceMeasurementStore::Clock::now());
}

// The slots must match the sources index by index, with one slot for each source.
std::vector<std::size_t> order_download_sources(const std::vector<DownloadSource>& sources,
                                                const std::vector<SourceSlot>& slots) {
    std::vector<std::pair<double, std::size_t>> measured;
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto* measurement = std::get_if<SourceMeasurement>(&slots[i]);
        if (!measurement) {
            failed.push_back(i);
            continue;
        }
        double seconds = estimated_seconds(sources[i], *measurement);
        // Index 0 is the primary source, and another must be more than 1.25 times as fast to
        // displace it. A primary estimate of 10 s counts as 8 s, so a source at 9 s stays behind
        // it and one at 7 s goes first.
        if (i == 0) seconds /= kPrimaryAdvantage;
        measured.emplace_back(seconds, i);
    }
    std::stable_sort(measured.begin(), measured.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> order;
    for (const auto& entry : measured) order.push_back(entry.second);
    order.insert(order.end(), failed.begin(), failed.end());
    return order;
}

std::optional<SourceMeasurement> probe_download_source(const HttpsClient& client,
                                                       std::string_view address,
                                                       const core::CancelToken& token) {
    if (token.is_cancelled()) return std::nullopt;
    std::size_t received = 0;
    std::optional<std::chrono::steady_clock::time_point> first_read;
    const BodySink sink{
        [&](std::span<const char> chunk) {
            if (!first_read) first_read = std::chrono::steady_clock::now();
            // The client delivers what it has; count it in reads of at most 16 KiB.
            while (!chunk.empty() && received < kProbeBytes) {
                // Bytes beyond the limit are not counted, even when a chunk crosses it: with
                // 250,000 bytes received, a chunk of 20,000 adds only 12,144.
                const std::size_t take =
                    std::min({chunk.size(), kProbeRead, kProbeBytes - received});
                received += take;
                chunk = chunk.subspan(take);
                if (token.is_cancelled()) return false;
            }
            return received < kProbeBytes;
        },
        [&] { return !token.is_cancelled(); }};
    // Latency runs from here to the first body chunk, so everything the client does before that
    // counts towards it. Throughput is timed from the first chunk on and leaves the latency out.
    const auto sent = std::chrono::steady_clock::now();
    const auto response = client.get(address, "0-" + std::to_string(kProbeBytes - 1), sink);
    const auto finished = std::chrono::steady_clock::now();
    // A transfer the probe itself stopped after 256 KiB still measured the source.
    const bool stopped_full = !response && received >= kProbeBytes;
    // At least one byte must have arrived, since only the sink sets first_read, which is
    // dereferenced below.
    if ((!response && !stopped_full) || received == 0 || token.is_cancelled()) return std::nullopt;
    // The floor of 1 ms keeps the division sound when the whole body arrives at once. As a normal
    // case, 262,144 bytes in 0.5 s give 524,288 bytes per second.
    const double seconds =
        std::max(std::chrono::duration<double>(finished - *first_read).count(), 0.001);
    return SourceMeasurement{static_cast<double>(received) / seconds, *first_read - sent};
}

core::Result<std::vector<std::size_t>>
rank_download_sources(const HttpsClient& client, const std::vector<DownloadSource>& sources,
                      const core::CancelToken& token) {
    std::vector<std::size_t> manifest_order(sources.size());
    std::iota(manifest_order.begin(), manifest_order.end(), std::size_t{0});
    if (sources.size() <= 1) return manifest_order;

    std::vector<SourceSlot> slots;
    std::vector<std::size_t> unmeasured;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        slots.push_back(lookup_source_measurement(sources[i].url));
        // A remembered failure is not probed again while its record lives; the source simply goes
        // to the end of the order.
        if (std::holds_alternative<SourceUnmeasured>(slots[i])) unmeasured.push_back(i);
    }
    // The probes run side by side, one thread each.
    const auto probe = [&](std::size_t k) -> core::Result<void> {
        // Each task writes only the slot of its own source, and the vector already has its full
        // size, so the tasks need no lock.
        const std::size_t i = unmeasured[k];
        try {
            const auto measured = probe_download_source(client, sources[i].url, token);
            if (measured)
                slots[i] = *measured;
            else
                slots[i] = SourceFailed{};
        } catch (...) {
            // An exception marks just this source as failed, so the others can still be ranked.
            slots[i] = SourceFailed{};
        }
        return core::ok();
    };
    const auto probes = static_cast<int>(std::min<std::size_t>(unmeasured.size(), INT_MAX));
    (void)core::run_tasks_in_order<void>("brivanta-asset-probe", unmeasured.size(), probes, probe);
    // A cancelled probe looks like a failed one. Checking here, before anything is recorded, keeps
    // a cancellation from being remembered as a failure of the host.
    BRIVANTA_TRY_VOID(token.check());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto* measured = std::get_if<SourceMeasurement>(&slots[i]);
        record_source_measurement(sources[i].url,
                                  measured ? std::optional(*measured) : std::nullopt);
    }
    return order_download_sources(sources, slots);
}

} // namespace brivanta::ocr::ppocr
