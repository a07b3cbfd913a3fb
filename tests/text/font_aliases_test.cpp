/*
 * Checks the mapping from stored Windows font names to installed Noto faces, first through chosen
 * names and then over the whole alias table. The chosen names cover folded case, outer spaces and
 * names that must come back unchanged.
 */
#include "text/font_aliases.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace brivanta::text {
namespace {

struct AliasCase {
    const char* name;
    const char* stored;
    const char* want;
};

constexpr AliasCase kAliasCases[] = {
    {"annotation default face", "Microsoft YaHei UI", "Noto Sans CJK SC"},
    {"plain YaHei", "Microsoft YaHei", "Noto Sans CJK SC"},
    {"Chinese name of YaHei", "微软雅黑", "Noto Sans CJK SC"},
    {"case folded", "microsoft yahei ui", "Noto Sans CJK SC"},
    {"surrounding spaces", "  Segoe UI ", "Noto Sans CJK SC"},
    {"monospace", "Consolas", "Noto Sans Mono CJK SC"},
    {"Cascadia", "Cascadia Mono", "Noto Sans Mono CJK SC"},
    {"serif Chinese", "SimSun", "Noto Serif CJK SC"},
    {"emoji", "Segoe UI Emoji", "Noto Color Emoji"},
    {"unknown passes through", "DejaVu Sans", "DejaVu Sans"},
    {"prefix of a known name is not known", "Microsoft", "Microsoft"},
    {"empty passes through", "", ""},
};

TEST(FontAliases, ResolvesStoredNamesToInstalledFaces) {
    for (const auto& c : kAliasCases) {
        // Adds the case's name to a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve_font_family(c.stored), c.want);
    }
}

TEST(FontAliases, TableHasNoDuplicateNamesAndOnlyNotoTargets) {
    std::set<std::string> seen;
    for (const auto& alias : font_aliases()) {
        SCOPED_TRACE(std::string(alias.windows_name));
        // insert gives false in second when the name is already in the set, so a repeated entry
        // fails here.
        EXPECT_TRUE(seen.insert(std::string(alias.windows_name)).second);
        EXPECT_TRUE(alias.installed_face.starts_with("Noto "));
        EXPECT_TRUE(is_aliased_font_family(alias.windows_name));
        // A target that was itself an alias would make the result depend on how often a name is
        // resolved.
        EXPECT_FALSE(is_aliased_font_family(alias.installed_face));
    }
}

} // namespace
} // namespace brivanta::text
