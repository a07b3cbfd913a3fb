#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ppocr/download_proxy.hpp"
#include "ocr/ppocr/manifest.hpp"
#include "platform/system_proxy.hpp"

namespace brivanta::ocr::ppocr {

// The process-wide download progress that a preparation's callers read from other threads.
void begin_download_progress(std::uint64_t planned);
void expect_download_bytes(std::uint64_t size);
void add_downloaded_bytes(std::uint64_t count);
void end_download_progress();
// (downloaded, expected) once the first attempt has begun.
std::optional<std::pair<std::uint64_t, std::uint64_t>> download_progress();

struct DownloadSettings {
    // When set, the only certificate authority trusted (loopback tests); else the system store.
    std::optional<std::filesystem::path> trusted_ca_file;
    // Time allowed for the body of one attempt at one source.
    std::chrono::steady_clock::duration attempt_budget = std::chrono::seconds(600);
    // The proxy variables of the environment the program read at start; none set: a direct
    // connection.
    platform::SystemProxy system_proxy;
    // The name service of the requests (tests stand in for the system's).
    HostLookup host_lookup = system_host_lookup;
};

// Fails once the deadline has passed: a chunk that arrives at or after it is discarded.
core::Result<void> deadline_read(std::chrono::steady_clock::time_point deadline);

// Leaves in `folder` a file of exactly the source's size and SHA-256 under the name of the source
// that delivered it, or nothing new: a verified file already there is reused without any request,
// and a download is published only after both checks pass.
core::Result<std::filesystem::path> download_asset(const std::filesystem::path& folder,
                                                   const ManifestAsset& asset,
                                                   const core::CancelToken& token,
                                                   const DownloadSettings& settings = {});

} // namespace brivanta::ocr::ppocr
