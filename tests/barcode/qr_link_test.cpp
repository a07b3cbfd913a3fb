/*
 * Checks when a decoded QR text counts as a web link, and how a scheme is cut from the front of an
 * address.
 */
#include <gtest/gtest.h>

#include "barcode/qr_link.hpp"

namespace brivanta::barcode {
namespace {

TEST(QrTextAsUrl, AcceptsOnlyWholeWebLinks) {
    struct Case {
        std::string text;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {"HTTPS://Example.org/Path", "HTTPS://Example.org/Path"},
        {"http://a", "http://a"},
        {"https://", std::nullopt},
        {"HTTP://", std::nullopt},
        {" \n\thttps://example.org/x\r\n ", "https://example.org/x"},
        {"\u3000https://example.org\u00a0", "https://example.org"},
        {"https://example.org/a b", std::nullopt},
        {"https://example.org/a\tb", std::nullopt},
        {"https://example.org/a\u2003b", std::nullopt},
        {"https://example.org/\x7f", std::nullopt},
        {"https://example.org/\u0085x", std::nullopt},
        {"www.example.org", "https://www.example.org"},
        {"WWW.Example.org", "https://WWW.Example.org"},
        {"www.example", std::nullopt},
        {"www.", std::nullopt},
        {"ftp://example.org", std::nullopt},
        {"mailto:a@example.org", std::nullopt},
        {"example.org", std::nullopt},
        {"hello", std::nullopt},
        {"", std::nullopt},
        {"https://例子.测试/路径", "https://例子.测试/路径"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qr_text_as_url(c.text), c.link);
    }
}

TEST(StripHttpScheme, RemovesOnlyALowerCaseScheme) {
    // Surrounding spaces go first, then the scheme. An upper-case scheme stays, unlike in
    // qr_text_as_url, which accepts either case.
    EXPECT_EQ(strip_http_scheme("  https://api.example.org/v1 "), "api.example.org/v1");
    EXPECT_EQ(strip_http_scheme("http://host:8080"), "host:8080");
    EXPECT_EQ(strip_http_scheme("HTTPS://host"), "HTTPS://host");
    EXPECT_EQ(strip_http_scheme("host"), "host");
}

}  // namespace
}  // namespace brivanta::barcode
