/*
 * Checks how an edited draft is merged into a stored settings record, and how service lists and
 * target languages are read. Most tests start from the record built by stored_settings, hand a
 * draft and that record to a commit function, and compare either the English error text or fields
 * of the returned settings. The input record stays as it was, so one test can commit several
 * drafts against it. Where a second window matters, a draft is taken from one copy of the record
 * and committed against another that has changed since.
 */
#include <gtest/gtest.h>

#include "settings/service_profiles.hpp"
#include "translate/profile_commit.hpp"
#include "translate/service_choices.hpp"

namespace brivanta::translate {
namespace {

// Later tests address profiles by position: 0 is the index preset, 1 is deepseek, 2 is custom-1
// and 3 is custom-3. A change in the number or order of the defaults would shift those positions.
// The gap between custom-1 and custom-3 makes custom-2 the first free id.
settings::Settings stored_settings() {
    settings::Settings settings;
    settings.service_profiles = settings::default_service_profiles();
    // The fields run id, name, endpoint, model, plain key, encrypted key, vision.
    settings.service_profiles.push_back({"custom-1", "One", "https://one.example/v1", "m1", "k1", "enc-1", false});
    settings.service_profiles.push_back({"custom-3", "Three", "https://three.example/v1", "m3", "", "", true});
    return settings;
}

// Success becomes an empty string, so a table row can expect "" for a draft that must commit.
std::string english_error(const core::Result<CommittedProfile>& result) {
    return result ? std::string() : result.error().message().en;
}

// The two deepseek rows leave endpoint and model empty and still get as far as the key check,
// because a preset does not need them from the draft. A custom service on the same host also needs
// a key, and the host is matched in any letter case.
TEST(ProfileCommit, ChecksInOrder) {
    const auto stored = stored_settings();
    struct Case {
        ServiceProfileDraft draft;
        const char* english;
    };
    // A bare "?" or "#" at the end is refused even though nothing follows it. The key " sk-1 "
    // passes while "a b" fails, so outer spaces are trimmed before the key is checked for spaces.
    const Case cases[] = {
        {{"", "a\nb", "http://x", "m", "", "", false}, "Service settings must be single-line text without control characters."},
        {{"custom-9", "", "https://x/v1", "m", "", "", false}, "This service was deleted in another window."},
        {{"", "", "  ", "m", "", "", false}, "Enter the API base URL."},
        {{"", "", "example.org/v1", "m", "", "", false}, "Enter a valid HTTP or HTTPS API base URL."},
        {{"", "", "ftp://example.org/v1", "m", "", "", false}, "Use an HTTP or HTTPS API base URL without credentials, a query, or a fragment."},
        {{"", "", "https://u:p@example.org/v1", "m", "", "", false}, "Use an HTTP or HTTPS API base URL without credentials, a query, or a fragment."},
        {{"", "", "https://example.org/v1?", "m", "", "", false}, "Use an HTTP or HTTPS API base URL without credentials, a query, or a fragment."},
        {{"", "", "https://example.org/v1#", "m", "", "", false}, "Use an HTTP or HTTPS API base URL without credentials, a query, or a fragment."},
        {{"", "", "https://example.org/v1", " ", "", "", false}, "Enter the model name."},
        {{"", "", "https://example.org/v1", "m", "a b", "", false}, "The API key cannot contain spaces, control characters, or non-ASCII characters."},
        {{"", "", "https://example.org/v1", "m", "ключ", "", false}, "The API key cannot contain spaces, control characters, or non-ASCII characters."},
        {{"", "", "https://API.DEEPSEEK.com/v1", "m", "", "", false}, "This service needs an API key. Saving does not send a request."},
        {{"deepseek", "", "", "", "", "", false}, "This service needs an API key. Saving does not send a request."},
        {{"", "", "https://example.org/v1", "m", "", "", false}, ""},
        {{"deepseek", "", "", "", " sk-1 ", "", false}, ""},
    };
    for (const auto& c : cases) {
        // Endpoint and id go into the trace because several rows expect the same message.
        SCOPED_TRACE(c.draft.endpoint + "|" + c.draft.id);
        EXPECT_EQ(english_error(commit_profile_draft(c.draft, stored)), c.english);
    }
}

// With custom-1 and custom-3 taken, the new profile becomes custom-2. It is still appended at the
// end, so ids are not in list order.
TEST(ProfileCommit, NewServicesTakeTheFirstFreeIdAndADefaultName) {
    const auto stored = stored_settings();
    const auto committed = commit_profile_draft({"", " ", "https://api.example.org/v1/", " m ", " key ", "", true}, stored).value();
    EXPECT_EQ(committed.id, "custom-2");
    const auto& profile = committed.settings.service_profiles.back();
    // A blank name is replaced by the endpoint without its scheme and trailing slash, while the
    // stored endpoint keeps the slash.
    EXPECT_EQ(profile.name, "api.example.org/v1");
    EXPECT_EQ(profile.endpoint, "https://api.example.org/v1/");
    EXPECT_EQ(profile.model, "m");
    EXPECT_EQ(profile.api_key, "key");
    EXPECT_TRUE(profile.vision);
    EXPECT_EQ(stored.service_profiles.size(), 4U);  // the given record is never changed
}

// The outcome depends on three keys: the one the draft was opened with (k1), the one typed, and
// the one stored now (k2). Typing k3 is a conflict, leaving k1 alone keeps k2, and typing k2
// agrees with the store.
TEST(ProfileCommit, KeysChangedInAnotherWindow) {
    auto opened = stored_settings();
    // The draft must be taken before the record changes, otherwise it would start from k2 and
    // there would be no conflict to detect.
    const auto draft = draft_from_profile(opened.service_profiles[2]);  // custom-1 with key k1
    auto now = opened;
    now.service_profiles[2].api_key = "k2";  // another window saved a new key
    now.service_profiles[2].api_key_encrypted = "enc-2";

    auto edited = draft;
    edited.key_input = "k3";
    EXPECT_EQ(english_error(commit_profile_draft(edited, now)),
              "The API key changed in another window. Cancel and reopen to load the latest settings; this draft is kept.");
    const auto untouched = commit_profile_draft(draft, now).value();
    EXPECT_EQ(untouched.settings.service_profiles[2].api_key, "k2");
    EXPECT_EQ(untouched.settings.service_profiles[2].api_key_encrypted, "enc-2");
    // The typed key equals the stored one after trimming, so it is accepted. It still counts as an
    // edit: the encrypted text is cleared, whereas the untouched draft above kept enc-2.
    edited.key_input = " k2 ";
    const auto same = commit_profile_draft(edited, now).value();
    EXPECT_EQ(same.settings.service_profiles[2].api_key, "k2");
    EXPECT_EQ(same.settings.service_profiles[2].api_key_encrypted, "");

    // A stored key that could not be decrypted survives a save of a service that needs none, and
    // is asked for again by one that does.
    auto unreadable = opened;
    // An empty plain key beside a non-empty encrypted one is how a record shows that decryption
    // failed.
    unreadable.service_profiles[3].api_key_encrypted = "enc-lost";
    const auto kept = commit_profile_draft(draft_from_profile(unreadable.service_profiles[3]), unreadable).value();
    EXPECT_EQ(kept.settings.service_profiles[3].api_key_encrypted, "enc-lost");
    unreadable.service_profiles[1].api_key_encrypted = "enc-lost";
    EXPECT_EQ(english_error(commit_profile_draft(draft_from_profile(unreadable.service_profiles[1]), unreadable)),
              "The saved API key cannot be decrypted. Enter it again.");
}

// Name, endpoint and vision in the draft all differ from the preset, and all three are ignored;
// the trimmed model is taken over.
TEST(ProfileCommit, PresetsTakeOnlyModelAndKey) {
    const auto stored = stored_settings();
    const auto committed =
        commit_profile_draft({"index", "Mine", "http://elsewhere/v1", " tuned ", "", "", true}, stored).value();
    const auto& index = committed.settings.service_profiles[0];
    EXPECT_EQ(index.name, "");
    EXPECT_EQ(index.endpoint, stored.service_profiles[0].endpoint);
    EXPECT_EQ(index.model, "tuned");
    EXPECT_FALSE(index.vision);
}

// The tab in the app id is refused although it stands at the end, so control characters are looked
// for before trimming. Plain spaces around the app id and key are trimmed instead.
TEST(ImageTranslationDraft, NormalisesAndDetectsChanges) {
    auto stored = stored_settings();
    stored.baidu_api_key = "old";
    stored.baidu_api_key_encrypted = "enc-old";
    EXPECT_EQ(commit_image_translation_draft({"local", "id\t", "k"}, stored).error().message().en,
              "Translation settings must be single-line text without control characters.");
    const ImageTranslateDraft draft{"Baidu", " app ", "new "};
    const auto applied = commit_image_translation_draft(draft, stored).value();
    // Engine names are matched by exact letter case after trimming: "Baidu" is unknown and falls
    // back to "auto".
    EXPECT_EQ(applied.image_translate_engine, "auto");
    EXPECT_EQ(applied.baidu_app_id, "app");
    EXPECT_EQ(applied.baidu_api_key, "new");
    // The old encrypted text belongs to the old key, so a new key must clear it. Keeping it would
    // pair "new" with enc-old.
    EXPECT_EQ(applied.baidu_api_key_encrypted, "");
    // The comparison normalises the draft first, so a draft that was just applied does not count
    // as changed despite its spaces and its "Baidu".
    EXPECT_FALSE(image_translation_draft_changed(draft, applied));
    EXPECT_TRUE(image_translation_draft_changed({" local ", "app", "new"}, applied));
    // An unchanged key keeps its stored text.
    EXPECT_EQ(commit_image_translation_draft({"baidu", "a", " old"}, stored).value().baidu_api_key_encrypted, "enc-old");
}

TEST(ServiceChoices, ProfilesAndMenus) {
    auto settings = stored_settings();
    // This becomes profile 4. Its host needs a key whatever the letter case, and its blank name
    // exercises the fallback label.
    settings.service_profiles.push_back({"custom-4", "   ", "https://API.DEEPSEEK.COM/v1", "", "", "", false});
    settings.translate_profile = "custom-3";
    settings.formula_profile = "custom-3";
    const auto& profiles = settings.service_profiles;
    EXPECT_FALSE(profile_requires_key(profiles[0]));
    EXPECT_TRUE(profile_requires_key(profiles[1]));
    EXPECT_FALSE(profile_requires_key(profiles[2]));
    EXPECT_TRUE(profile_requires_key(profiles[4]));
    EXPECT_FALSE(profile_needs_setup(profiles[0]));
    EXPECT_TRUE(profile_needs_setup(profiles[2]));
    std::vector<std::string> formula;
    for (const auto& option : collect_service_options(settings, ServiceKind::formula)) formula.push_back(option.id);
    // The listed custom-3 has vision on, while the index preset, custom-1 and custom-4 have it off
    // and are left out.
    EXPECT_EQ(formula, (std::vector<std::string>{"deepseek", "custom-3"}));
    const auto options = collect_service_options(settings, ServiceKind::translate);
    ASSERT_EQ(options.size(), 5U);
    EXPECT_EQ(options[1].model, "deepseek-flash");
    EXPECT_EQ(options[4].name.en, "Unnamed service");
    // custom-3 is chosen for both translation and formulas, which gives two labels; custom-1 is
    // chosen for neither.
    EXPECT_EQ(profile_usage_labels(settings, profiles[3]).size(), 2U);
    EXPECT_TRUE(profile_usage_labels(settings, profiles[2]).empty());
    EXPECT_EQ(service_kind_title(ServiceKind::formula).en, "Formula recognition");
}

// A choice parses to one of three alternatives: automatic, a known language with its full code
// ("zh" gives zh-CN), or the trimmed text itself when the language is unknown.
TEST(ServiceChoices, TargetLanguages) {
    EXPECT_TRUE(std::holds_alternative<AutoTarget>(parse_target_choice("  AUTO ")));
    EXPECT_EQ(std::get<settings::TranslationLanguage>(parse_target_choice("zh")).code, "zh-CN");
    EXPECT_EQ(std::get<std::string>(parse_target_choice(" Svenska ")), "Svenska");
    EXPECT_EQ(target_choice_label(parse_target_choice("ja")).en, "Japanese");
    EXPECT_EQ(target_choice_label(AutoTarget{}).zh, "自动");
    // Control characters are removed, not refused: "Sven\nska" becomes "Svenska", and text made up
    // of nothing but blanks and controls gives no target. A region is dropped when the language is
    // known, so en-GB becomes en, and unknown names stay as typed.
    const std::pair<const char*, std::optional<std::string>> typed[] = {
        {" \x01\t ", std::nullopt}, {"Deutsch", "de"}, {"ENGLISH", "en"}, {"自动", "auto"}, {"日本語", "ja"},
        {"日语", "ja"}, {"en-GB", "en"}, {"ZH", "zh-CN"}, {"Sven\nska", "Svenska"}, {"文言文", "文言文"}};
    for (const auto& [text, stored] : typed) {
        SCOPED_TRACE(text);
        EXPECT_EQ(normalize_typed_target(text), stored);
    }
    EXPECT_EQ(normalize_image_engine(" local "), "local");
    EXPECT_EQ(normalize_image_engine(""), "auto");
}

}  // namespace
}  // namespace brivanta::translate
