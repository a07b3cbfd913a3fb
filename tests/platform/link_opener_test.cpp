/*
 * Checks that a link is handed to the xdg-open found on a given search path, as its single
 * argument, and that unsuitable links are refused. A shell script takes the place of the real
 * opener and records its arguments. As it runs detached, the test waits for the record before
 * comparing it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/link_opener.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

// A stand-in opener that writes its arguments, one per NUL-ended record, to `log`.
void write_stand_in(const std::filesystem::path& folder, const std::filesystem::path& log) {
    const auto script = folder / "xdg-open";
    // Ending each argument with NUL shows where arguments begin and end: a link split in two would
    // leave two records.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
                          << log.string() << ".part' && mv '" << log.string() << ".part' '"
                          << log.string() << "'\n";
    // A newly written file is not executable, and the opener has to be.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::string wait_for(const std::filesystem::path& log) {
    // The opener runs detached; its record appears whole (renamed into place) when it has run.
    for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // After 500 waits of 10 ms, about five seconds, a missing log reads as an empty string and the
    // caller's comparison fails.
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OpenLink, GivesTheLinkAsTheOneArgumentOfTheOpenerOnThePath) {
    testing::TempDataDir data;
    const auto empty = data.path() / "empty";
    const auto bin = data.path() / "bin";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(bin);
    // The first link is full of shell syntax and must arrive unchanged; the second shows that the
    // scheme's case does not matter.
    const std::string links[] = {
        "https://example.org/a b;$(touch x)`id`&c='d'",
        "HTTP://Example.org/-x",
        "mailto:someone@example.org?subject=a%20b",
    };
    int n = 0;
    for (const auto& link : links) {
        SCOPED_TRACE(link);
        // Each link gets its own log, since wait_for would otherwise return at once with the
        // previous link's record.
        const auto log = data.path() / ("args" + std::to_string(n++));
        write_stand_in(bin, log);
        // A relative entry, a folder without an opener and an empty entry come first; the search
        // has to pass over them to reach bin.
        const std::string search = "relative:" + empty.string() + "::" + bin.string();
        ASSERT_EQ(find_link_opener(search), bin / "xdg-open");
        ASSERT_TRUE(open_link_on_path(link, search));
        // Built by count, because appending the literal "\0" would add nothing.
        EXPECT_EQ(wait_for(log), link + std::string(1, '\0'));
    }
    EXPECT_FALSE(std::filesystem::exists(data.path() / "x"));
}

TEST(OpenLink, RefusesOtherSchemesAndControlCharacters) {
    testing::TempDataDir data;
    const auto log = data.path() / "args";
    // An opener is in place, so a refusal below is due to the link and not to a missing program.
    write_stand_in(data.path(), log);
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "-https://x.org",
                             "www.example.org", "https://x.org/\n--new-window", ""}) {
        SCOPED_TRACE(link);
        const auto refused = open_link_on_path(link, data.path().string());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "Only http, https or mailto links can be opened");
    }
    EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace brivanta::platform
