/*
 * Drives ServiceProfileEditor against a settings file in a temporary folder. The editor and the
 * SettingsDraft are separate: toggle opens or closes a profile, edit() gives access to the typed
 * inputs, and save or remove changes the file, the draft's working copy and its status. Tests
 * therefore look at the file, the draft and the editor in turn. The model list is requested and
 * delivered in two steps, joined by a generation number that lets the editor turn down outdated
 * results.
 */
#include <gtest/gtest.h>

#include "settings/immediate_choices.hpp"
#include "settings/service_profiles.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/service_profile_editor.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::settings_window {
namespace {

class ServiceEditor : public ::testing::Test {
protected:
    // The draft starts as a copy of the stored settings, because the editor is compared with
    // draft_.working and profiles are looked up there.
    void SetUp() override {
        settings::resolve_ui_language(settings::UiLanguage::english);
        draft_.working = stored();
    }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    settings::Settings stored() const { return settings::load_settings(places_); }
    // The raw text of the file. Loaded settings hold the API key in readable form, so only this
    // text can show whether the key was written in the clear or whether a refused action wrote
    // anything.
    std::string stored_text() const { return testing::read_file(dir_.path() / "settings.json"); }

    // A new service typed into the editor and saved.
    void add_service(ServiceProfileEditor& editor, ProfileInputs inputs) {
        // The empty id opens the New service editor. A successful save closes it again, so calls
        // can follow one another; the new services get the ids custom-1, custom-2 in the order
        // they are added.
        editor.toggle("", draft_, false);
        editor.edit() = std::move(inputs);
        editor.save(draft_, false);
    }

    testing::TempDataDir dir_;
    const settings::SettingsPlaces places_ = [this] {
        core::Environment environment;
        environment.home = dir_.path().string();
        return settings::settings_places(dir_.path(), environment);
    }();
    settings::SettingsDraft draft_;
    // Built from places_, so it must be declared after it.
    ServiceProfileEditor editor_{places_};
};

TEST_F(ServiceEditor, ANewServiceSavedAndChosenIsTheOneTheNextTranslationUsesWithItsKeyNeverInTheClear) {
    // The fields carry outer spaces, and the endpoint a trailing slash, to show what is trimmed
    // and where.
    add_service(editor_, {"  Local Qwen ", " http://127.0.0.1:11434/v1/ ", " qwen2.5:7b ", " sk-local-secret-42 ", false});
    ASSERT_TRUE(draft_.status);
    EXPECT_EQ(draft_.status->en, "Saved service “Local Qwen”.");
    EXPECT_FALSE(editor_.editing_id());
    // Saving a service does not select it. The choice has to be stored too before resolving the
    // translation service can lead to custom-1.
    ASSERT_TRUE(settings::store_translate_profile_choice(draft_, places_, "custom-1", {}));

    // What a capture window reads when it translates: the settings file, loaded afresh.
    const auto service = translate::resolve_translation_service(stored());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->endpoint, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(service->model, "qwen2.5:7b");
    EXPECT_EQ(service->api_key, "sk-local-secret-42");
    EXPECT_EQ(stored_text().find("sk-local-secret-42"), std::string::npos) << stored_text();
    const auto* shown = settings::find_service_profile(draft_.working, "custom-1");
    ASSERT_TRUE(shown);  // the page lists it at once
    // The saved profile lost its outer spaces but keeps the trailing slash; the resolved endpoint
    // above has none. The slash goes when the service is resolved, not when it is saved.
    EXPECT_EQ(shown->endpoint, "http://127.0.0.1:11434/v1/");
}

TEST_F(ServiceEditor, OpeningTheOpenProfileClosesItAndAnotherReplacesItUnsaved) {
    add_service(editor_, {"Mine", "https://llm.example.org/v1", "m1", "sk-a", true});
    editor_.toggle("custom-1", draft_, false);
    EXPECT_TRUE(editor_.editing("custom-1"));
    EXPECT_EQ(editor_.inputs().endpoint, "https://llm.example.org/v1");
    EXPECT_TRUE(editor_.inputs().vision);
    // The inputs are compared with the profile in the working copy, so opening a profile is not
    // yet a change.
    EXPECT_FALSE(editor_.changed(draft_.working));
    editor_.edit().model = "m2";
    EXPECT_TRUE(editor_.changed(draft_.working));

    editor_.toggle("deepseek", draft_, false);  // replaces without saving
    EXPECT_TRUE(editor_.editing("deepseek"));
    EXPECT_TRUE(editor_.editing_preset());
    // The model m2 was typed but never saved, so the file still holds m1 after the editor moved to
    // another profile.
    EXPECT_EQ(settings::find_service_profile(stored(), "custom-1")->model, "m1");
    editor_.toggle("deepseek", draft_, false);
    EXPECT_FALSE(editor_.editing_id());

    // A profile deleted meanwhile opens the New service editor, unchanged until something is typed.
    editor_.toggle("custom-9", draft_, false);
    EXPECT_TRUE(editor_.editing(""));
    EXPECT_FALSE(editor_.changed(draft_.working));
    // For a new service the comparison is with blank inputs, so ticking vision alone counts as a
    // change.
    editor_.edit().vision = true;
    EXPECT_TRUE(editor_.changed(draft_.working));
}

TEST_F(ServiceEditor, ARefusedSaveKeepsTheFileAndTheEditorWithWhatWasTyped) {
    struct Case {
        ProfileInputs inputs;
        bool composing;
        const char* status;
    };
    // The first three rows have one flaw each: the ftp scheme, a model of blanks only, a space
    // inside the key. The last row is valid, so nothing but the open composition can stop it.
    const Case cases[] = {
        {{"A", "ftp://llm.example.org/v1", "m", "sk", false}, false,
         "Service not saved: Use an HTTP or HTTPS API base URL without credentials, a query, or a fragment."},
        {{"A", "https://llm.example.org/v1", "  ", "sk", false}, false, "Service not saved: Enter the model name."},
        {{"A", "https://llm.example.org/v1", "m", "sk two", false}, false,
         "Service not saved: The API key cannot contain spaces, control characters, or non-ASCII characters."},
        {{"A", "https://llm.example.org/v1", "m", "sk", false}, true, "Confirm or cancel the IME candidate first."},
    };
    const auto before = stored_text();
    for (const auto& entry : cases) {
        editor_.toggle("", draft_, false);
        editor_.edit() = entry.inputs;
        editor_.save(draft_, entry.composing);
        ASSERT_TRUE(draft_.status);
        EXPECT_EQ(draft_.status->en, entry.status);
        EXPECT_TRUE(editor_.editing(""));
        // The inputs are kept as typed: in the second row the model is still two blanks, not an
        // empty string.
        EXPECT_EQ(editor_.inputs().model, entry.inputs.model);
        EXPECT_EQ(stored_text(), before);
        // A refused save leaves the editor open, and toggling an open profile closes it. Without
        // this close, the next row's toggle would not start from a fresh editor.
        editor_.close(draft_);
    }
}

TEST_F(ServiceEditor, SavingAPresetWithoutChangesStillSavesAndNamesIt) {
    editor_.toggle("deepseek", draft_, false);
    // Only the key is typed; the name and model come from the preset, which is why the save passes
    // the check for an empty model.
    editor_.edit().api_key = "sk-deep-1";
    editor_.save(draft_, false);
    EXPECT_EQ(draft_.status->en, "Saved service “DeepSeek”.");
    editor_.toggle("deepseek", draft_, false);
    EXPECT_EQ(editor_.inputs().api_key, "sk-deep-1");
    EXPECT_EQ(editor_.stored_key(), "sk-deep-1");
    // The inputs now equal the stored profile. The save must still report success, and the key
    // must survive the second write.
    editor_.save(draft_, false);
    EXPECT_EQ(draft_.status->en, "Saved service “DeepSeek”.");
    EXPECT_EQ(settings::find_service_profile(stored(), "deepseek")->api_key, "sk-deep-1");
}

TEST_F(ServiceEditor, DeletingRefusesAServiceInUseAndNeverTouchesAPreset) {
    add_service(editor_, {"Used", "https://a.example.org/v1", "m", "sk-a", false});
    add_service(editor_, {"Spare", "https://b.example.org/v1", "m", "sk-b", false});
    // Puts custom-1 in use for Text translation, which is what makes its removal refused below;
    // custom-2 stays unused.
    ASSERT_TRUE(settings::store_translate_profile_choice(draft_, places_, "custom-1", {}));

    editor_.toggle("custom-1", draft_, false);
    editor_.remove(draft_, false);
    EXPECT_EQ(draft_.status->en, "“Used” is used for Text translation. Choose another service above first.");
    EXPECT_TRUE(settings::find_service_profile(stored(), "custom-1"));

    editor_.toggle("custom-2", draft_, false);
    editor_.remove(draft_, false);
    EXPECT_EQ(draft_.status->en, "Deleted service “Spare”.");
    EXPECT_FALSE(editor_.editing_id());
    EXPECT_FALSE(settings::find_service_profile(stored(), "custom-2"));
    // The draft is checked as well as the file, because the page lists services from the working
    // copy.
    EXPECT_FALSE(settings::find_service_profile(draft_.working, "custom-2"));

    editor_.toggle("index", draft_, false);
    const auto before = stored_text();
    // For a preset, remove leaves the file's text as it was and the editor open on it.
    editor_.remove(draft_, false);
    EXPECT_EQ(stored_text(), before);
    EXPECT_TRUE(editor_.editing("index"));
}

// Needs no fixture: model_options gets all it uses as arguments, and the test reads the English
// half of the tag directly, whatever the UI language.
TEST(ServiceEditorModels, APresetsModelComesFirstOnceAndATypedModelTheListLacksIsTagged) {
    struct Case {
        std::string id;
        std::vector<std::string> listed;
        std::string typed;
        std::vector<std::pair<std::string, std::string>> offered;  // name, English tag
    };
    // Row one: the preset's own model moves to the front and is not repeated. Row two: it is
    // offered even though the list lacks it, and the typed " deepseek-pro " matches a listed name
    // once trimmed. Row three: an unlisted typed model goes last with a tag. Row four: with
    // nothing listed or typed, nothing is offered.
    const Case cases[] = {
        {"deepseek", {"deepseek-pro", "deepseek-flash"}, "", {{"deepseek-flash", "default"}, {"deepseek-pro", ""}}},
        {"deepseek", {"deepseek-pro"}, " deepseek-pro ", {{"deepseek-flash", "default"}, {"deepseek-pro", ""}}},
        {"custom-1", {"qwen2.5", "llama3"}, " mistral ", {{"qwen2.5", ""}, {"llama3", ""}, {"mistral", "not listed"}}},
        {"custom-1", {}, "", {}},
    };
    for (const auto& entry : cases) {
        std::vector<std::pair<std::string, std::string>> offered;
        for (const auto& option : model_options(entry.id, entry.listed, entry.typed)) offered.emplace_back(option.name, option.tag.en);
        EXPECT_EQ(offered, entry.offered) << entry.id << " " << entry.typed;
    }
}

TEST_F(ServiceEditor, TheOpenEditorsModelListTakesOnlyTheLatestRequestsResult) {
    using translate::ModelListTrigger;
    add_service(editor_, {"Mine", " http://127.0.0.1:11434/v1 ", "m1", " sk-list-3 ", false});
    editor_.toggle("custom-1", draft_, false);
    // refresh_models does not fetch anything itself here: it returns a request with a source and a
    // generation, and the caller hands the result back through take_models with that generation.
    const auto first = editor_.refresh_models(ModelListTrigger::editor_opened);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->source.endpoint, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(first->source.api_key, "sk-list-3");

    editor_.edit().endpoint = "http://127.0.0.1:11435/v1";
    EXPECT_FALSE(editor_.refresh_models(ModelListTrigger::field_edited));  // nothing sent while typing
    // The first request was made for the old endpoint, so its result is refused after the edit;
    // its models might not exist at the new address.
    EXPECT_FALSE(editor_.take_models(first->generation, std::vector<std::string>{"stale"}));
    const auto second = editor_.refresh_models(ModelListTrigger::refresh);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->source.endpoint, "http://127.0.0.1:11435/v1");
    EXPECT_TRUE(editor_.take_models(second->generation, std::vector<std::string>{"qwen2.5", "llama3"}));
    EXPECT_EQ(std::get<std::vector<std::string>>(editor_.models()), (std::vector<std::string>{"qwen2.5", "llama3"}));
    // The load counter must rise when a pick, rather than typing, changes the input, so the text
    // field knows to take the new value.
    const auto loads = editor_.loads();
    editor_.pick_model("llama3");
    EXPECT_EQ(editor_.inputs().model, "llama3");
    EXPECT_GT(editor_.loads(), loads);  // the model input shows the pick

    // This request is still unanswered when the editor closes. Its result is then refused, and the
    // list is idle again.
    const auto late = editor_.refresh_models(ModelListTrigger::refresh);
    ASSERT_TRUE(late);
    editor_.close(draft_);
    EXPECT_FALSE(editor_.take_models(late->generation, std::vector<std::string>{"late"}));
    EXPECT_TRUE(std::holds_alternative<translate::ModelListIdle>(editor_.models()));
    EXPECT_FALSE(editor_.refresh_models(ModelListTrigger::refresh));  // no editor, no request
}

}  // namespace
}  // namespace brivanta::settings_window
