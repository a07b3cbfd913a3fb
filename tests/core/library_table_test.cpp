#include <gtest/gtest.h>

#include "core/library_table.hpp"

namespace brivanta::core {
namespace {

// A table of the shapes the loaded libraries' functions take: a status, a pointer, nothing, a
// number of another type.
struct Table {
    int (*status)(int*, const char*) = nullptr;
    char* (*pointer)(int*) = nullptr;
    void (*nothing)(int*) = nullptr;
    double (*number)(int) = nullptr;
};

Table stand_ins() {
    Table table;
    // The one code is converted to each return type: the int function gives -38, the double one
    // -38.0, the pointer one null.
    set_unloaded<-38>(table.status);
    set_unloaded<-38>(table.pointer);
    set_unloaded<-38>(table.nothing);
    set_unloaded<-38>(table.number);
    return table;
}

int bound_status(int* out, const char*) {
    *out = 1;
    return 0;
}

TEST(LibraryTable, MissingLibraryGivesItsErrorAndTheStandInsThatTouchNoArgument) {
    const auto loaded = loaded_table<Table>(
        Error::unavailable({"缺少库", "Cannot load library: libx.so.1"}), stand_ins());
    ASSERT_FALSE(loaded.outcome);
    EXPECT_EQ(loaded.outcome.error().message().en, "Cannot load library: libx.so.1");
    int untouched = 7;
    EXPECT_EQ(loaded.table.status(&untouched, "x"), -38);
    EXPECT_EQ(loaded.table.pointer(&untouched), nullptr);
    loaded.table.nothing(&untouched);
    EXPECT_EQ(loaded.table.number(3), -38.0);
    EXPECT_EQ(untouched, 7);
}

TEST(LibraryTable, BoundTableIsKeptWhole) {
    Table bound;
    bound.status = &bound_status;
    const auto loaded = loaded_table<Table>(bound, stand_ins());
    ASSERT_TRUE(loaded.outcome);
    int out = 0;
    EXPECT_EQ(loaded.table.status(&out, "x"), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(loaded.table.pointer, nullptr);
}

} // namespace
} // namespace brivanta::core
