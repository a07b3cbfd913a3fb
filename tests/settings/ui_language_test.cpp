/*
 * Checks how the interface language is chosen and the text helpers around it. A language name is
 * parsed loosely, then resolve_language weighs an override, the stored choice and the locale as a
 * plain function of its arguments. In contrast, resolve_ui_language sets state that pick_ui_text
 * reads afterwards, so tests using it must first set a known language. The rest covers translation
 * codes, trimming, number parsing and UTF-8 checks.
 */
#include <gtest/gtest.h>

#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

TEST(UiLanguage, ParsesLanguageNames) {
    struct Case { const char* text; UiLanguage want; };
    // Case and outer white space are ignored, including the wide space U+3000. Names outside the
    // known set give system, even zh-TW, although a zh_TW locale counts as Chinese below.
    const Case cases[] = {
        {"zh", UiLanguage::chinese},      {" ZH-CN ", UiLanguage::chinese},
        {"Chinese", UiLanguage::chinese}, {"English ", UiLanguage::english},
        {"en-US", UiLanguage::english},   {"zh-TW", UiLanguage::system},
        {"en-gb", UiLanguage::system},    {"", UiLanguage::system},
        {"system", UiLanguage::system},   {"\u3000en\u3000", UiLanguage::english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_language_name(c.text), c.want);
    }
}

TEST(UiLanguage, OverrideThenChoiceThenLocale) {
    struct Case {
        const char* name;
        UiLanguage choice;
        LanguageEnvironment environment;
        UiLanguage want;
    };
    // The environment lists the override, LC_ALL, LC_MESSAGES and LANG in that order. "System" as
    // an override skips the stored choice and goes to the locale, while an unknown or empty one
    // leaves the choice in force. The literal "\xff" "en" is split because the hex escape would
    // otherwise take in the e as another digit.
    const Case cases[] = {
        {"override beats a Chinese choice", UiLanguage::chinese, {" EN-us ", {}, {}, "zh_CN.UTF-8"},
         UiLanguage::english},
        {"override System follows the locale", UiLanguage::english, {"System", {}, {}, "zh_TW.UTF-8"},
         UiLanguage::chinese},
        {"unknown override is ignored", UiLanguage::english, {"fr", {}, {}, "zh_CN"}, UiLanguage::english},
        {"empty override is ignored", UiLanguage::chinese, {"", {}, {}, "en_US"}, UiLanguage::chinese},
        {"override not UTF-8 is ignored", UiLanguage::chinese, {"\xff" "en", {}, {}, {}}, UiLanguage::chinese},
        {"English choice on a Chinese locale", UiLanguage::english, {{}, {}, {}, "zh_CN.UTF-8"},
         UiLanguage::english},
        {"system on a Traditional Chinese locale", UiLanguage::system, {{}, {}, {}, "zh_HK.UTF-8"},
         UiLanguage::chinese},
        {"system on a Japanese locale", UiLanguage::system, {{}, {}, {}, "ja_JP.UTF-8"}, UiLanguage::english},
        {"LC_ALL wins over LANG", UiLanguage::system, {{}, "zh_CN", {}, "en_US"}, UiLanguage::chinese},
        {"empty LC_ALL falls through to LC_MESSAGES", UiLanguage::system, {{}, "", "en_US", "zh_CN"},
         UiLanguage::english},
        {"unknown stored value gives English", static_cast<UiLanguage>(7), {{}, {}, {}, "zh_CN"},
         UiLanguage::english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve_language(c.choice, c.environment), c.want);
    }
}

TEST(UiLanguage, ResolvingTwiceReportsAChangeOnlyOnce) {
    // Sets a known start and ignores the result, which depends on the language left by earlier
    // tests.
    resolve_ui_language(UiLanguage::chinese);
    EXPECT_TRUE(resolve_ui_language(UiLanguage::english));
    EXPECT_FALSE(resolve_ui_language(UiLanguage::english));
    EXPECT_EQ(pick_ui_text("中", "en"), "en");
    EXPECT_TRUE(resolve_ui_language(UiLanguage::chinese));
    EXPECT_EQ(pick_ui_text_pair({"中", "en"}), "中");
}

TEST(UiLanguage, FindsTranslationLanguagesThroughAliases) {
    struct Case { const char* code; const char* want; };
    // A null want means no match. Bare zh leads to zh-CN, while zh-Hant and zh-HK lead to zh-TW.
    const Case cases[] = {
        {"zh-Hant", "zh-TW"}, {"ZH-hk", "zh-TW"}, {"EN-GB", "en"}, {" ja ", "ja"},
        {"zh", "zh-CN"},      {"pt-BR", nullptr}, {"auto", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto found = find_translation_language(c.code);
        if (c.want == nullptr) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->code, c.want);
        }
    }
}

TEST(TextRules, TrimsUnicodeWhiteSpaceAndParsesNumbers) {
    // Only the ends are trimmed; the space between a and b stays.
    EXPECT_EQ(settings::trim_unicode("\u00a0\t a b\u2003\n"), "a b");
    EXPECT_EQ(settings::trim_unicode("  "), "");
    // The number parser takes a leading plus but does not trim, and 4294967296 fails because it is
    // one past the largest 32-bit value.
    EXPECT_EQ(settings::parse_u32_decimal("+42"), 42u);
    EXPECT_EQ(settings::parse_u32_decimal("4294967295"), 4294967295u);
    EXPECT_FALSE(settings::parse_u32_decimal("4294967296"));
    EXPECT_FALSE(settings::parse_u32_decimal("+"));
    EXPECT_FALSE(settings::parse_u32_decimal("-1"));
    EXPECT_FALSE(settings::parse_u32_decimal(" 1"));
    EXPECT_EQ(settings::parse_u32_hex("A5000010"), 0xA5000010u);
    // Nine hex digits starting with 1 need 33 bits, so the value is refused rather than cut to its
    // low 32.
    EXPECT_FALSE(settings::parse_u32_hex("1A5000010"));
    // These bytes are an overlong form of U+0000, and the next ones encode the surrogate U+D800;
    // UTF-8 forbids both.
    EXPECT_FALSE(settings::is_valid_utf8("\xc0\x80"));
    EXPECT_FALSE(settings::is_valid_utf8("\xed\xa0\x80"));
    EXPECT_TRUE(settings::is_valid_utf8("中文"));
}

}  // namespace
}  // namespace brivanta::settings
