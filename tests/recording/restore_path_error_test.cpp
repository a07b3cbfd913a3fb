/*
 * Checks that the restore text names both paths and the cause in English and Chinese, and that the
 * error built from it keeps the kind of its cause, here busy.
 */
#include "recording/restore_path_error.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

TEST(RestorePathError, NamesBothPlacesAndTheCause) {
    const RestorePathError error{"/out/clip.mp4", "/staging/clip.mp4",
                                       core::Error::busy({"文件被占用", "The file is in use"})};
    const auto text = restore_path_error_text(error);
    EXPECT_EQ(text.en, "Restore path /out/clip.mp4 -> /staging/clip.mp4: The file is in use; existing files are kept");
    EXPECT_EQ(text.zh, "回移路径 /out/clip.mp4 -> /staging/clip.mp4：文件被占用；现有文件保留");
    EXPECT_EQ(restore_path_error(error).kind(), core::ErrorKind::busy);
}

}  // namespace
}  // namespace brivanta::recording
