#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "core/store/json_file_store.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// A small record: a text, a count and a flag, each checked by kind.
struct Sample {
    std::string name = "x";
    std::uint32_t count = 3;
    bool flag = true;
    friend bool operator==(const Sample&, const Sample&) = default;
};

constexpr auto describe(core::json::Type<Sample>) {
    using core::json::field;
    using core::json::Presence;
    return core::json::record("Sample", core::json::UnknownKeys::skip,
                              field("name", &Sample::name, Presence::defaulted),
                              field("count", &Sample::count, Presence::defaulted),
                              field("flag", &Sample::flag, Presence::defaulted));
}

// Legacy lines "name=value".
Sample import_sample(std::string_view text) {
    Sample sample;
    if (auto at = text.find("name="); at != std::string_view::npos) {
        auto end = text.find('\n', at);
        sample.name = std::string(text.substr(at + 5, end == std::string_view::npos ? end : end - at - 5));
    }
    return sample;
}

StoreFileSpec<Sample> sample_spec(const fs::path& folder, std::uint64_t max_bytes = 256) {
    auto spec = described_store_spec<Sample>(folder / "sample.json", max_bytes);
    spec.import_legacy = import_sample;
    return spec;
}

using testing::read_file;
using testing::write_file;

std::vector<fs::path> backups(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(entry.path());
    }
    return out;
}

TEST(JsonFileStore, CapsReadsAtExactlyMaxBytes) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "capped.json";
    write_file(path, std::string(100, 'a'));
    auto exact = read_capped_text(path, 100);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->kind, CappedKind::text);
    auto over = read_capped_text(path, 99);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->kind, CappedKind::damaged);
    EXPECT_EQ(over->reason.en, "file is too large");
    write_file(path, "\xff\xfe");
    EXPECT_EQ(read_capped_text(path, 100)->reason.en, "invalid UTF-8");
    EXPECT_EQ(read_capped_text(dir.path() / "missing.json", 100)->kind, CappedKind::absent);
    fs::create_symlink(path, dir.path() / "link.json");
    EXPECT_FALSE(read_capped_text(dir.path() / "link.json", 100));
}

TEST(JsonFileStore, DamagedFilesAreSetAsideAndReported) {
    testing::TempDataDir dir;
    auto spec = sample_spec(dir.path());
    std::vector<fs::path> reported;
    spec.report_set_aside = [&](const fs::path& file, const BilingualText& reason, const fs::path& backup) {
        EXPECT_EQ(file, spec.path);
        EXPECT_FALSE(reason.en.empty());
        reported.push_back(backup);
    };
    // A NUL is no JSON whitespace: what follows a document is damage, not the end of the file.
    const std::string_view damaged[] = {"",   "[]",       "null", "\"text\"", "{not json", "\xff",
                                        "{\"count\": 7}\0{\"garbage"sv, "{}\0"sv};
    for (const std::string_view text : damaged) {
        SCOPED_TRACE(text);
        write_file(spec.path, text);
        auto loaded = load_store_file(spec);
        ASSERT_TRUE(loaded) << loaded.error().message().en;
        EXPECT_FALSE(*loaded);
        EXPECT_FALSE(fs::exists(spec.path));
    }
    const auto names = backups(dir.path());
    ASSERT_EQ(names.size(), std::size(damaged));
    ASSERT_EQ(reported.size(), std::size(damaged));
    for (const auto& backup : reported) EXPECT_TRUE(fs::exists(backup)) << backup;
    const std::regex pattern(R"(sample\.json\.corrupt-\d+-)" + std::to_string(::getpid()) + R"(-\d+\.bak)");
    for (const auto& name : names) EXPECT_TRUE(std::regex_match(name.filename().string(), pattern)) << name;
}

TEST(JsonFileStore, DecodesLenientlyOverTheDefaults) {
    testing::TempDataDir dir;
    const auto spec = sample_spec(dir.path());
    struct Case { const char* name; const char* text; Sample want; };
    const Case cases[] = {
        {"byte order marks and a newer schema", "\xEF\xBB\xBF\xEF\xBB\xBF{\"schema_version\": 99, \"count\": 7}", {"x", 7, true}},
        {"one wrong field keeps the others", R"({"name": "n", "count": "7", "flag": false})", {"n", 3, false}},
        {"unknown keys are ignored", R"({"other": [1, 2], "name": "n"})", {"n", 3, true}},
        {"null falls back", R"({"flag": null, "count": 9})", {"x", 9, true}},
        {"a key written twice keeps the later value", R"({"count": 1, "name": "n", "count": 8})", {"n", 8, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_store_record(c.text, spec);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.want);
    }
    EXPECT_FALSE(decode_store_record("[1]", spec));
}

// The later value of a repeated key takes the place of the first, so a save keeps the file's order.
TEST(JsonFileStore, RepeatedKeysKeepTheLaterValueOrDamageTheFile) {
    auto document = parse_store_document(R"({"b": 1, "a": {"x": 1, "x": [2]}, "b": 3})");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->dump(), R"({"b":3,"a":{"x":[2]}})");

    testing::TempDataDir dir;
    auto spec = sample_spec(dir.path());
    spec.repeated_keys = json::RepeatedKeys::refuse;
    std::vector<std::string> reasons;
    spec.report_set_aside = [&](const fs::path&, const BilingualText& reason, const fs::path&) {
        reasons.push_back(reason.en);
    };
    write_file(spec.path, R"({"count": 1, "count": 2})");
    auto loaded = load_store_file(spec);
    ASSERT_TRUE(loaded) << loaded.error().message().en;
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(backups(dir.path()).size(), 1u);
    EXPECT_EQ(reasons, std::vector<std::string>{"duplicate field `count` at line 1 column 20"});
}

// Copying, merging and freeing a tree recurse per level: 256 levels are read, one more is damage.
TEST(JsonFileStore, NestingStopsAtTheLimit) {
    testing::TempDataDir dir;
    const auto spec = sample_spec(dir.path());
    const auto nested = [](int levels) {
        const auto arrays = static_cast<std::size_t>(levels - 1);  // inside the top object
        return "{\"other\": " + std::string(arrays, '[') + std::string(arrays, ']') + ", \"count\": 5}";
    };
    auto deepest = decode_store_record(nested(256), spec);
    ASSERT_TRUE(deepest) << deepest.error().en;
    EXPECT_EQ(deepest->count, 5u);
    auto beyond = decode_store_record(nested(257), spec);
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().en, "recursion limit exceeded at line 1 column 266");
}

TEST(JsonFileStore, EncodesSchemaFirstAndRefusesOneByteOverTheCap) {
    testing::TempDataDir dir;
    auto spec = sample_spec(dir.path(), 1024);
    auto text = encode_store_record(spec, Sample{"n", 1, false});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n  \"schema_version\": 1,\n  \"name\": \"n\",\n  \"count\": 1,\n  \"flag\": false\n}\n");
    spec.max_bytes = text->size();
    EXPECT_TRUE(encode_store_record(spec, Sample{"n", 1, false}));
    spec.max_bytes = text->size() - 1;
    auto refused = encode_store_record(spec, Sample{"n", 1, false});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), core::ErrorKind::budget);
}

TEST(JsonFileStore, SavesIntoAMissingFolderAndRoundTrips) {
    testing::TempDataDir dir;
    const auto spec = sample_spec(dir.path() / "a" / "b");
    ASSERT_TRUE(save_store_record(spec, Sample{"saved", 11, false}));
    auto loaded = load_store_file(spec);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ(**loaded, (Sample{"saved", 11, false}));
    for (const auto& entry : fs::directory_iterator(spec.path.parent_path()))
        EXPECT_EQ(entry.path().extension(), entry.path() == spec.path ? ".json" : ".lock") << entry.path();
    // Settings may hold keys: the file is its owner's alone, whatever the umask lets others see.
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(spec.path).permissions() & others, fs::perms::none);
}

TEST(JsonFileStore, ImportsTheLegacyFileOnce) {
    testing::TempDataDir dir;
    const auto spec = sample_spec(dir.path());
    write_file(dir.path() / "sample.ini", "name=legacy\n");
    auto loaded = load_store_file(spec);
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->name, "legacy");
    EXPECT_TRUE(fs::exists(spec.path));
    EXPECT_FALSE(fs::exists(dir.path() / "sample.ini"));
    EXPECT_TRUE(fs::exists(dir.path() / "sample.ini.bak"));

    // With both files present the INI is ignored.
    write_file(dir.path() / "sample.ini", "name=second\n");
    EXPECT_EQ((*load_store_file(spec))->name, "legacy");
}

TEST(JsonFileStore, LockIsNotReentrantAndGivesUpAsBusy) {
    testing::TempDataDir dir;
    const auto spec = sample_spec(dir.path());
    auto held = lock_store_file(spec.path);
    ASSERT_TRUE(held);
    auto second = lock_store_file(spec.path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), core::ErrorKind::busy);
    auto save = save_store_record(spec, Sample{});
    ASSERT_FALSE(save);
    EXPECT_FALSE(fs::exists(spec.path));
}

// Two processes each bump their own key many times; read-modify-write under the lock must never
// lose an update or leave a mixed file.
TEST(JsonFileStore, ConcurrentSaversLoseNothing) {
    testing::TempDataDir dir;
    const auto spec = sample_spec(dir.path());
    constexpr int kRounds = 40;
    const auto bump = [&](const char* key) {
        for (int done = 0; done < kRounds;) {
            auto saved = save_store_value(spec.value_spec(), [&](const std::optional<Json>& current) -> Result<Json> {
                Json value = current ? *current : Json::object();
                value[key] = value.value(key, 0) + 1;
                return value;
            });
            if (saved) ++done;
        }
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bump("child");
        ::_exit(0);
    }
    bump("parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    auto document = parse_store_document(read_file(spec.path));
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["child"], kRounds);
    EXPECT_EQ((*document)["parent"], kRounds);
}

TEST(JsonFileStore, MergeReplacesEverythingButObjects) {
    Json target = Json::parse(R"({"a": {"b": 1, "c": [1]}, "d": 1})");
    merge_json_value(target, Json::parse(R"({"a": {"c": null, "e": 2}, "d": {"x": 1}})"));
    EXPECT_EQ(target, Json::parse(R"({"a": {"b": 1, "c": null, "e": 2}, "d": {"x": 1}})"));
}

}  // namespace
}  // namespace brivanta::core
