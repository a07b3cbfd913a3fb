/*
 * Checks how recording options are read from recording.json, brought to supported values, written
 * back, and imported from the older recording.ini. Loading tolerates a bad value by keeping that
 * key's default, but gives up on a file that is not an object or is too large. Normalising comes
 * after parsing, so a loaded value can differ from the text in the file. Each file test works in
 * its own temporary directory, because loading can itself write, move or remove files there.
 */
#include <gtest/gtest.h>

#include "recording_window/recording_options.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

using testing::read_file;
using testing::write_file;

// Every call gets a new directory, so a file set aside or written by an earlier case cannot affect
// the next one.
RecordingOptions read_text(const std::string& text) {
    testing::TempDataDir dir;
    write_file(dir.path() / "recording.json", text);
    return load_recording_options(dir.path());
}

TEST(RecordingOptionsFile, ReadsBothDeviceForms) {
    struct Case {
        const char* value;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {R"("usb-mic")", "usb-mic"},
        {"null", std::nullopt},
        {R"({"mode":"default"})", std::nullopt},
        {R"({"mode":"fixed","id":"alsa.hw1"})", "alsa.hw1"},
        // Neither form: the key keeps its default, the file's other keys still count.
        {R"({"mode":"fixed"})", std::nullopt},
        {R"({"mode":"other","id":"x"})", std::nullopt},
        {"7", std::nullopt},
    };
    for (const auto& c : cases) {
        // The value is pasted in as raw JSON, which is why string cases carry their own quotes. It
        // stands first, so the keys after it show that a bad value does not stop the reading.
        const auto o = read_text(std::string(R"({"microphone_input":)") + c.value + R"(,"fps":60,"system_output":"sink.monitor"})");
        EXPECT_EQ(o.microphone_input, c.id) << c.value;
        EXPECT_EQ(o.system_output, std::optional<std::string>("sink.monitor")) << c.value;
        EXPECT_EQ(o.fps, 60u) << c.value;
    }
}

TEST(RecordingOptionsFile, WritesTheLaterFormWithEveryKeyInOrder) {
    testing::TempDataDir dir;
    // The input uses the object form for both devices and has a key the options do not know.
    // Saving turns the objects into a plain string and null, and drops the unknown key.
    write_file(dir.path() / "recording.json",
               R"({"system_output":{"mode":"fixed","id":"out.1"},"microphone_input":{"mode":"default"},"future":1})");
    auto o = load_recording_options(dir.path());
    o.delay = 3;
    ASSERT_TRUE(save_recording_options(dir.path(), o));
    const std::string written = read_file(dir.path() / "recording.json");
    // The whole text is compared, so key order, indentation and the final newline are all fixed by
    // this test. Keys absent from the input are written with their defaults, such as fps 30.
    EXPECT_EQ(written,
              "{\n"
              "  \"schema_version\": 1,\n"
              "  \"fps\": 30,\n"
              "  \"preset\": \"compactMp4\",\n"
              "  \"delay\": 3,\n"
              "  \"microphone\": false,\n"
              "  \"system_audio\": false,\n"
              "  \"system_output\": \"out.1\",\n"
              "  \"microphone_input\": null,\n"
              "  \"initial_mix\": {\n"
              "    \"system\": 100,\n"
              "    \"microphone\": 200\n"
              "  },\n"
              "  \"show_keys\": false,\n"
              "  \"show_mouse\": false,\n"
              "  \"filter_typing\": true,\n"
              "  \"show_cursor\": true,\n"
              "  \"key_position\": \"bottomLeft\"\n"
              "}\n");
    // Loading normalises, so the reloaded options must be compared with the normalised form of
    // what was saved.
    EXPECT_EQ(load_recording_options(dir.path()), normalize_recording_options(o));
}

TEST(RecordingOptionsFile, UnreadableValuesKeepTheirDefaultsAlone) {
    struct Case {
        const char* text;
        std::uint32_t fps, delay, system, microphone;
        Preset preset;
    };
    // A number in quotes, a fraction and a negative number all leave fps at 30 while delay 2 is
    // still read. Preset names are case-sensitive. The mix may be an object with either level
    // missing or bad, or an array in the order system, microphone. A leading byte order mark is
    // skipped, and an unusable schema_version does not reject the file.
    const Case cases[] = {
        {R"({"fps":"60","delay":2})", 30, 2, 100, 200, Preset::compact_mp4},
        {R"({"fps":24.5,"delay":2})", 30, 2, 100, 200, Preset::compact_mp4},
        {R"({"fps":-5,"delay":2})", 30, 2, 100, 200, Preset::compact_mp4},
        {R"({"preset":"GIF","fps":16})", 16, 0, 100, 200, Preset::compact_mp4},
        {R"({"preset":"highQualityMp4"})", 30, 0, 100, 200, Preset::high_quality_mp4},
        {R"({"initial_mix":{"system":150}})", 30, 0, 150, 200, Preset::compact_mp4},
        {R"({"initial_mix":{"system":150,"microphone":"x"}})", 30, 0, 150, 200, Preset::compact_mp4},
        {R"({"initial_mix":[120,330]})", 30, 0, 120, 330, Preset::compact_mp4},
        {R"({"initial_mix":"loud"})", 30, 0, 100, 200, Preset::compact_mp4},
        // Supported values come from the normaliser: 45 is 60, 4 is 0, 900 is 400.
        {R"({"fps":45,"delay":4,"initial_mix":{"system":900}})", 60, 0, 400, 200, Preset::compact_mp4},
        {"\xEF\xBB\xBF" R"({"fps":5,"schema_version":"nine"})", 5, 0, 100, 200, Preset::compact_mp4},
    };
    for (const auto& c : cases) {
        const auto o = read_text(c.text);
        EXPECT_EQ(o.fps, c.fps) << c.text;
        EXPECT_EQ(o.delay, c.delay) << c.text;
        EXPECT_EQ(o.initial_mix, (RecordingMix{c.system, c.microphone})) << c.text;
        EXPECT_EQ(o.preset, c.preset) << c.text;
    }
}

TEST(RecordingOptionsFile, ADamagedFileIsSetAsideForTheDefaults) {
    // Two texts are valid JSON but not objects; the third is one byte over the size limit. In each
    // case the file must also be gone from its place after loading.
    for (const std::string& text : {std::string("[1,2]"), std::string("\"text\""), std::string(16385, ' ')}) {
        testing::TempDataDir dir;
        write_file(dir.path() / "recording.json", text);
        EXPECT_EQ(load_recording_options(dir.path()), RecordingOptions{});
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "recording.json"));
    }
    // 16384 bytes still read.
    std::string padded = R"({"fps":16})";
    // The text is 10 bytes, so 16374 spaces bring it exactly to the limit; trailing spaces are
    // valid JSON.
    padded += std::string(16384 - padded.size(), ' ');
    EXPECT_EQ(read_text(padded).fps, 16u);
}

TEST(RecordingOptionsNormaliser, SnapsRatesDelaysAndLevels) {
    // A rate goes to the nearest supported one, and a tie goes up: 20 lies midway between 16 and
    // 24 and becomes 24, while 10 is nearer to 5 than to 16. Zero is not snapped to 5 but takes
    // the default 30.
    const std::pair<std::uint32_t, std::uint32_t> rates[] = {{0, 30}, {20, 24}, {27, 30}, {45, 60}, {10, 5},
                                                             {1000, 60}, {1, 5}, {17, 16}};
    for (const auto& [in, out] : rates) {
        RecordingOptions o;
        o.fps = in;
        EXPECT_EQ(normalize_recording_options(o).fps, out) << in;
    }
    // Unlike rates, delays are not snapped to a neighbour: 4 becomes 0 although 3 and 5 are
    // supported.
    const std::pair<std::uint32_t, std::uint32_t> delays[] = {{0, 0}, {1, 1}, {4, 0}, {5, 5}, {7, 0}, {10, 10}, {11, 0}};
    for (const auto& [in, out] : delays) {
        RecordingOptions o;
        o.delay = in;
        EXPECT_EQ(normalize_recording_options(o).delay, out) << in;
    }
}

TEST(RecordingOptionsLegacy, ReadsTheIniOfEarlierVersions) {
    // Each odd line tests one rule. The carriage return after fps=20 is ignored, TRUE and no are
    // not accepted as booleans and leave the defaults, the leading space makes showKeys an unknown
    // key, and a line without an equals sign is skipped.
    std::string text = "fps=20\r\npreset=gif\ndelay=4\nmicrophone=TRUE\nsystemAudio=true\nshowCursor=no\n"
                       "filterTyping=false\n showKeys=true\nshowMouse=true\nnoequals\n";
    for (int i = 0; i < 60; ++i) text += "x=y\n";
    text += "delay=5\n";  // the 65th line is not read
    const auto o = parse_legacy_recording_options(text);
    EXPECT_EQ(o.fps, 24u);
    EXPECT_EQ(o.preset, Preset::gif);
    // The 4 read from the text normalises to 0; had the last line been read, this would be 5.
    EXPECT_EQ(o.delay, 0u);
    EXPECT_FALSE(o.microphone);
    EXPECT_TRUE(o.system_audio);
    EXPECT_TRUE(o.show_cursor);
    EXPECT_FALSE(o.filter_typing);
    EXPECT_FALSE(o.show_keys);
    EXPECT_TRUE(o.show_mouse);
    EXPECT_EQ(parse_legacy_recording_options("preset=Gif\n").preset, Preset::compact_mp4);

    testing::TempDataDir dir;
    // With only the old file present, loading imports it, writes recording.json and leaves the old
    // text under a .bak name.
    write_file(dir.path() / "recording.ini", "delay=3\nsystemAudio=true\n");
    const auto imported = load_recording_options(dir.path());
    EXPECT_EQ(imported.delay, 3u);
    EXPECT_TRUE(imported.system_audio);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "recording.json"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "recording.ini.bak"));
}

}  // namespace
}  // namespace brivanta::recording_window
