/*
 * Checks how stored settings JSON is read into typed records and written back. The first tests
 * feed small literal trees to the readers and compare defaults, refusals and error texts, passing
 * fallback values such as the quick-save folder in explicitly rather than taking them from the
 * machine. The last test runs the other way: it changes the fields of a record through its
 * description, writes the record to a tree and reads it back. Optional cells in the case tables
 * say which outcome a row expects, so success and failure share one loop.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/store/json_file_store.hpp"
#include "settings/stored_records.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

using core::json::ReadErrorKind;
using core::json::read_tree_value;

Json parse(const char* text) { return Json::parse(text); }

const std::filesystem::path kQuickDirectory = "/home/u/Pictures/Lumetra";

// Names the codec explicitly because this record is read through CommandHotkeyCodec and not
// through the default codec the other records here use. That codec also accepts an array in place
// of an object.
core::json::ReadResult<CommandHotkeyFile> read_command_hotkey(const Json& value) {
    return read_tree_value<CommandHotkeyFile, CommandHotkeyCodec>(value);
}

TEST(StoredRecords, EmptyObjectsReadAsTheirRecordDefaults) {
    // The folder is an argument because it stands in for an absent quick_directory; the check
    // below expects exactly this value back.
    auto settings = read_settings_file(Json::object(), kQuickDirectory);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->theme, "system");
    EXPECT_EQ(settings->hotkey, 5);
    EXPECT_EQ(settings->pin_hotkey_key, 50u);
    EXPECT_EQ(settings->quick_directory, kQuickDirectory);
    EXPECT_FALSE(settings->translate_endpoint);
    EXPECT_FALSE(settings->service_profiles);

    // One present key must not disturb the others: grouped changes while the absent tools list
    // still gets its seven default entries.
    auto toolbar = read_tree_value<ToolbarFile>(parse(R"({"grouped": false})"));
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->tools.size(), 7u);
    EXPECT_FALSE(toolbar->grouped);

    auto mix = read_tree_value<MixLevels>(parse(R"({"system": 50})"));
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->system, 50u);
    EXPECT_EQ(mix->microphone, 200u);
}

// Mix levels refuse a key written twice: read from a tree that keeps both members, and as the
// store reads recording.json, which refuses repeated keys in the whole file.
TEST(StoredRecords, MixLevelsRefuseARepeatedKey) {
    // The column in the expected store error counts from 1: the second "system" opens at column 33
    // and its closing quote is column 40, so the error is placed where the repeated key ends.
    constexpr std::string_view text = R"({"system": 80, "microphone": 1, "system": 90})";
    core::json::Reader reader(text, core::json::InputKind::bytes);
    auto tree = reader.read_buffered_value();
    ASSERT_TRUE(tree);
    auto mix = read_tree_value<MixLevels>(*tree);
    ASSERT_FALSE(mix);
    EXPECT_EQ(mix.error().message, "duplicate field `system`");
    auto document = core::parse_store_document(text, core::json::RepeatedKeys::refuse);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().en, "duplicate field `system` at line 1 column 40");
}

// The quick-save folder of new settings lies under the HOME the caller's environment holds.
TEST(StoredRecords, DefaultQuickDirectoryFollowsTheGivenHome) {
    struct Case {
        const char* name;
        std::optional<std::string> home;
        std::filesystem::path want;
    };
    // An unset HOME and an empty one must give the same result, a path relative to the working
    // directory, and not one starting at the root.
    const Case cases[] = {
        {"home set", "/home/u", kQuickDirectory},
        {"home unset", std::nullopt, "Pictures/Lumetra"},
        {"home empty", "", "Pictures/Lumetra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Environment for each row keeps the result independent of the HOME of the process
        // running the tests.
        core::Environment environment;
        environment.home = c.home;
        EXPECT_EQ(default_quick_directory(environment), c.want);
    }
}

TEST(StoredRecords, SettingsFileRefusesWrongKindsAndRanges) {
    // An empty want means the read must succeed; otherwise it holds the kind of error expected.
    struct Case { const char* name; const char* json; std::optional<ReadErrorKind> want; };
    // The rows pair values at a limit with their neighbours: 255 and 4294967295 read, while 256
    // and 4294967296 are invalid_value. A number written as 5.0 or as text is invalid_type
    // instead. Null is fine for the optional endpoint but not for theme, keys match by exact case,
    // and entries inside command_hotkeys are not checked at this stage, whereas one bad profile
    // refuses the whole file.
    const Case cases[] = {
        {"hotkey 255", R"({"hotkey": 255})", std::nullopt},
        {"hotkey 256", R"({"hotkey": 256})", ReadErrorKind::invalid_value},
        {"hotkey -1", R"({"hotkey": -1})", ReadErrorKind::invalid_value},
        {"hotkey 5.0", R"({"hotkey": 5.0})", ReadErrorKind::invalid_type},
        {"hotkey as text", R"({"hotkey": "5"})", ReadErrorKind::invalid_type},
        {"hotkey_key max", R"({"hotkey_key": 4294967295})", std::nullopt},
        {"hotkey_key max + 1", R"({"hotkey_key": 4294967296})", ReadErrorKind::invalid_value},
        {"translate_endpoint null", R"({"translate_endpoint": null})", std::nullopt},
        {"theme null", R"({"theme": null})", ReadErrorKind::invalid_type},
        {"Theme is unknown", R"({"Theme": 3})", std::nullopt},
        {"command_hotkeys of numbers", R"({"command_hotkeys": {"a": 1}})", std::nullopt},
        {"command_hotkeys array", R"({"command_hotkeys": []})", ReadErrorKind::invalid_type},
        {"service_profiles object", R"({"service_profiles": {}})", ReadErrorKind::invalid_type},
        {"service_profiles empty", R"({"service_profiles": []})", std::nullopt},
        {"bad last profile", R"({"service_profiles": [{"id": "a"}, {"vision": 1}]})", ReadErrorKind::invalid_type},
        {"empty quick_directory", R"({"quick_directory": ""})", std::nullopt},
        {"top level array", R"([])", ReadErrorKind::invalid_type},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_settings_file(parse(c.json), kQuickDirectory);
        if (!c.want) {
            // GoogleTest evaluates the streamed message only when the check fails, so error() is
            // reached only on a result that holds an error.
            EXPECT_TRUE(read) << read.error().message;
        } else {
            // ASSERT leaves the test at once, which keeps the next line from asking a successful
            // read for its error.
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().kind(), *c.want) << read.error().message;
        }
    }
    // Present but empty is not the same as absent: the empty list gives an engaged optional
    // holding no profiles, and the empty folder text replaces the fallback folder. "Theme" differs
    // in case from the known key, so its value is ignored and theme keeps "system".
    auto read = read_settings_file(
        parse(R"({"Theme": "dark", "service_profiles": [], "quick_directory": ""})"),
        kQuickDirectory);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->theme, "system");
    EXPECT_TRUE(read->service_profiles && read->service_profiles->empty());
    EXPECT_TRUE(read->quick_directory.empty());
}

// Unlike the mix levels, settings tolerate a repeated key.
TEST(StoredRecords, LaterValueOfARepeatedKeyWins) {
    auto read =
        read_settings_file(parse(R"({"theme": "dark", "theme": "light"})"), kQuickDirectory);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->theme, "light");
}

TEST(StoredRecords, NestedRecordsFollowTheirTables) {
    // A null trigger is refused, though an absent one, as in the next read, becomes an empty
    // string.
    EXPECT_FALSE(read_command_hotkey(parse(R"({"trigger": null})")));
    auto binding = read_command_hotkey(parse(R"({"mode": 3})"));
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->trigger, "");
    // In the array form the position picks the field: the third element, 188, ends up in key. The
    // longer array with a fifth element must be refused.
    auto positional = read_command_hotkey(parse(R"([3, 1, 188])"));
    ASSERT_TRUE(positional);
    EXPECT_EQ(positional->key, 188u);
    EXPECT_FALSE(read_command_hotkey(parse(R"([3, 1, 188, "", 5])")));

    // The mode member decides what else is needed: fixed without its id is a missing field, while
    // default ignores a stray id. Mode names match by exact case, and an object without mode is
    // refused.
    auto fixed = read_endpoint_selection(parse(R"({"mode": "fixed"})"));
    ASSERT_FALSE(fixed);
    EXPECT_EQ(fixed.error().kind(), ReadErrorKind::missing_field);
    auto fallback = read_endpoint_selection(parse(R"({"mode": "default", "id": "x"})"));
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(std::holds_alternative<DefaultEndpoint>(*fallback));
    auto unknown = read_endpoint_selection(parse(R"({"mode": "Fixed"})"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind(), ReadErrorKind::unknown_variant);
    EXPECT_FALSE(read_endpoint_selection(parse(R"({"id": "x"})")));

    // A whole number is accepted for a float field, so 1 reads as 1.0, but the text "0.5" is not
    // converted.
    auto style = read_tree_value<StyleFields>(parse(R"({"corner_enabled": true, "shadow_opacity": 1})"));
    ASSERT_TRUE(style);
    EXPECT_TRUE(style->corner_enabled);
    EXPECT_EQ(style->corner_radius, 12.0f);
    EXPECT_EQ(style->shadow_opacity, 1.0f);
    EXPECT_FALSE(read_tree_value<StyleFields>(parse(R"({"shadow_opacity": "0.5"})")));
    EXPECT_FALSE(read_tree_value<SelectionFile>(parse(R"({"current": []})")));
    auto selection = read_tree_value<SelectionFile>(parse(R"({"looks": null})"));
    ASSERT_TRUE(selection);
    EXPECT_FALSE(selection->looks);

    EXPECT_TRUE(read_tree_value<ActionEntry>(parse(R"({"id": "a", "tray": null})")));
    EXPECT_FALSE(read_tree_value<ActionEntry>(parse(R"({"id": "a", "tray": "true"})")));
    // The list is read without judging its entries, so the bare number 1 still counts and the size
    // is 2. Toolbar tools are stricter: a number among the names fails the read.
    auto actions = read_tree_value<ActionsFile>(parse(R"({"actions": [1, {"id": "copy"}]})"));
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actions.size(), 2u);
    EXPECT_FALSE(read_tree_value<ToolbarFile>(parse(R"({"tools": ["pen", 3]})")));
}

// Only the outer shape of tools is checked: an array is refused, while an object passes even when
// the entry for pen is a plain number.
TEST(StoredRecords, PresetsFileKeepsItsToolsObject) {
    EXPECT_FALSE(read_tree_value<PresetsFile>(parse(R"({"tools": []})")));
    EXPECT_TRUE(read_tree_value<PresetsFile>(parse(R"({"tools": {"pen": 3}})")));
}

TEST(StoredRecords, SaveFileTakesTheDefaultsItIsGiven) {
    // The language is shared state that an earlier test may have changed. It is set before the
    // defaults are built because the expected filename template begins with an English word.
    settings::resolve_ui_language(settings::UiLanguage::english);
    const auto defaults = default_save_rules("/home/u/Pictures/Lumetra");
    auto empty = read_save_file(Json::object(), defaults);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->save.filename_template, "Screenshot_{date}_{time}_{width}x{height}");
    EXPECT_EQ(empty->save.directory, "/home/u/Pictures/Lumetra");
    EXPECT_EQ(empty->save.jpeg_quality, 90);
    EXPECT_TRUE(empty->recent_directories.empty());

    struct Case { const char* name; const char* json; bool ok; };
    // Reading accepts a quality of 255 and refuses 300. A single number in recent_directories
    // refuses the file, while an unknown key is passed over.
    const Case cases[] = {
        {"quality 300", R"({"save": {"jpeg_quality": 300}})", false},
        {"quality 255", R"({"save": {"jpeg_quality": 255}})", true},
        {"save null", R"({"save": null})", false},
        {"recent null", R"({"recent_directories": null})", false},
        {"recent object", R"({"recent_directories": {}})", false},
        {"recent number", R"({"recent_directories": ["/a", 1]})", false},
        {"unknown recent", R"({"recent": 1})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_save_file(parse(c.json), defaults).has_value(), c.ok);
    }
    // Reading leaves values as stored: "PNG" keeps its capitals and the doubled "/a" stays as two
    // entries.
    auto kept = read_save_file(parse(R"({"save": {"format": "PNG"}, "recent_directories": ["/a", "/a"]})"), defaults);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->save.format, "PNG");
    EXPECT_EQ(kept->recent_directories.size(), 2u);
}

// A closed record, as the protocol records are.
struct Probe {
    std::string id;
    bool vision = false;
};
// Argument-dependent lookup can find this overload because Type<Probe> brings in the namespace of
// Probe, so the two belong in the same namespace. Only id is required, since vision is marked as
// defaulted.
constexpr auto describe(core::json::Type<Probe>) {
    return core::json::record("Probe", UnknownKeys::refuse, core::json::field("id", &Probe::id),
                              core::json::field("vision", &Probe::vision, Presence::defaulted));
}

TEST(StoredRecords, ClosedRecordsRefuseUnknownKeysAndNameThem) {
    auto unknown = read_tree_value<Probe>(parse(R"({"id": "a", "extra": 1})"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind(), ReadErrorKind::unknown_field);
    // Looks for the key inside the message rather than comparing the full text, so the wording
    // around it may change.
    EXPECT_NE(unknown.error().message.find("extra"), std::string::npos);
    auto missing = read_tree_value<Probe>(parse(R"({"vision": true})"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ReadErrorKind::missing_field);
    EXPECT_NE(missing.error().message.find("id"), std::string::npos);
}

TEST(StoredRecords, EndpointSelectionIsATaggedVariant) {
    // A row gives either want or error. In the array form the tag comes first and lengths count
    // only what follows it: ["fixed", "x", "y"] reports length 2 and ["fixed"] reports 0. Elements
    // are checked before surplus ones, so ["fixed", 5, "y"] complains about the 5. In the object
    // form the tag may come after id.
    const struct {
        const char* json;
        std::optional<EndpointSelection> want;
        const char* error;
    } cases[] = {
        {R"({"id": "x", "mode": "fixed"})", FixedEndpoint{"x"}, ""},
        {R"(["fixed", "x"])", FixedEndpoint{"x"}, ""},
        {R"(["default"])", DefaultEndpoint{}, ""},
        {R"(["default", 1])", std::nullopt, "invalid length 1, expected 0 elements in sequence"},
        {R"(["fixed"])", std::nullopt, "invalid length 0, expected struct variant EndpointSelection::Fixed with 1 element"},
        {R"(["fixed", "x", "y"])", std::nullopt, "invalid length 2, expected 1 element in sequence"},
        {R"(["fixed", 5, "y"])", std::nullopt, "invalid type: integer `5`, expected a string"},
        {R"([])", std::nullopt, "missing field `mode`"},
        {R"({"mode": "Fixed"})", std::nullopt, "unknown variant `Fixed`, expected `default` or `fixed`"},
        {R"({"mode": 1})", std::nullopt, "invalid type: integer `1`, expected variant identifier"},
        {R"("default")", std::nullopt, "invalid type: string \"default\", expected internally tagged enum EndpointSelection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto read = read_endpoint_selection(parse(c.json));
        if (c.want) {
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(*read, *c.want);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().message, c.error);
        }
    }
}

}  // namespace
}  // namespace brivanta::settings

namespace brivanta::settings {
namespace {

// A value unlike the default-built one for every kind a settings record holds, so that a key that
// is read but not written (or written under another name) shows up as a difference.
template <class T>
void make_unlike(T& value);

// Expands over the tuple of described fields, changing each through its member pointer. It calls
// make_unlike, which calls back here for nested records; the declaration above is needed because
// lookup by argument finds nothing for plain types such as bool.
template <class T>
void make_unlike_fields(T& record) {
    std::apply([&](const auto&... f) { (make_unlike(record.*f.member), ...); }, core::json::kDescription<T>.fields);
}

// The order of the branches matters. Bool is also an integral type, and adding 7 to true would
// convert back to true, leaving it unchanged. A string also has push_back, so it must be caught
// before the list branch.
template <class T>
void make_unlike(T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        value = !value;
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(value + 7);
    } else if constexpr (std::is_floating_point_v<T>) {
        // A quarter is exact in binary, so a value such as 12.0 becomes 12.25 and can be compared
        // for equality after the round trip.
        value = value + static_cast<T>(0.25);
    } else if constexpr (std::is_same_v<T, std::string>) {
        value += "~changed";
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
        value = "/changed/folder";
    } else if constexpr (std::is_same_v<T, Json>) {
        value = Json::object({{"kept", Json::array({1, "two"})}});
    } else if constexpr (requires { value.has_value(); typename T::value_type; }) {
        // The optional is filled with a changed inner value, so the test covers a present value
        // and not just the empty state.
        typename T::value_type inner{};
        make_unlike(inner);
        value = std::move(inner);
    } else if constexpr (requires { value.push_back(typename T::value_type{}); }) {
        typename T::value_type element{};
        make_unlike(element);
        // Replaces whatever the default list held, so the result does not depend on its length.
        value.assign(4, element);  // four: the fixed-length lists take exactly that
    } else {
        make_unlike_fields(value);
    }
}

// Writes a changed record, checks that the tree has each described key, then reads it back and
// compares. A field lost on either way would return as its default, which the changed value cannot
// equal. T needs a description, a default constructor and operator==.
template <class T, class C = core::json::Codec<T>>
void expect_round_trip(const char* name) {
    SCOPED_TRACE(name);
    T record{};
    make_unlike_fields(record);
    const Json written = core::json::write_tree_value<T, C>(record);
    const auto expect_written = [&](std::string_view key) { EXPECT_TRUE(written.contains(key)) << key; };
    std::apply([&](const auto&... f) { (expect_written(f.name), ...); }, core::json::kDescription<T>.fields);
    auto read = core::json::read_tree_value<T, C>(written);
    // ASSERT returns from this helper only, so the records after a failing one are still tried.
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_TRUE(*read == record);
}

// A record type is covered only through its own line here; new fields of a listed type are picked
// up from its description.
TEST(StoredRecords, EveryKeyReadIsWrittenBack) {
    expect_round_trip<SettingsFile>("settings.json");
    expect_round_trip<ServiceProfileFile>("service profile");
    expect_round_trip<CommandHotkeyFile, CommandHotkeyCodec>("command hotkey");
    expect_round_trip<ActionsFile>("quick_actions.json");
    expect_round_trip<ActionEntry>("quick action entry");
    expect_round_trip<ToolbarFile>("toolbar.json");
    expect_round_trip<SelectionFile>("selection-style.json");
    expect_round_trip<StyleFields>("selection look");
    expect_round_trip<PresetsFile>("tool-presets.json");
    expect_round_trip<SaveFile>("save.json");
    expect_round_trip<MixLevels>("recording.json mix");
}

}  // namespace
}  // namespace brivanta::settings
