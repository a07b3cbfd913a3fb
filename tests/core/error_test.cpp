#include <gtest/gtest.h>

#include <cerrno>

#include "core/error.hpp"

namespace brivanta::core {
namespace {

Result<int> parse_positive(int value) {
    if (value <= 0) return Error::bad_input({"值必须为正数", "The value must be positive"});
    return value;
}

Result<int> doubled(int value) {
    BRIVANTA_TRY(int parsed, parse_positive(value));
    return parsed * 2;
}

Result<void> check_both(int a, int b) {
    BRIVANTA_TRY_VOID(parse_positive(a));
    BRIVANTA_TRY_VOID(parse_positive(b));
    return ok();
}

TEST(Result, PropagatesValuesAndTheFirstError) {
    auto good = doubled(21);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 42);

    auto bad = doubled(-1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), ErrorKind::bad_input);
    EXPECT_EQ(bad.error().message().en, "The value must be positive");

    EXPECT_TRUE(check_both(1, 2));
    auto second = check_both(1, 0);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message().zh, "值必须为正数");
}

TEST(Error, ContextAndErrnoNameWhatFailedInBothLanguages) {
    auto error = Error::from_errno(ENOENT, {"打开文件", "Opening the file"})
                     .with_context({"保存图片", "Saving the image"});
    EXPECT_EQ(error.kind(), ErrorKind::io);
    EXPECT_EQ(error.message().en, "Saving the image: Opening the file failed: No such file or directory");
    EXPECT_TRUE(error.message().zh.starts_with("保存图片：打开文件失败："));
    EXPECT_EQ(error.detail(), ENOENT) << "the errno survives the added context";
}

TEST(Error, KindNamesAreStable) {
    // These names are written into failure records that other tools read.
    EXPECT_STREQ(error_kind_name(ErrorKind::internal), "internal");
    EXPECT_STREQ(error_kind_name(ErrorKind::busy), "busy");
    EXPECT_STREQ(error_kind_name(ErrorKind::timeout), "timeout");
}

}  // namespace
}  // namespace brivanta::core
