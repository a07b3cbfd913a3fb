#include <gtest/gtest.h>

#include <string>

#include "core/data_directory.hpp"
#include "core/environment.hpp"

namespace brivanta::core {
namespace {

TEST(Environment, EveryFieldHasExactlyOneVariable) {
    const auto table = environment_variables();
    // Every member is one optional text, so a field added without its row shows in the count.
    EXPECT_EQ(table.size(), sizeof(Environment) / sizeof(std::optional<std::string>));
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            EXPECT_NE(table[i].name, table[j].name);
            EXPECT_NE(table[i].field, table[j].field) << table[i].name << " and " << table[j].name;
        }
    }
}

TEST(Environment, ChildEntriesAndNamesComeFromTheTable) {
    EXPECT_EQ(environment_entry(&Environment::data_dir, "target/qa/settings"), "BRIVANTA_DATA_DIR=target/qa/settings");
    EXPECT_EQ(environment_entry(&Environment::startup_trace, ""), "BRIVANTA_STARTUP_TRACE=");
    EXPECT_EQ(environment_variable_name(&Environment::no_proxy_upper), "NO_PROXY");
    EXPECT_EQ(environment_variable_name(&Environment::no_proxy), "no_proxy");
}

// The data directory counts an empty variable as unset, so an empty override never puts the data
// in the current folder.
TEST(Environment, EmptyDataDirectoryVariablesCountAsUnset) {
    const auto set = data_directory_inputs({.data_dir = "/srv/data", .home = "/home/u", .xdg_data_home = "/x"});
    EXPECT_EQ(set.override_dir, "/srv/data");
    EXPECT_EQ(set.xdg_data_home, "/x");
    EXPECT_EQ(set.home, "/home/u");
    const auto empty = data_directory_inputs({.data_dir = "", .home = "", .xdg_data_home = ""});
    EXPECT_FALSE(empty.override_dir);
    EXPECT_FALSE(empty.xdg_data_home);
    EXPECT_FALSE(empty.home);
}

}  // namespace
}  // namespace brivanta::core
