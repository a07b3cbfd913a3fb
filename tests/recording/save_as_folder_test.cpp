/*
 * Checks how save_as_videos_folder picks a folder from an Environment filled in by hand, so the
 * HOME of the machine plays no part. A row may write a user-dirs.dirs file, then runs the lookup:
 * a usable XDG_VIDEOS_DIR wins, Videos under home is the fallback, and a missing or relative home
 * gives no folder.
 */
#include "recording/save_as_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

TEST(SaveAsFolder, IsTheUsersVideosFolderAndAlwaysAbsolute) {
    testing::TempDataDir dir;
    const auto home = dir.path() / "home";
    const auto config = dir.path() / "config";
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(config);
    struct Case {
        const char* name;
        std::optional<std::string> home;
        std::optional<std::string> config_home;
        std::optional<std::string> user_dirs;  // written where the lookup reads it
        std::optional<std::filesystem::path> folder;
    };
    const std::string h = home.string();
    const Case cases[] = {
        {"no user-dirs file", h, std::nullopt, std::nullopt, home / "Videos"},
        {"under home", h, std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n", home / "Filme"},
        {"absolute", h, config.string(), "# comment\nXDG_VIDEOS_DIR=\"/srv/clips\"\n", std::filesystem::path("/srv/clips")},
        {"relative value ignored", h, std::nullopt, "XDG_VIDEOS_DIR=\"clips\"\n", home / "Videos"},
        {"relative config home ignored", h, "config", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n", home / "Filme"},
        {"relative home", "home", std::nullopt, std::nullopt, std::nullopt},
        {"no home", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both places, so a row cannot read the file of the row before it; removing a
        // missing file is no error.
        std::filesystem::remove(home / ".config/user-dirs.dirs");
        std::filesystem::remove(config / "user-dirs.dirs");
        if (c.user_dirs) {
            // A relative config home such as "config" is ignored by the lookup, so that row's file
            // has to go under home/.config.
            const bool in_config = c.config_home && c.config_home->starts_with('/');
            // The unnamed stream closes at the end of this statement, so the text is on disk
            // before the lookup.
            std::ofstream(in_config ? config / "user-dirs.dirs" : home / ".config/user-dirs.dirs") << *c.user_dirs;
        }
        core::Environment environment;
        environment.home = c.home;
        environment.xdg_config_home = c.config_home;
        EXPECT_EQ(save_as_videos_folder(environment), c.folder);
    }
}

}  // namespace
}  // namespace brivanta::recording
