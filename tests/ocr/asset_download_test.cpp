/*
 * Runs download_asset against a local HTTPS server and checks what a caller sees: the returned
 * path, the exact error text and the files left in the folder. Each test gives a path a chosen
 * server behaviour and builds a ManifestAsset for it; the count of requests then tells a retry
 * from a refusal made before any traffic. The server's certificate comes from the fixture's own
 * authority, which the settings name as trusted. The last test covers the progress counters, which
 * need no server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/https_test_server.hpp"
#include "ocr/ppocr/asset_download.hpp"
#include "ocr/ppocr/staging_file.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr::ppocr {
namespace {

namespace fs = std::filesystem;
using testing::HttpsTestServer;

std::string sha256_of(const std::string& bytes) {
    Sha256 hasher;
    hasher.update(bytes.data(), bytes.size());
    return hasher.finish();
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted because directory_iterator promises no order. All entries are listed, so a staging file
// left behind would show up beside the finished one.
std::vector<std::string> folder_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AssetDownload : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_);
        settings_.trusted_ca_file = dir_.path() / "test-ca.pem";
        testing::write_certificate(authority_, *settings_.trusted_ca_file);
    }

    // A 200 KiB asset with a pattern that shows any misplaced byte.
    ManifestAsset asset(const std::string& path) const {
        // Size and digest are those of content_ whatever the path serves, so a route with other
        // bytes has to fail. The three empty values leave the asset with a lone source.
        return {"model.onnx", server_.url(path), "m/model.onnx", content_.size(), digest_,
                std::nullopt, std::nullopt, std::nullopt};
    }

    static std::string make_content() {
        std::string bytes(200 * 1024, '\0');
        // 31 and 251 share no factor, so any 251 bytes in a row differ and the pattern repeats
        // only after 251. A block moved by a power of two therefore never matches its new place.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
        return bytes;
    }

    // The order of these members matters, as they are built from top to bottom: folder_ needs
    // dir_, server_ needs authority_ and digest_ needs content_.
    testing::TempDataDir dir_;
    fs::path folder_ = dir_.path() / "revision";
    testing::Identity authority_ = testing::make_identity("Lumetra test CA", nullptr);
    HttpsTestServer server_{authority_};
    std::string content_ = make_content();
    std::string digest_ = sha256_of(content_);
    DownloadSettings settings_;
    core::CancelSource token_;
};

std::string request_failure(const std::string& class_name) {
    return "OCR 依赖下载失败（model.onnx）：" + class_name +
           "；请检查网络、HTTP 代理或 TLS 连接。PAC 自动代理脚本暂不支持";
}

TEST_F(AssetDownload, PublishesOnlyAVerifiedBodyAndLeavesNoStagingFile) {
    std::string tampered = content_;
    // One flipped bit keeps the length, so only the digest can show it.
    tampered[123456] ^= 1;
    server_.route("/asset", testing::serving(content_));
    server_.route("/moved", testing::answering(302, "/asset"));
    server_.route("/tampered", testing::serving(tampered));
    // One byte too many breaks the fixed download size and has its own message. One byte too few
    // shows only in the final check and shares the message of a wrong digest.
    server_.route("/longer", testing::serving(content_ + "x"));
    server_.route("/shorter", testing::serving(content_.substr(1)));
    server_.route("/gone", testing::answering(404));
    server_.route("/cut-body", testing::cutting(content_, 100 * 1024));
    struct Case {
        std::string path;
        std::string error; // empty: the download succeeds
        int requests;
    };
    const Case cases[] = {
        {"/asset", "", 1},
        {"/moved", "", 1},
        {"/tampered", "OCR 下载或解压文件的大小/SHA256 校验失败", 1},
        {"/longer", "OCR 依赖超出固定下载大小", 1},
        {"/shorter", "OCR 下载或解压文件的大小/SHA256 校验失败", 1},
        {"/gone", request_failure("HTTP"), 1}, // an error status is never retried
        // A body cut off once it has begun is a failed read of the stream, not a failed request,
        // and is not retried even from a lone source.
        {"/cut-body", "OCR 依赖数据流读取失败；网络地址和代理凭据未记录", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A file left by an earlier case would be reused or refused without a request, so each
        // case starts with an empty folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const auto result = download_asset(folder_, asset(c.path), token_, settings_);
        EXPECT_EQ(server_.requests(c.path), c.requests);
        if (c.error.empty()) {
            ASSERT_TRUE(result) << result.error().message().zh;
            EXPECT_EQ(*result, folder_ / "model.onnx");
            EXPECT_EQ(read_file(*result), content_);
            EXPECT_EQ(folder_names(folder_), std::vector<std::string>{"model.onnx"});
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message().zh, c.error);
            EXPECT_TRUE(folder_names(folder_).empty());
        }
    }
}

TEST_F(AssetDownload, RefusesTransportsItCannotTrust) {
    // This authority is not in the trusted file. The impostor serves the right bytes and is still
    // refused, because the connection fails before the content matters.
    const testing::Identity stranger = testing::make_identity("Unknown CA", nullptr);
    HttpsTestServer impostor(stranger);
    impostor.route("/asset", testing::serving(content_));
    auto plain = asset("/asset");
    plain.url = "http://127.0.0.1:1/asset";
    const std::pair<ManifestAsset, std::string> cases[] = {
        {[&] { auto a = asset("/asset"); a.url = impostor.url("/asset"); return a; }(),
         request_failure("ConnectionFailed")},
        {plain, request_failure("InsecureRequestHttpsOnly")},
    };
    for (const auto& [source, error] : cases) {
        const auto result = download_asset(folder_, source, token_, settings_);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, error);
        EXPECT_TRUE(folder_names(folder_).empty());
    }
}

TEST_F(AssetDownload, ProxyProblemsEndTheDownloadWithoutShowingTheProxy) {
    server_.route("/asset", testing::serving(content_));
    const std::pair<const char*, std::string> cases[] = {
        {"socks5://127.0.0.1:1080", "OCR 环境代理无效或使用了未支持的 SOCKS 协议；请配置 HTTP 代理"},
        // Nothing listens on port 1: the proxy cannot be reached.
        {"http://user:pw@127.0.0.1:1", request_failure("ProxyConnect")},
    };
    for (const auto& [proxy, error] : cases) {
        settings_.system_proxy = platform::system_proxy({.https_proxy_upper = proxy});
        const auto result = download_asset(folder_, asset("/asset"), token_, settings_);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, error);
        // No request arrives at all, so a proxy that fails does not lead to a direct connection.
        // The exact text compared above also shows that user and password stay out of the message.
        EXPECT_EQ(server_.requests("/asset"), 0);
    }
}

TEST_F(AssetDownload, SlowBodyEndsAtTheAttemptBudget) {
    server_.route("/slow", testing::serving(std::string(64, 'a'), 0,
                                             std::chrono::milliseconds(40)));
    auto slow = asset("/slow");
    // Size and digest fit the slow body, so it would pass if it arrived in time; the budget of 300
    // ms is what ends it.
    slow.bytes = 64;
    slow.sha256 = sha256_of(std::string(64, 'a'));
    settings_.attempt_budget = std::chrono::milliseconds(300);
    const auto result = download_asset(folder_, slow, token_, settings_);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "OCR 依赖数据流读取失败；网络地址和代理凭据未记录");
    EXPECT_TRUE(folder_names(folder_).empty());
}

TEST_F(AssetDownload, LoneSourceIsRetriedAfterCutConnectionsButTwoSourcesAreNot) {
    // The second argument is how many connections are cut first: two fail and the third delivers,
    // which makes three requests.
    server_.route("/flaky", testing::serving(content_, 2));
    const auto retried = download_asset(folder_, asset("/flaky"), token_, settings_);
    ASSERT_TRUE(retried) << retried.error().message().zh;
    EXPECT_EQ(server_.requests("/flaky"), 3);

    // With a second source the cut source is tried once and the other one delivers.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    server_.route("/cut", testing::serving(content_, 100));
    server_.route("/other", testing::serving(content_));
    // Only the address of the second source is set here. Its own size and digest stay empty, and
    // the download still succeeds.
    auto two = asset("/cut");
    two.upstream_url = server_.url("/other");
    const auto result = download_asset(folder_, two, token_, settings_);
    ASSERT_TRUE(result) << result.error().message().zh;
    EXPECT_EQ(read_file(*result), content_);
    EXPECT_LE(server_.requests("/cut"), 2); // at most its probe and one attempt
}

TEST_F(AssetDownload, TemporaryNameFailuresAreRetriedButUnknownNamesAreNot) {
    server_.route("/named", testing::serving(content_));
    auto named = asset("/named");
    // A host name in place of an address, so the download has to go through host_lookup.
    named.url = server_.named_url("/named");

    // "Try again" from the name service twice, then the address: three lookups, one request.
    int lookups = 0;
    settings_.host_lookup = [&](const std::string&, const std::string&)
        -> core::Result<std::vector<std::string>> {
        if (++lookups <= 2) return std::unexpected(temporary_lookup_failure());
        return std::vector<std::string>{"127.0.0.1"};
    };
    const auto retried = download_asset(folder_, named, token_, settings_);
    ASSERT_TRUE(retried) << retried.error().message().zh;
    EXPECT_EQ(lookups, 3);
    EXPECT_EQ(read_file(*retried), content_);

    // A name that does not exist is final: one lookup, the Dns class, nothing left behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    lookups = 0;
    settings_.host_lookup = [&](const std::string&, const std::string&)
        -> core::Result<std::vector<std::string>> {
        ++lookups;
        // An ordinary error, unlike temporary_lookup_failure(), ends the download at the first
        // lookup.
        return std::unexpected(core::Error::untranslated(core::ErrorKind::io, "no such name"));
    };
    const auto unknown = download_asset(folder_, named, token_, settings_);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message().zh, request_failure("Dns"));
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(folder_names(folder_).empty());
}

TEST_F(AssetDownload, SecondSourceDeliversWhenTheFirstIsTampered) {
    std::string tampered = content_;
    tampered[0] ^= 1;
    server_.route("/bad", testing::serving(tampered));
    server_.route("/good.onnx", testing::serving(content_));
    auto two = asset("/bad");
    two.upstream_url = server_.url("/good.onnx");
    two.upstream_bytes = content_.size();
    two.upstream_sha256 = digest_;
    const auto result = download_asset(folder_, two, token_, settings_);
    ASSERT_TRUE(result) << result.error().message().zh;
    // The file takes its name from the end of the second source's URL, while a lone source above
    // was saved as model.onnx. Nothing of the tampered body remains.
    EXPECT_EQ(*result, folder_ / "good.onnx");
    EXPECT_EQ(folder_names(folder_), std::vector<std::string>{"good.onnx"});
}

TEST_F(AssetDownload, PresentFilesAreReusedOrLeftAloneWithoutARequest) {
    server_.route("/asset", testing::serving(content_));
    // The temporary stream is closed at the end of the statement, so the bytes are written out
    // before the download looks at the file.
    std::ofstream(folder_ / "model.onnx", std::ios::binary) << content_;
    const auto reused = download_asset(folder_, asset("/asset"), token_, settings_);
    ASSERT_TRUE(reused);
    EXPECT_EQ(*reused, folder_ / "model.onnx");

    // Five bytes against the expected 204,800: the size alone rules the file out, and it must stay
    // as it is.
    std::ofstream(folder_ / "model.onnx", std::ios::binary) << "other";
    const auto refused = download_asset(folder_, asset("/asset"), token_, settings_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh,
              "OCR 已有依赖大小或类型不符，未覆盖：" + (folder_ / "model.onnx").string());
    EXPECT_EQ(read_file(folder_ / "model.onnx"), "other");
    EXPECT_EQ(server_.requests("/asset"), 0);
}

TEST_F(AssetDownload, CancelledTokenEndsWithoutARequest) {
    server_.route("/asset", testing::serving(content_));
    // Cancelled before the call, so the token has to be looked at before a connection is made, and
    // the result is the cancellation error rather than a network one.
    token_.cancel_and_drop();
    const auto result = download_asset(folder_, asset("/asset"), token_, settings_);
    ASSERT_FALSE(result);
    EXPECT_TRUE(core::is_cancelled_error(result.error()));
    EXPECT_EQ(server_.requests("/asset"), 0);
}

TEST(DownloadProgress, ReportsDownloadedAgainstTheLargestExpectation) {
    // The counters belong to free functions and not to an object, so the test must end the
    // progress that it begins.
    begin_download_progress(1000);
    EXPECT_FALSE(download_progress());
    expect_download_bytes(400);
    add_downloaded_bytes(700);
    // The 400 expected stay below the 1,000 given at the start, so the total remains 1,000.
    EXPECT_EQ(download_progress(), (std::pair<std::uint64_t, std::uint64_t>{700, 1000}));
    expect_download_bytes(500);
    add_downloaded_bytes(900);
    // The 700 already received plus the 500 newly expected make 1,200, which passes 1,000 and
    // becomes the total. Received are 700 + 900 = 1,600, but the report is held at the total.
    EXPECT_EQ(download_progress(), (std::pair<std::uint64_t, std::uint64_t>{1200, 1200}));
    expect_download_bytes(UINT64_MAX);
    // Adding the largest 64-bit value would overflow, so the total stops there and does not wrap
    // round to a small number.
    EXPECT_EQ(download_progress()->second, UINT64_MAX);
    end_download_progress();
    EXPECT_FALSE(download_progress());
}

} // namespace
} // namespace brivanta::ocr::ppocr
