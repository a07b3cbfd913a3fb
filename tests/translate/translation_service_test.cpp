/*
 * Checks the way from stored settings to a translation call: resolving the chosen service, naming
 * the target language, checking the key, giving the one-time notice and running the translation.
 * The run tests use a service address where nothing is expected to answer, so they pass without a
 * network. The streaming tests cover what may be shown of an unfinished reply and how often it is
 * passed on.
 */
#include <gtest/gtest.h>

#include "settings/service_profiles.hpp"
#include "support/temp_data_dir.hpp"
#include "translate/partial_text_sink.hpp"
#include "translate/translation_run.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::translate {
namespace {

TEST(TranslationService, ResolvesTheChosenProfile) {
    settings::Settings settings;
    settings.service_profiles = settings::default_service_profiles();
    // Spaces and the trailing slashes are stripped from the endpoint, and the key loses its line
    // break. A blank model is accepted as empty, while the blank endpoint of custom-2 below gives
    // no service.
    settings.service_profiles.push_back({"custom-1", "Mine", "  http://127.0.0.1:9/v1/// ", " ", " key\n", "", false});
    settings.service_profiles.push_back({"custom-2", "Blank", "   ", "m", "", "", false});
    settings.translate_profile = "custom-1";
    settings.translate_target = " ja ";
    const auto service = resolve_translation_service(settings);
    ASSERT_TRUE(service.has_value());
    EXPECT_EQ(service->endpoint, "http://127.0.0.1:9/v1");
    EXPECT_EQ(service->model, "");
    EXPECT_EQ(service->target_language, "ja");
    EXPECT_EQ(service->api_key, "key");
    EXPECT_EQ(resolve_service(settings, "deepseek")->model, "deepseek-flash");
    EXPECT_FALSE(resolve_service(settings, "custom-2").has_value());
    // An empty id does not fall back to the profile chosen in the settings.
    EXPECT_FALSE(resolve_service(settings, "").has_value());
}

TEST(TranslationService, TargetLanguageNames) {
    struct Case {
        const char* target;
        const char* source;
        const char* name;
    };
    // For "auto" or an empty target the source decides: mainly Han text goes to English and
    // everything else to Chinese. One kana beside one Han character still gives English. "Auto"
    // with a capital is taken as a language name, although codes such as "ZH-hans" match in any
    // case.
    const Case cases[] = {
        {"auto", "漢字漢字", "英语"},
        {"", "かなかなか漢字", "简体中文"},  // kana weigh 10 against Han 4
        {"auto", "word", "简体中文"},
        {"auto", "1234", "简体中文"},
        {"auto", "", "简体中文"},
        {"auto", "漢か", "英语"},
        {"ja", "x", "日语"},
        {"ZH-hans", "x", "简体中文"},
        {"Klingon", "x", "Klingon"},
        {"Auto", "漢字", "Auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(resolve_target_language(c.target, c.source), c.name);
    }
}

TEST(TranslationService, KeyChecks) {
    struct Case {
        const char* endpoint;
        const char* key;
        const char* english;  // "" when the key passes
    };
    // The whole host must match, in any letter case and whatever the port or path. A host that
    // merely begins or ends with the known name needs no key. The key is not trimmed before the
    // control character check, so "key\n" is refused here although resolving a profile would have
    // stripped it.
    const Case cases[] = {
        {"https://API.DEEPSEEK.COM:8443/other", "   ", "Enter a DeepSeek API key in Settings ▸ Translation first"},
        {"https://api.deepseek.com.evil.org/v1", "", ""},
        {"https://my-api.deepseek.com/v1", "", ""},
        {"not a url", "", ""},
        {"https://api.index-translate.bilibili.com/v1", "   ", ""},
        {"http://127.0.0.1/v1", "key\n", "The API key cannot contain line breaks or control characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        const auto checked = check_translation_key({c.endpoint, "m", "", c.key});
        EXPECT_EQ(checked ? std::string() : checked.error().message().en, c.english);
    }
}

TEST(TranslationService, NoticeIsGivenOnceForBuiltInServices) {
    // A fresh directory keeps a notice given in an earlier run from suppressing this one.
    testing::TempDataDir dir;
    const settings::SettingsPlaces places{dir.path(), dir.path()};
    // These two services get no notice, and asking for them must not use it up, since the next
    // call still expects it. The path counts too: "/v1/more" does not match, while "/V1" does.
    EXPECT_FALSE(translation_notice_text(places, {"http://127.0.0.1/v1", "m", "", ""}).has_value());
    EXPECT_FALSE(translation_notice_text(places, {"https://api.index-translate.bilibili.com/v1/more", "m", "", ""}));
    const auto first = translation_notice_text(places, {"HTTPS://api.index-translate.bilibili.com/V1", "m", "", ""});
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->en.starts_with("Translation sends the selected text to bilibili Index Translate."));
    // The notice was already given for the other service, so this one gets none.
    EXPECT_FALSE(translation_notice_text(places, {"https://api.deepseek.com/v1", "m", "", "k"}).has_value());
}

TEST(TranslationRun, TextChecksAndUnsentTexts) {
    EXPECT_EQ(check_translation_text("   \n").error().message().en, "No text to translate");
    // Exactly 12,000 characters are still allowed; the loop below builds one more.
    EXPECT_TRUE(check_translation_text(std::string(12000, 'a')).has_value());
    std::string long_text;
    for (int i = 0; i < 12001; ++i) long_text += "字";
    EXPECT_EQ(check_translation_text(long_text).error().message().en,
              "Text exceeds 12000 characters; select part of it to translate");
    // Nothing is sent for a text without letters: an unreachable service is never asked.
    const TranslationService nowhere{"http://127.0.0.1:1/v1", "m", "", ""};
    EXPECT_EQ(translate_text({}, nowhere, " 12 + 3 = 15 ").value(), " 12 + 3 = 15 ");
    EXPECT_EQ(translate_text({}, nowhere, "a\"b\tc").error().message().en,
              "Translation changed protected content or table structure; retry. The source is preserved");
    // With the receiver closed before the call, no partial text can be delivered, and the result
    // is a cancellation instead of a connection error.
    auto [sender, receiver] = core::Channel<std::string>::make();
    receiver.close();
    PartialTextSink sink(std::move(sender));
    EXPECT_EQ(translate_text_streaming({}, nowhere, "Hello", sink).error().message().en, "Translation cancelled");
}

TEST(TranslationRun, PreviewStopsBeforeMarkersStillArriving) {
    const auto prepared = prepare_translation_text("a 1 b 2 c 3 d 4 e");
    struct Case {
        const char* partial;
        const char* preview;
    };
    // The four numbers give markers 0 to 3. The preview stops at the first marker that is
    // unfinished or does not fit: a lone "_" could be the start of one, "__LM_KEEP_3" lacks its
    // closing underscores, and 9 does not exist. Text after a bad marker is not shown either.
    const Case cases[] = {
        {"A __LM_KEEP_0__ B __LM_KEEP_1__ C", "A 1 B 2 C"},
        {"A __LM_KEEP_0__ B __LM_KE", "A 1 B "},
        {"A __LM_KEEP_0__ B _", "A 1 B "},
        {"A __LM_KEEP_0__ B __LM_KEEP_3", "A 1 B "},
        {"A __lm_keep_0__ B", "A "},
        {"A __LM_KEEP_9__ B", "A "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partial);
        EXPECT_EQ(stream_preview(prepared, c.partial), c.preview);
    }
    // A table reply is JSON, which is not readable while it arrives, so its preview is empty.
    EXPECT_EQ(stream_preview(prepare_translation_text("a\tb"), "{\"cells\""), "");
}

TEST(PartialTextSink, SendsAtMostOncePer40Milliseconds) {
    // Nothing reads from the channel during the loop, so it must hold every text that is sent.
    auto [sender, receiver] = core::Channel<std::string>::make(core::Channel<std::string>::kUnbounded);
    PartialTextSink::Clock::time_point clock{};
    // The sink reads the test's clock through the reference, so time moves without sleeping.
    PartialTextSink sink(std::move(sender), [&clock] { return clock; });
    for (int i = 0; i < 10; ++i) {
        // The call returns true for skipped texts as well; false is for a closed receiver. "1"
        // goes out at 10 ms, which makes 50 ms and 90 ms the next times, with "5" and "9".
        EXPECT_TRUE(sink.emit(std::to_string(i)));
        clock += std::chrono::milliseconds(10);
    }
    std::vector<std::string> sent;
    while (auto text = receiver.try_receive()) sent.push_back(*text);
    // The opening text starts no interval: the next one goes at once, then one per 40 ms.
    EXPECT_EQ(sent, (std::vector<std::string>{"0", "1", "5", "9"}));
    receiver.close();
    // This moves past the interval, so the text is really sent and the closed receiver noticed.
    clock += std::chrono::seconds(1);
    EXPECT_FALSE(sink.emit("late"));
}

}  // namespace
}  // namespace brivanta::translate
