#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/failure_record.hpp"
#include "ocr/ppocr/download_proxy.hpp"

namespace brivanta::ocr::ppocr {
namespace {

// The six proxy variables in the order they are consulted; unset ones stay empty.
platform::SystemProxy environment(std::initializer_list<std::pair<std::size_t, std::string>> set) {
    platform::SystemProxy proxy;
    const char* names[] = {"ALL_PROXY",   "all_proxy",  "HTTPS_PROXY",
                           "https_proxy", "HTTP_PROXY", "http_proxy"};
    for (std::size_t i = 0; i < 6; ++i) proxy.variables[i] = {names[i], std::nullopt};
    for (const auto& [slot, value] : set) proxy.variables[slot].value = value;
    return proxy;
}

constexpr std::size_t kAll = 0, kHttpsUpper = 2, kHttpLower = 5;
const std::string kSocks = "OCR 环境代理无效或使用了未支持的 SOCKS 协议；请配置 HTTP 代理";
const std::string kFormat = "OCR 环境代理格式无效；代理地址和凭据未记录";

TEST(DownloadProxy, ChoosesTheFirstSetVariableAndRefusesWhatItCannotUse) {
    struct Case {
        platform::SystemProxy system;
        std::string host; // empty with `error` empty: direct connection
        std::uint16_t port;
        std::string error;
    };
    const Case cases[] = {
        {environment({{kHttpsUpper, "http://10.0.0.1:3128/"}, {kHttpLower, "socks5://10.0.0.9:1080"}}),
         "10.0.0.1", 3128, ""},
        {environment({{kAll, ""}, {kHttpLower, "proxy.example:8080"}}), "proxy.example", 8080, ""},
        {environment({{kHttpLower, "http://proxy.example"}}), "proxy.example", 80, ""},
        {environment({}), "", 0, ""},
        {environment({{kAll, "socks5://10.0.0.1:1080"}}), "", 0, kSocks},
        {environment({{kAll, "   "}}), "", 0, kSocks},
        {environment({{kAll, "https://10.0.0.1:3128"}}), "", 0, kFormat},
        {environment({{kAll, "http://10.0.0.1:99999"}}), "", 0, kFormat},
        {environment({{kAll, "http://:3128"}}), "", 0, kFormat},
        {environment({{kAll, "http://10.0.0.1:3128"}, {kHttpLower, "\xff\xfe"}}), "", 0,
         "OCR 环境代理编码无效；代理地址和凭据未记录"},
    };
    for (const auto& c : cases) {
        const auto chosen = choose_download_proxy(c.system);
        if (!c.error.empty()) {
            ASSERT_FALSE(chosen);
            EXPECT_EQ(chosen.error().message().zh, c.error);
            continue;
        }
        ASSERT_TRUE(chosen) << chosen.error().message().zh;
        if (c.host.empty()) {
            EXPECT_FALSE(*chosen);
            continue;
        }
        ASSERT_TRUE(*chosen);
        EXPECT_EQ((*chosen)->host, c.host);
        EXPECT_EQ((*chosen)->port, c.port);
    }
}

TEST(DownloadProxy, CredentialsAreParsedButNeverShown) {
    auto system = environment({{kAll, "http://ann:s3cret@proxy.example:3128"}});
    system.no_proxy = "localhost,127.0.0.1";
    const auto chosen = choose_download_proxy(system);
    ASSERT_TRUE(chosen && *chosen);
    EXPECT_EQ((*chosen)->user, "ann");
    EXPECT_EQ((*chosen)->password, "s3cret");
    EXPECT_EQ((*chosen)->no_proxy, "localhost,127.0.0.1");

    const auto refused = choose_download_proxy(environment({{kAll, "http://ann:s3cret@:x"}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh.find("s3cret"), std::string::npos);
}

TEST(DownloadProxy, SystemSettingsComeFromTheEnvironmentInOrder) {
    const platform::SystemProxy system =
        platform::system_proxy({.https_proxy = "http://10.0.0.2:8443", .no_proxy = "127.0.0.1"});
    EXPECT_EQ(system.variables[3].name, "https_proxy");
    EXPECT_EQ(system.variables[3].value, "http://10.0.0.2:8443");
    EXPECT_FALSE(system.variables[2].value);
    EXPECT_EQ(system.no_proxy, "127.0.0.1");
}

TEST(ResolveDownloadHost, AddressesNeedNoLookupAndBadTextIsRefused) {
    const auto v4 = resolve_download_host("127.0.0.1:443");
    ASSERT_TRUE(v4);
    EXPECT_EQ(*v4, std::vector<std::string>{"127.0.0.1"});
    const auto v6 = resolve_download_host("[::1]:443");
    ASSERT_TRUE(v6);
    EXPECT_EQ(*v6, std::vector<std::string>{"::1"});
    const auto no_port = resolve_download_host("127.0.0.1");
    ASSERT_FALSE(no_port);
    EXPECT_EQ(no_port.error().message().zh, "OCR DNS 解析失败");
}

TEST(ResolveDownloadHost, HangingLookupsTimeOutAndAtMostFourAreInFlight) {
    // A resolver that answers only when the test lets it.
    auto release = std::make_shared<std::promise<void>>();
    const std::shared_future<void> released = release->get_future().share();
    const HostLookup hanging = [released](const std::string&, const std::string&) {
        released.wait();
        return core::Result<std::vector<std::string>>(std::vector<std::string>{"127.0.0.1"});
    };
    std::vector<std::future<core::Result<std::vector<std::string>>>> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::async(std::launch::async,
                                     [&] { return resolve_download_host("stuck.test:443", hanging); }));
    }
    for (auto& outcome : waiting) {
        const auto result = outcome.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, "OCR DNS 解析超时");
    }
    // The four abandoned lookups still hold their places.
    const auto fifth = resolve_download_host("stuck.test:443", hanging);
    ASSERT_FALSE(fifth);
    EXPECT_EQ(fifth.error().message().zh, "OCR DNS 解析并发已达上限");

    release->set_value();
    const HostLookup answering = [](const std::string&, const std::string&) {
        return core::Result<std::vector<std::string>>(std::vector<std::string>{"127.0.0.1"});
    };
    core::Result<std::vector<std::string>> later = resolve_download_host("ok.test:443", answering);
    for (int i = 0; i < 200 && !later; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        later = resolve_download_host("ok.test:443", answering);
    }
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, std::vector<std::string>{"127.0.0.1"});
}

// A lookup that throws ends its thread (a failure record) without an answer: the caller hears
// that the thread ended early, and the lookup's place is free again.
TEST(ResolveDownloadHost, LookupThatThrowsEndsEarlyAndGivesItsPlaceBack) {
    core::set_failure_sink([](const std::string&) {});
    const HostLookup throwing = [](const std::string&,
                                   const std::string&) -> core::Result<std::vector<std::string>> {
        throw std::runtime_error("resolver broke");
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto result = resolve_download_host("broken.test:443", throwing);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().zh, "OCR DNS 解析线程提前结束");
    }
    core::set_failure_sink({});
}

} // namespace
} // namespace brivanta::ocr::ppocr
