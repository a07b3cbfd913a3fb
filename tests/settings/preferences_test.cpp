/*
 * Exercises the settings store end to end: reading with repair of bad values, saving with its
 * guards, key encryption, command bindings, service profiles, the import of the old formats and
 * saves from two processes. Most tests write a raw settings.json or settings.ini into a temporary
 * folder, load it, and compare either the resulting Settings or the file after a save. Two kinds
 * of trouble are kept apart: a damaged file is set aside and may be replaced, while a failed read
 * flags the settings so that they cannot be saved. Recovery notices collect in the process until
 * they are taken, so tests that count them drain the list first.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "settings/api_key.hpp"
#include "settings/command_binding.hpp"
#include "settings/config_recovery.hpp"
#include "settings/preferences.hpp"
#include "settings/service_profiles.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

namespace fs = std::filesystem;
using settings::AppCommand;
using settings::Json;

using testing::read_file;
using testing::write_file;

// The default quick-save folder of the test's HOME.
const fs::path kDefaultQuickDirectory = "/home/tester/Pictures/Lumetra";

// A fixed home makes the default quick-save folder the same on every machine, which
// kDefaultQuickDirectory relies on.
core::Environment tester_environment() {
    core::Environment environment;
    environment.home = "/home/tester";
    return environment;
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Labels and error texts follow the language of the process, and the tests compare the
        // English ones.
        settings::resolve_ui_language(settings::UiLanguage::english);
    }
    fs::path settings_path() const { return dir_.path() / "settings.json"; }
    // Puts the text in the file as it is, so a test can feed in content that save_settings would
    // not produce.
    Settings load_text(std::string_view text) {
        write_file(settings_path(), text);
        return load_settings(places_);
    }
    // Parses the file without load_settings, so that repairs made while reading cannot hide what
    // was really written.
    Json stored() const { return Json::parse(read_file(settings_path())); }
    Settings defaults() const { return default_settings(places_); }

    // Declared before places_, whose initialiser needs the path; swapping the two would read an
    // unbuilt member.
    testing::TempDataDir dir_;
    const SettingsPlaces places_ = settings_places(dir_.path(), tester_environment());
};

TEST_F(PreferencesTest, ReadRulesOfTheStoredKeys) {
    // A value that cannot be used costs only itself. Mode numbers out of range go back to the
    // default, so "hotkey" 9 becomes 5 and "pin_hotkey" 5 becomes 0. A pin hotkey of Ctrl+1
    // (modifiers 1, key 49) collides with capture mode 5, so the pin gives way and goes to mode 4,
    // which is off. The checks are plain function pointers, so the lambdas can't capture anything.
    struct Case { const char* name; const char* json; bool (*check)(const Settings&); };
    const Case cases[] = {
        {"theme DARK", R"({"schema_version": 1, "theme": "DARK"})",
         [](const Settings& s) { return s.theme == Theme::dark; }},
        {"ocr_profile Small", R"({"ocr_profile": "Small"})",
         [](const Settings& s) { return s.ocr_profile == OcrProfile::tiny; }},
        {"anchor CENTER", R"({"pin_zoom_anchor": " CENTER "})",
         [](const Settings& s) { return s.pin_zoom_anchor == PinZoomAnchor::center; }},
        {"relative folder", R"({"quick_directory": "Pictures"})",
         [](const Settings& s) { return s.quick_directory == kDefaultQuickDirectory; }},
        {"absolute folder", R"({"quick_directory": "/srv/shots"})",
         [](const Settings& s) { return s.quick_directory == "/srv/shots"; }},
        {"hotkey 9", R"({"hotkey": 9})", [](const Settings& s) { return s.capture_mode == 5; }},
        {"pin_hotkey 5", R"({"pin_hotkey": 5})", [](const Settings& s) { return s.pin_mode == 0; }},
        {"A alone in mode 3", R"({"hotkey": 3, "hotkey_key": 65, "hotkey_modifiers": 0})",
         [](const Settings& s) {
             // A letter without a modifier is refused as a custom hotkey, so both the mode and the
             // stored pair return to the defaults: mode 5 and Ctrl+1.
             return s.capture_mode == 5 && s.capture_custom_hotkey == settings::Hotkey{1, 49};
         }},
        {"left click alone", R"({"hotkey": 6, "capture_trigger": "mouse:left"})",
         [](const Settings& s) { return s.capture_mode == 5 && !s.capture_trigger; }},
        {"pin conflicts with capture",
         R"({"hotkey": 5, "pin_hotkey": 3, "pin_hotkey_modifiers": 1, "pin_hotkey_key": 49})",
         [](const Settings& s) { return s.pin_mode == 4; }},
        {"wrong type keeps neighbours", R"({"history": "yes", "guides": true})",
         [](const Settings& s) { return !s.history && s.guides; }},
        {"language en", R"({"language": "en"})",
         [](const Settings& s) { return s.language == settings::UiLanguage::english; }},
        {"theme twice, the later counts", R"({"theme": "dark", "history": true, "theme": "light"})",
         [](const Settings& s) { return s.theme == Theme::light && s.history; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings settings = load_text(c.json);
        // Bad values inside a readable file do not count as a failed read, which would block later
        // saves.
        EXPECT_FALSE(settings.read_failed);
        EXPECT_TRUE(c.check(settings));
    }
}

TEST_F(PreferencesTest, CommandHotkeyMembersAreRepairedAndKept) {
    // One usable member, then four that are not: mode 6 without a trigger, a string, an unknown
    // command, and an array for a command whose binding lives in the top-level "hotkey" keys.
    const Settings settings = load_text(R"({"command_hotkeys": {
        "app.settings": {"mode": 3, "modifiers": 1, "key": 188},
        "pin.file": {"mode": 6, "trigger": ""},
        "app.gallery": "text",
        "future.command": {"x": 1},
        "capture.region": [1, 2]}})");
    using settings::command_binding_label;
    EXPECT_EQ(command_binding_label(settings, AppCommand::app_settings), "Ctrl+,");
    // Both a mode 6 without its trigger and a member that is no object end up in mode 4, disabled,
    // rather than with some guessed key.
    EXPECT_EQ(settings::lookup_command_hotkey_mode(settings, AppCommand::pin_file), 4);
    EXPECT_EQ(settings::lookup_command_hotkey_mode(settings, AppCommand::app_gallery), 4);
    // A command with no member reads "Not set", unlike the "Disabled" below for one that was put
    // in mode 4.
    EXPECT_EQ(command_binding_label(settings, AppCommand::capture_current_screen), "Not set");
    // The array under "capture.region" has no say here: the capture binding stays at its default.
    EXPECT_EQ(command_binding_label(settings, AppCommand::capture_region), "Ctrl+1");
    // Changing the OCR profile afterwards must carry the disabled capture mode along.
    EXPECT_EQ(command_binding_label(settings_with_ocr_profile(settings::settings_with_command_mode(settings, AppCommand::capture_region, 4), OcrProfile::small),
                                    AppCommand::capture_region),
              "Disabled");
    ASSERT_TRUE(save_settings(places_, settings));
    const Json hotkeys = stored()["command_hotkeys"];
    // Members that could not be used are written back word for word, both the unknown command and
    // the misplaced array, so a load and save loses nothing.
    EXPECT_EQ(hotkeys["future.command"], Json::parse(R"({"x": 1})"));
    EXPECT_EQ(hotkeys["capture.region"], Json::parse("[1, 2]"));
    // Gathers the ids as the parsed object yields them, to check that they come in sorted order.
    std::vector<std::string> order;
    for (const auto& [id, value] : hotkeys.items()) order.push_back(id);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(PreferencesTest, BindingChangesAndSignature) {
    Settings settings = defaults();
    const auto lines = settings::command_binding_signature(settings, {AppCommand::capture_region, AppCommand::pin_file});
    // A line reads id, mode, modifiers, key and trigger, split by colons; the trigger is empty
    // here, which leaves the colon at the end.
    EXPECT_EQ(lines[0], "capture.region:5:1:49:");
    // A command that is off still carries a pair, here 1 and 49, beside its mode 4.
    EXPECT_EQ(lines[1], "pin.file:4:1:49:");
    // Key 0xA2 is the left Ctrl key: it shows as "LCtrl" in the label and as "key:a2", in
    // lowercase hex, in the signature.
    const settings::TriggerCombination chord{{kestrelwire::Key{0xA2}}, kestrelwire::TriggerButton{kestrelwire::MouseButton::middle}};
    settings = settings::settings_with_command_binding(settings, AppCommand::pin_file, chord);
    EXPECT_EQ(settings::command_binding_label(settings, AppCommand::pin_file), "LCtrl+Middle click");
    // Turning a command off changes only the mode; the trigger stays in the signature below and is
    // there to return to.
    settings::set_command_mode(settings, AppCommand::pin_file, 4);
    EXPECT_EQ(settings::command_binding_signature(settings, {AppCommand::pin_file})[0],
              "pin.file:4:1:49:key:a2 + mouse:middle");
    Settings target = settings;
    // The source has no entry for this command, so the copy must remove the target's entry instead
    // of leaving the old chord.
    settings::copy_command_binding(target, AppCommand::pin_file, defaults());
    EXPECT_FALSE(target.command_bindings.contains("pin.file"));

    // Mode 2 and mode 3 with PrintScreen fire on the same key but are written apart.
    Settings preset =
        settings::settings_with_command_mode(defaults(), AppCommand::capture_region, 2);
    Settings custom = settings::settings_with_command_binding(
        defaults(), AppCommand::capture_region, settings::Hotkey{0, 44});
    // Callers that register keys see no difference between the two, since both resolve to key 44,
    // PrintScreen, without modifiers. Only the file form below tells which mode was chosen.
    EXPECT_EQ(settings::effective_command_hotkey(preset, AppCommand::capture_region), (settings::Hotkey{0, 44}));
    EXPECT_EQ(settings::effective_command_hotkey(custom, AppCommand::capture_region), (settings::Hotkey{0, 44}));
    EXPECT_EQ(settings_to_file(preset).hotkey, 2);
    EXPECT_EQ(settings_to_file(custom).hotkey, 3);
    EXPECT_EQ(settings_to_file(custom).hotkey_key, 44u);
}

// A key of a newer version survives a load and save of this one, beside every key it knows.
TEST_F(PreferencesTest, UnknownKeysSurviveALoadAndSave) {
    Settings settings = load_text(R"({"schema_version": 1, "future_switch": {"a": [1, 2]}, "theme": "dark",
        "include_cursor": true, "command_hotkeys": {"future.command": [3]}})");
    // Changing a known key proves that the save really writes new content and does not just leave
    // the old file in place.
    settings.guides = true;
    ASSERT_TRUE(save_settings(places_, settings));
    Json document = stored();
    EXPECT_EQ(document["future_switch"], Json::parse(R"({"a": [1, 2]})"));
    EXPECT_EQ(document["theme"], "dark");
    EXPECT_EQ(document["include_cursor"], true);
    EXPECT_EQ(document["guides"], true);
    EXPECT_EQ(document["command_hotkeys"]["future.command"], Json::parse("[3]"));
    // Saving a single command's binding is a separate path from save_settings, and it has to carry
    // unknown keys through as well.
    ASSERT_TRUE(
        save_hotkey_settings(places_,
                             settings::settings_with_command_binding(
                                 settings, AppCommand::app_settings, settings::Hotkey{2, 70}),
                             AppCommand::app_settings));
    EXPECT_EQ(stored()["future_switch"], Json::parse(R"({"a": [1, 2]})"));
}

TEST_F(PreferencesTest, SaveGuardsRefuseAndLeaveTheFileAlone) {
    // Ctrl+1 is already the default capture hotkey, so giving it to the clipboard pin makes two
    // global shortcuts clash. Loading repairs such a clash by turning the pin off; saving refuses
    // it and names both commands.
    Settings conflict = settings::settings_with_command_binding(
        defaults(), AppCommand::pin_clipboard, settings::Hotkey{1, 49});
    auto refused = save_settings(places_, conflict);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "The global shortcuts for Capture and Clipboard pin conflict");

    Settings line_break = defaults();
    // A line break in the folder path is refused as well.
    line_break.quick_directory = "/a\nb";
    EXPECT_FALSE(save_settings(places_, line_break));
    // Neither refused save may leave a file behind, not even an empty or partial one.
    EXPECT_FALSE(fs::exists(settings_path()));

    // A read failure (the path is a folder) gives defaults flagged as such; saving them is refused.
    fs::create_directory(settings_path());
    const Settings failed = load_settings(places_);
    EXPECT_TRUE(failed.read_failed);
    auto blocked = save_settings(places_, failed);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message().zh, "上次读取设置失败，为保护原配置，请重新打开设置后再保存");
    // The guard holds for the single-binding save too; otherwise one hotkey change could replace a
    // file that was never read.
    EXPECT_FALSE(save_hotkey_settings(places_, failed, AppCommand::capture_region));
    EXPECT_TRUE(fs::is_directory(settings_path()));
}

TEST_F(PreferencesTest, DamagedFileIsSetAsideAndTheNextSaveWritesAFreshOne) {
    // Valid JSON, but no object at the top, which counts as damage. The file is moved out of the
    // way, so read_failed stays false and the next save is allowed.
    const Settings settings = load_text("[1, 2]");
    EXPECT_FALSE(settings.read_failed);
    EXPECT_FALSE(fs::exists(settings_path()));
    ASSERT_TRUE(save_settings(places_, settings));
    const std::string text = read_file(settings_path());
    // The schema version comes first and the text is indented by two spaces.
    EXPECT_TRUE(text.starts_with("{\n  \"schema_version\": 1,"));
    // The old single-service keys are read for migration but not written again.
    EXPECT_EQ(text.find("translate_endpoint"), std::string::npos);
    EXPECT_EQ(text.find("translate_model"), std::string::npos);
    EXPECT_EQ(load_settings(places_).theme, Theme::system);
}

// A NUL ends nothing: the bytes after the document make the file damaged like any other, so it is
// set aside intact and the user hears of it once.
TEST_F(PreferencesTest, BytesAfterANulDamageTheFile) {
    (void)take_store_recovery_notices();
    // The length is given because a plain C string would stop at the NUL. The document takes 17
    // bytes, the NUL 1 and the rest 9, which makes 27.
    const std::string bytes("{\"theme\": \"dark\"}\0{\"garbage", 27);
    const Settings settings = load_text(bytes);
    EXPECT_EQ(settings.theme, Theme::system);
    EXPECT_FALSE(fs::exists(settings_path()));
    // The name of the backup has a varying end, so the folder is searched by prefix; exactly one
    // match shows that the damaged file was set aside once.
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        if (entry.path().filename().string().starts_with("settings.json.corrupt-")) backups.push_back(entry.path());
    }
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(read_file(backups[0]), bytes);
    const auto notices = take_store_recovery_notices();
    ASSERT_EQ(notices.size(), 1u);
    // Column 18 is the NUL itself, the first byte after the 17 of the document.
    EXPECT_NE(notices[0].find("(trailing characters at line 1 column 18)"), std::string::npos) << notices[0];
}

// Values of the wrong type stand at their defaults while the rest of the file is used, and the
// user hears once which keys did not read; the file itself stays as it is until a save.
TEST_F(PreferencesTest, WrongTypedValuesAreNamedOnceAndTheOthersKept) {
    (void)take_store_recovery_notices();
    // The number 0 is not taken for false: "magnifier" is of the wrong type just like the text in
    // "history".
    const std::string text = R"({"history": "yes", "theme": "dark", "magnifier": 0, "guides": true})";
    const Settings settings = load_text(text);
    EXPECT_FALSE(settings.read_failed);
    EXPECT_EQ(settings.theme, Theme::dark);
    EXPECT_TRUE(settings.guides);
    EXPECT_EQ(settings.history, defaults().history);
    EXPECT_EQ(settings.magnifier, defaults().magnifier);
    // Loading repairs only the values in memory; the user's text stays until something is saved.
    EXPECT_EQ(read_file(settings_path()), text);
    auto notices = take_store_recovery_notices();
    ASSERT_EQ(notices.size(), 1u);
    // One notice names both keys and the path, instead of one notice for each key.
    EXPECT_EQ(notices[0], "Some values of settings " + settings_path().string() +
                              " could not be read (history, magnifier); they use their defaults, and the other "
                              "settings are kept.");
    (void)load_settings(places_);
    // The same unchanged file was loaded a second time, and its bad values are not reported again.
    EXPECT_TRUE(take_store_recovery_notices().empty());

    // A file whose values all read says nothing.
    testing::TempDataDir clean;
    // A folder of its own keeps this check apart from the file that has already been reported.
    write_file(clean.path() / "settings.json", R"({"history": true, "theme": "dark"})");
    (void)load_settings(settings_places(clean.path(), tester_environment()));
    EXPECT_TRUE(take_store_recovery_notices().empty());
}

TEST_F(PreferencesTest, SizeCapAcceptsExactlyTheLimitAndRefusesOneByteMore) {
    Settings settings = defaults();
    // The first save measures everything but the padding. Each added "a" takes one byte and needs
    // no escape, so the padded file has base + (kSettingsMaxBytes - base) bytes, exactly the
    // limit. "/x" is already part of base.
    settings.quick_directory = "/x";
    ASSERT_TRUE(save_settings(places_, settings));
    const std::size_t base = read_file(settings_path()).size();
    settings.quick_directory = "/x" + std::string(kSettingsMaxBytes - base, 'a');
    ASSERT_TRUE(save_settings(places_, settings));
    EXPECT_EQ(read_file(settings_path()).size(), kSettingsMaxBytes);
    // One more byte crosses the limit, which shows that the limit itself is still allowed.
    settings.quick_directory += "a";
    auto refused = save_settings(places_, settings);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Settings are too long; shorten the folder or translation settings");
    // The refused save leaves the earlier, full-size file as it was.
    EXPECT_EQ(read_file(settings_path()).size(), kSettingsMaxBytes);
}

TEST_F(PreferencesTest, KeysAreStoredEncryptedAndReadBack) {
    Settings settings = defaults();
    // Index 1 is a preset that the defaults already contain, so no profile has to be added first.
    settings.service_profiles[1].api_key = "sk-deep";
    settings.baidu_api_key = "baidu-secret";
    ASSERT_TRUE(save_settings(places_, settings));
    // The raw text is searched, since a loaded Settings would show the decrypted keys.
    const std::string text = read_file(settings_path());
    EXPECT_EQ(text.find("sk-deep"), std::string::npos);
    EXPECT_EQ(text.find("baidu-secret"), std::string::npos);
    const Settings loaded = load_settings(places_);
    EXPECT_EQ(loaded.service_profiles[1].api_key, "sk-deep");
    EXPECT_EQ(loaded.baidu_api_key, "baidu-secret");
    // The loaded settings hold the encrypted form beside the plain key; it is what lets a value
    // that cannot be decrypted be written back.
    EXPECT_TRUE(settings::is_encrypted_api_key(loaded.baidu_api_key_encrypted));

    // The keys are sealed with the key file of the data directory the settings were saved in: the
    // same file read with another data directory's key gives no key.
    EXPECT_TRUE(fs::exists(dir_.path() / "user-secret.key"));
    testing::TempDataDir elsewhere;
    // Only the settings are copied; "user-secret.key" stays behind, so the second folder cannot
    // open the sealed values.
    fs::copy_file(settings_path(), elsewhere.path() / "settings.json");
    const Settings foreign = load_settings(settings_places(elsewhere.path(), tester_environment()));
    EXPECT_TRUE(foreign.service_profiles[1].api_key.empty());
    EXPECT_TRUE(foreign.baidu_api_key.empty());

    // A value that no longer decrypts reads as an empty key and survives the next save unchanged.
    Json document = stored();
    // The prefix marks the value as an encrypted key, so it goes through decryption and fails
    // there.
    const std::string broken = std::string(settings::kApiKeyPrefix) + std::string(64, '0');
    document["service_profiles"][1]["api_key_encrypted"] = broken;
    write_file(settings_path(), document.dump(2));
    const Settings unreadable = load_settings(places_);
    EXPECT_TRUE(unreadable.service_profiles[1].api_key.empty());
    // The key in memory is empty at this point. Writing it as such would wipe the stored value, so
    // the save has to put back the text it read.
    ASSERT_TRUE(save_settings(places_, unreadable));
    EXPECT_EQ(stored()["service_profiles"][1]["api_key_encrypted"], broken);
}

TEST_F(PreferencesTest, ServiceProfilesPutPresetsFirst) {
    // Five entries become three: the second "mine" and the one with an empty id are dropped, and
    // "index" moves to the front although it is listed last.
    const Settings settings = load_text(R"({"service_profiles": [
        {"id": "deepseek", "model": "m", "endpoint": "https://elsewhere/v1", "name": "n"},
        {"id": "mine", "endpoint": "https://x/v1"}, {"id": "mine", "endpoint": "https://y/v1"}, {"id": ""},
        {"id": "index", "endpoint": "https://own/v1"}],
        "translate_profile": "gone", "formula_profile": " mine "})");
    ASSERT_EQ(settings.service_profiles.size(), 3u);
    EXPECT_EQ(settings.service_profiles[0].id, "index");
    EXPECT_EQ(settings.service_profiles[0].endpoint, settings::find_service_preset("index")->endpoint);
    EXPECT_EQ(settings.service_profiles[1].model, "m");
    EXPECT_TRUE(settings.service_profiles[1].name.empty());
    EXPECT_TRUE(settings.service_profiles[1].vision);
    // Of two entries with the same id, the first one counts.
    EXPECT_EQ(settings.service_profiles[2].endpoint, "https://x/v1");
    // A selected id that matches no profile is cleared, while " mine " is trimmed and then found.
    EXPECT_TRUE(settings.translate_profile.empty());
    EXPECT_EQ(settings.formula_profile, "mine");
    ASSERT_TRUE(save_settings(places_, settings));
    // The preset's address is stored as empty text, so a later change of the built-in table
    // reaches users who saved before.
    EXPECT_EQ(stored()["service_profiles"][0]["endpoint"], "");
}

TEST_F(PreferencesTest, LegacySingleServiceKeysMigrate) {
    const std::string index_endpoint(settings::find_service_preset("index")->endpoint);
    // The added slash must not make the address look foreign: it still matches the preset, so the
    // list stays at two profiles and the preset is selected.
    const Settings to_index = load_text(R"({"translate_endpoint": ")" + index_endpoint + R"(/"})");
    EXPECT_EQ(to_index.service_profiles.size(), 2u);
    EXPECT_EQ(to_index.translate_profile, "index");
    // An address that no preset has becomes a third profile, "custom-1", after the two presets,
    // and it is selected for both translation and formula recognition.
    const Settings custom = load_text(R"({"translate_endpoint": "https://other.example/v1", "translate_model": "m"})");
    ASSERT_EQ(custom.service_profiles.size(), 3u);
    EXPECT_EQ(custom.service_profiles[2].id, "custom-1");
    EXPECT_TRUE(custom.service_profiles[2].vision);
    EXPECT_EQ(custom.translate_profile, "custom-1");
    EXPECT_EQ(custom.formula_profile, "custom-1");
    // The key is present but empty, so there is nothing to migrate and neither selection is made.
    const Settings empty = load_text(R"({"translate_endpoint": ""})");
    EXPECT_TRUE(empty.translate_profile.empty());
    EXPECT_TRUE(empty.formula_profile.empty());
}

TEST_F(PreferencesTest, LegacyIniImportsOnceWithTheKeyEncrypted) {
    // Mixes usable and unusable lines with Windows line ends, a relative folder, and a key with
    // spaces around it.
    write_file(dir_.path() / "settings.ini",
               "theme=dark\r\nmagnifier=FALSE\r\nhistory=True\r\nhotkey=3\r\nhotkeyModifiers=1\r\nhotkeyKey=50\r\n"
               "quickDirectory=Pictures\r\nbaiduApiKey= secret-key \r\ntranslateEndpoint=https://other.example/v1\r\n"
               "translateModel=m\r\nguides=true");
    const Settings settings = load_settings(places_);
    EXPECT_EQ(settings.theme, Theme::dark);
    // "FALSE" and "True" do not count as booleans here, so both fields keep their defaults, while
    // the lowercase "true" of guides is taken.
    EXPECT_TRUE(settings.magnifier);
    EXPECT_FALSE(settings.history);
    EXPECT_TRUE(settings.guides);
    EXPECT_EQ(settings.capture_mode, 3);
    EXPECT_EQ(settings.capture_custom_hotkey, (settings::Hotkey{1, 50}));
    EXPECT_EQ(settings.pin_mode, 4);  // Ctrl+2 taken by capture and no pinHotkey line
    EXPECT_EQ(settings.quick_directory, kDefaultQuickDirectory);
    EXPECT_EQ(settings.translate_profile, "custom-1");
    EXPECT_EQ(settings.baidu_api_key, "secret-key");
    // The old file is gone after the import, so it cannot be imported a second time over newer
    // settings.
    EXPECT_FALSE(fs::exists(dir_.path() / "settings.ini"));
    const std::string backup = read_file(dir_.path() / "settings.ini.bak");
    EXPECT_EQ(backup.find("secret-key"), std::string::npos);
    // The backup keeps the line but with an empty value, so the plain key remains in neither the
    // backup nor the new file.
    EXPECT_NE(backup.find("baiduApiKey=\r\n"), std::string::npos);
    EXPECT_EQ(read_file(settings_path()).find("secret-key"), std::string::npos);
}

TEST_F(PreferencesTest, LegacyIniModesFallBack) {
    // Mode 6 has no trigger here and mode 3 in the second row has no key, so both fall back:
    // capture to 5, the pin to 0. The space in "hotkey =2" makes it another name, so the line is
    // not used.
    struct Case { const char* text; std::uint8_t capture; std::uint8_t pin; };
    const Case cases[] = {
        {"hotkey=6\npinHotkey=6", 5, 0},
        {"hotkey=3\nhotkeyModifiers=1\npinHotkey=4", 5, 4},
        {"hotkey=2\npinHotkey=3\npinHotkeyModifiers=2\npinHotkeyKey=65", 2, 3},
        {"hotkey =2", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The import of the previous row stored a settings.json; it has to go so that each row
        // starts from the ini alone.
        fs::remove(settings_path());
        write_file(dir_.path() / "settings.ini", c.text);
        const Settings settings = load_settings(places_);
        EXPECT_EQ(settings.capture_mode, c.capture);
        EXPECT_EQ(settings.pin_mode, c.pin);
    }
}

// Two processes each store a different command's binding many times at once; the lock and the
// re-read under it keep both.
TEST_F(PreferencesTest, ConcurrentHotkeySavesKeepEachOther) {
    const auto bind = [this](AppCommand command, std::uint32_t key) {
        // The counter moves on only after a successful save, so a save that fails while the other
        // process is busy is tried again and each side finishes all 15 rounds.
        for (int round = 0; round < 15;) {
            // Starts from the defaults and so knows nothing of the other process's binding. Were
            // the whole of mine written, each save would erase the other's work.
            Settings mine = settings::settings_with_command_binding(
                defaults(), command,
                settings::Hotkey{2, key + static_cast<std::uint32_t>(round % 2)});
            // Keys alternate so that successive saves differ. The last round is 14, an even
            // number, so the final key is the base one: 70 in the child and 80 in the parent.
            if (save_hotkey_settings(places_, mine, command)) ++round;
        }
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit right after this, which skips destructors and keeps it
        // from running the rest of the tests.
        bind(AppCommand::app_settings, 70);
        ::_exit(0);
    }
    bind(AppCommand::app_gallery, 80);
    int status = 0;
    // The load below must wait for the child to end, or its last binding might not be stored yet.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const Settings settings = load_settings(places_);
    EXPECT_FALSE(settings.read_failed);
    EXPECT_EQ(settings::effective_command_hotkey(settings, AppCommand::app_settings), (settings::Hotkey{2, 70}));
    EXPECT_EQ(settings::effective_command_hotkey(settings, AppCommand::app_gallery), (settings::Hotkey{2, 80}));
}

}  // namespace
}  // namespace brivanta::settings

namespace brivanta::settings {
namespace {

// Covers the three outcomes of a deletion: refused because the profile is in use, done, and
// nothing to delete.
TEST_F(PreferencesTest, DeletingAProfileInUseIsRefused) {
    Settings settings = defaults();
    // The spaces around the name are there to show that the message trims it: " Mine " appears as
    // “Mine”.
    settings.service_profiles.push_back({"mine", " Mine ", "https://x/v1", "", "", "", false});
    settings.service_profiles.push_back({"spare", "", "https://y/v1", "", "", "", false});
    // This selection alone is what puts "mine" in use; "spare" is selected nowhere.
    settings.formula_profile = "mine";
    ASSERT_TRUE(save_settings(places_, settings));
    auto refused = settings::delete_service_profile(places_, "mine");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "“Mine” is used for Formula recognition. Choose another service above first.");
    auto deleted = settings::delete_service_profile(places_, "spare");
    // The result has two layers: the outer one tells whether the call worked, the inner bool
    // whether a profile was removed.
    ASSERT_TRUE(deleted && *deleted);
    EXPECT_FALSE(settings::find_service_profile(load_settings(places_), "spare"));
    // Deleting an id that is already gone is no error, it just reports false.
    auto missing = settings::delete_service_profile(places_, "spare");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
}

}  // namespace
}  // namespace brivanta::settings
