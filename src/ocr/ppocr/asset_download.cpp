/*
 * Puts one verified asset into a folder. download_asset first looks for a good file under each
 * source's name, and only then picks a proxy, ranks the sources and tries them in turn through
 * download_from, which streams into a staging file and publishes it. Cancellation is checked
 * between steps and takes precedence over other failures. The progress counters are shared by the
 * whole process: begin_download_progress resets them, the downloads raise them, and
 * end_download_progress clears them.
 */
#include "ocr/ppocr/asset_download.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/assets.hpp"
#include "ocr/ppocr/download_proxy.hpp"
#include "ocr/ppocr/download_sources.hpp"
#include "ocr/ppocr/https_client.hpp"
#include "ocr/ppocr/staging_file.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Each counter is atomic by itself, but the three are not read or written as one unit, so a reader
// may see values from slightly different moments.
struct DownloadProgress {
    std::atomic<std::uint64_t> planned{0};
    std::atomic<std::uint64_t> expected{0};
    std::atomic<std::uint64_t> downloaded{0};
};

DownloadProgress& progress() {
    static DownloadProgress record;
    return record;
}

// Waits before the second and third attempts at a lone source whose connection failed in passing.
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::milliseconds(100),
                                                     std::chrono::milliseconds(250)};
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

core::Result<void> cancellable_wait(std::chrono::milliseconds wait,
                                    const core::CancelToken& token) {
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
        BRIVANTA_TRY_VOID(token.check());
        // Sleeping in slices of at most 10 ms lets a cancel end the wait early. If the time runs
        // out between the loop test and here, the duration is negative and sleep_for returns at
        // once.
        std::this_thread::sleep_for(std::min<Clock::duration>(kWaitSlice, until - Clock::now()));
    }
    return token.check();
}

core::Error request_failed(const DownloadSource& source, RequestFailure failure) {
    return ocr_error(ErrorKind::io, "OCR 依赖下载失败（" + source.name + "）：" +
                                        std::string(request_failure_name(failure)) +
                                        "；请检查网络、HTTP 代理或 TLS 连接。PAC 自动代理脚本暂不支持");
}

// One attempt at one source: request (with the retry rule for a lone source), stream into a
// staging file through the verified writer, publish.
core::Result<fs::path> download_from(const HttpsClient& client, const fs::path& folder,
                                     const DownloadSource& source, bool lone_source,
                                     const DownloadSettings& settings,
                                     const core::CancelToken& token) {
    const fs::path path = folder / source.name;
    // Announced once, outside the retry loop, so that further attempts at the same source do not
    // raise the expected total.
    expect_download_bytes(source.bytes);
    // The deadline is set before the loop, so retries and the waits between them all draw on the
    // same budget.
    const auto deadline = Clock::now() + settings.attempt_budget;
    for (std::size_t attempt = 0;; ++attempt) {
        BRIVANTA_TRY_VOID(token.check());
        // Each attempt gets a fresh staging file and writer, so nothing from a failed request
        // reaches the next hash.
        BRIVANTA_TRY(StagingFile staging, create_staging_file(path, token));
        VerifiedWriter writer(staging, source.bytes, source.sha256, token);
        // The sink can only answer true or false, so the actual error is carried out through this
        // variable.
        std::optional<core::Error> body_error;
        bool body_started = false;
        const BodySink sink{
            [&](std::span<const char> chunk) {
                body_started = true;
                auto written = deadline_read(deadline);
                if (written) written = writer.add(chunk);
                if (!written) {
                    body_error = std::move(written).error();
                    return false;
                }
                // Counted only once the chunk has been written. Bytes of a source that fails later
                // stay counted, which expect_download_bytes allows for.
                add_downloaded_bytes(chunk.size());
                return true;
            },
            [&] { return !token.is_cancelled() && Clock::now() < deadline; }};
        const auto response = client.get(source.url, std::nullopt, sink);
        // Comes before the other results are looked at, because a cancel also stops the transfer
        // and would otherwise be reported as a failed read.
        BRIVANTA_TRY_VOID(token.check());
        if (body_error) {
            // The deadline, like every read failure, is reported with the stream's fixed text.
            if (body_error->kind() == ErrorKind::timeout) return stream_read_failure();
            return std::unexpected(std::move(*body_error));
        }
        if (!response) {
            // Once the body has begun, a cut or stalled connection is a failed read of the stream:
            // reported as such and never retried, only the request itself is.
            if (body_started || Clock::now() >= deadline) return stream_read_failure();
            const RequestError failure = request_error(response.error());
            // With several sources the caller moves on to the next one instead of waiting. A lone
            // source may retry after attempts 0 and 1, so it is requested at most three times.
            const bool retry = lone_source && failure.transient && attempt < std::size(kRetryWaits);
            if (!retry) return request_failed(source, failure.failure);
            BRIVANTA_TRY_VOID(cancellable_wait(kRetryWaits[attempt], token));
            continue;
        }
        BRIVANTA_TRY_VOID(writer.finish());
        BRIVANTA_TRY_VOID(publish_staging_file(staging, path, source.bytes, source.sha256, token));
        BRIVANTA_TRY_VOID(token.check());
        return path;
    }
}

} // namespace

void begin_download_progress(std::uint64_t planned) {
    progress().planned = planned;
    // An expected size of zero makes download_progress report nothing until expect_download_bytes
    // is called.
    progress().expected = 0;
    progress().downloaded = 0;
}

void expect_download_bytes(std::uint64_t size) {
    auto& record = progress();
    std::uint64_t total = 0;
    if (__builtin_add_overflow(record.downloaded.load(), size, &total)) total = UINT64_MAX;
    // The new source is added to what has already arrived: after 30 bytes of a failed 100-byte
    // source, a second one of 100 raises the total to 130. Taking the largest value keeps the
    // planned total from shrinking, and an overflowing sum is held at UINT64_MAX.
    record.expected = std::max({record.expected.load(), record.planned.load(), total});
}

void add_downloaded_bytes(std::uint64_t count) { progress().downloaded += count; }

void end_download_progress() { begin_download_progress(0); }

std::optional<std::pair<std::uint64_t, std::uint64_t>> download_progress() {
    const std::uint64_t expected = progress().expected;
    if (expected == 0) return std::nullopt;
    // The cap keeps the reported count from passing the expected total when more bytes arrive than
    // were announced.
    return std::pair{std::min(progress().downloaded.load(), expected), expected};
}

core::Result<void> deadline_read(Clock::time_point deadline) {
    if (Clock::now() >= deadline)
        return ocr_error(ErrorKind::timeout, "OCR 依赖下载超过整体时间预算");
    return core::ok();
}

core::Result<fs::path> download_asset(const fs::path& folder, const ManifestAsset& asset,
                                      const core::CancelToken& token,
                                      const DownloadSettings& settings) {
    BRIVANTA_TRY_VOID(token.check());
    const std::vector<DownloadSource> sources = asset_download_sources(asset);
    if (sources.empty()) return ocr_error(ErrorKind::not_found, "OCR 资产没有可用的下载来源");

    std::vector<std::string> looked_at;
    for (const auto& source : sources) {
        // Sources can share a file name, and one check per name is enough, since hashing a large
        // file twice costs time.
        if (std::ranges::find(looked_at, source.name) != looked_at.end()) continue;
        const bool primary = looked_at.empty();
        looked_at.push_back(source.name);
        const fs::path path = folder / source.name;
        auto present = verify_existing_file(path, source.bytes, source.sha256, token);
        // Returns before any proxy or network work. An absent file, or a wrong one under a later
        // name, just lets the search go on.
        if (present && *present == FileCheck::Verified) return path;
        // A wrong file at the primary name is never overwritten.
        if (!present && (primary || token.is_cancelled()))
            return std::unexpected(std::move(present).error());
    }

    // Raises the expected total before the proxy choice and ranking, so progress can be shown
    // during those steps too. download_from announces its source again, which adds nothing while
    // no bytes have arrived and the sizes agree.
    expect_download_bytes(asset.bytes);
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(auto proxy, choose_download_proxy(settings.system_proxy));
    const HttpsClient client({std::move(proxy), settings.trusted_ca_file, settings.host_lookup});
    BRIVANTA_TRY(const auto order, rank_download_sources(client, sources, token));

    std::optional<core::Error> first_error;
    for (const std::size_t index : order) {
        const DownloadSource& source = sources[index];
        auto downloaded =
            download_from(client, folder, source, sources.size() == 1, settings, token);
        if (downloaded) return downloaded;
        // A cancelled download returns here, so it is not recorded as a failure of the source.
        BRIVANTA_TRY_VOID(token.check());
        record_source_failure(source.url);
        // The error of the best-ranked source that failed is the one reported if all of them fail.
        if (!first_error) first_error = std::move(downloaded).error();
    }
    return std::unexpected(std::move(*first_error));
}

} // namespace brivanta::ocr::ppocr
