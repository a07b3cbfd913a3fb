#include <gtest/gtest.h>

#include "support/https_test_server.hpp"
#include "ocr/ppocr/download_sources.hpp"

namespace brivanta::ocr::ppocr {
namespace {

using namespace std::chrono_literals;
using Clock = SourceMeasurementStore::Clock;

TEST(SourceHostKey, KeepsSchemeHostAndPort) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://mirror.example:8443/a/b.onnx?x=1#y", "https://mirror.example:8443"},
        {"https://host.example?q", "https://host.example"},
        {"https://host.example", "https://host.example"},
        {"host.example/path", "host.example"},
        {"", ""},
    };
    for (const auto& [address, key] : cases) EXPECT_EQ(source_host_key(address), key) << address;
}

TEST(OrderDownloadSources, EstimatesTimeAndGivesThePrimaryAnAdvantage) {
    const std::vector<DownloadSource> sources = {{"https://mirror/a", "a", "", 5'000'000},
                                                 {"https://upstream/a", "a", "", 5'000'000}};
    const auto measured = [](double rate, std::chrono::milliseconds latency) -> SourceSlot {
        return SourceMeasurement{rate, latency};
    };
    struct Case {
        SourceSlot mirror, upstream;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        // 5.2 s / 1.25 = 4.16 s against 3.0 s: upstream first.
        {measured(1'000'000, 200ms), measured(2'000'000, 500ms), {1, 0}},
        // Against about 4.35 s the mirror wins.
        {measured(1'000'000, 200ms), measured(1'300'000, 500ms), {0, 1}},
        // A rate below one byte a second counts as one: failed and unmeasured go last.
        {measured(0.5, 0ms), SourceFailed{}, {0, 1}},
        {SourceFailed{}, measured(0.5, 0ms), {1, 0}},
        {SourceUnmeasured{}, SourceFailed{}, {0, 1}},
        // Equal estimates (5 s / 1.25 against 4 s) keep manifest order.
        {measured(1'000'000, 0ms), measured(1'250'000, 0ms), {0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(order_download_sources(sources, {c.mirror, c.upstream}), c.order);
    }
}

TEST(SourceMeasurementStore, OldestLiveRecordWinsAndTheStoreStaysBounded) {
    SourceMeasurementStore store;
    const auto t0 = Clock::now();
    store.record("https://mirror/a.onnx", SourceMeasurement{100.0, 1ms}, t0);
    store.record("https://mirror/b.onnx", SourceMeasurement{999.0, 1ms}, t0 + 1s);
    store.record("https://mirror/c.onnx", std::nullopt, t0 + 2s);
    const auto slot = store.lookup("https://mirror/z", t0 + 10s);
    ASSERT_TRUE(std::holds_alternative<SourceMeasurement>(slot));
    EXPECT_EQ(std::get<SourceMeasurement>(slot).throughput, 100.0);
    // After 600 s the first two have aged out and the failure decides.
    EXPECT_TRUE(std::holds_alternative<SourceFailed>(store.lookup("https://mirror/", t0 + 601s)));
    EXPECT_TRUE(std::holds_alternative<SourceUnmeasured>(store.lookup("https://other/", t0)));

    // A long-lived process: records that can no longer be read are dropped as new ones come,
    // and a burst within ten minutes is capped.
    for (int i = 0; i < 10'000; ++i) {
        store.record("https://host" + std::to_string(i % 7) + "/x", std::nullopt,
                     t0 + std::chrono::seconds(i));
        ASSERT_LE(store.size(), SourceMeasurementStore::kMaxRecords);
    }
    EXPECT_LE(store.size(), 600u);
    for (int i = 0; i < 1'000; ++i)
        store.record("https://burst/x", std::nullopt, t0 + 20'000s);
    EXPECT_EQ(store.size(), SourceMeasurementStore::kMaxRecords);
}

class SourceRanking : public ::testing::Test {
protected:
    void SetUp() override {
        ca_file_ = std::filesystem::temp_directory_path() /
                   ("lumetra-ranking-ca-" + std::to_string(::getpid()) + ".pem");
        testing::write_certificate(authority_, ca_file_);
    }
    void TearDown() override { std::filesystem::remove(ca_file_); }

    testing::Identity authority_ = testing::make_identity("Lumetra test CA", nullptr);
    testing::HttpsTestServer server_{authority_};
    std::filesystem::path ca_file_;
    core::CancelSource token_;
};

TEST_F(SourceRanking, ProbesUnknownHostsOnceAndPutsSilentSourcesLast) {
    server_.route("/empty", testing::serving(""));
    server_.route("/full", testing::serving(std::string(300 * 1024, 'x')));
    const HttpsClient client({std::nullopt, ca_file_});
    // Measured through a 256 KiB range at most; an empty body is a failed probe.
    const auto full = probe_download_source(client, server_.url("/full"), token_);
    ASSERT_TRUE(full);
    EXPECT_GT(full->throughput, 0.0);
    EXPECT_FALSE(probe_download_source(client, server_.url("/empty"), token_));

    const std::vector<DownloadSource> single = {{server_.url("/full"), "a", "", 1}};
    EXPECT_EQ(rank_download_sources(client, single, token_), std::vector<std::size_t>{0});
    EXPECT_EQ(server_.requests("/full"), 1); // only the direct probe above
    EXPECT_TRUE(std::holds_alternative<SourceUnmeasured>(lookup_source_measurement(server_.url(""))));

    const std::vector<DownloadSource> two = {{server_.url("/empty"), "a", "", 1},
                                             {server_.url("/full"), "a", "", 1}};
    // Both share one unmeasured host: both are probed, and the first record then speaks for both.
    EXPECT_EQ(rank_download_sources(client, two, token_), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(server_.requests("/empty"), 2);
    EXPECT_EQ(rank_download_sources(client, two, token_), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(server_.requests("/empty"), 2);
    EXPECT_EQ(server_.requests("/full"), 2);
}

TEST_F(SourceRanking, CancelledRankingEndsAfterItsProbes) {
    const HttpsClient client({std::nullopt, ca_file_});
    const std::vector<DownloadSource> two = {{server_.url("/a"), "a", "", 1},
                                             {server_.url("/b"), "a", "", 1}};
    token_.cancel_and_drop();
    const auto ranked = rank_download_sources(client, two, token_);
    ASSERT_FALSE(ranked);
    EXPECT_TRUE(core::is_cancelled_error(ranked.error()));
}

} // namespace
} // namespace brivanta::ocr::ppocr
