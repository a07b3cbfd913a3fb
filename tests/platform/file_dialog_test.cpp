/*
 * Checks how the exit code and printed text of a dialog program turn into an answer. Code 0 with
 * absolute paths is a choice, code 1 is a dismissal, and the remaining cases are failures whose
 * message names the exit code. A single-file answer reports a dismissal as an empty optional, a
 * many-file answer as an empty list. The codes and texts are passed in directly, so no dialog has
 * to be open.
 */
#include "platform/file_dialog.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brivanta::platform {
namespace {

TEST(FileDialogAnswer, ReadsThePathADismissalOrAFailure) {
    struct Case {
        const char* name;
        FileDialogKind kind;
        int exit_code;
        const char* output;
        // nullptr: a dismissal; "!": a failure.
        const char* path;
    };
    // Code 1 wins over the text: "/x" printed with it is still a dismissal. Code 0 with a bare
    // line end is a failure, not a dismissal. The line end, LF or CR LF, is not part of the path.
    const Case cases[] = {
        {"chosen file", FileDialogKind::open_file, 0, "/home/u/a b.png\n", "/home/u/a b.png"},
        {"chosen folder with CR LF", FileDialogKind::choose_folder, 0, "/srv/out\r\n", "/srv/out"},
        {"cancelled", FileDialogKind::open_file, 1, "", nullptr},
        {"cancelled with output", FileDialogKind::open_file, 1, "/x\n", nullptr},
        {"no answer", FileDialogKind::open_file, 0, "\n", "!"},
        {"relative path", FileDialogKind::open_file, 0, "a.png\n", "!"},
        {"dialog failed", FileDialogKind::choose_folder, 255, "", "!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = file_dialog_answer(c.kind, c.exit_code, c.output);
        // The null test must come first, since a string_view cannot be built from a null pointer.
        if (c.path && std::string_view(c.path) == "!") {
            ASSERT_FALSE(answer);
            EXPECT_NE(answer.error().message().en.find(std::to_string(c.exit_code)), std::string::npos);
            continue;
        }
        ASSERT_TRUE(answer) << answer.error().message().en;
        if (!c.path) {
            EXPECT_FALSE(*answer);
        } else {
            // Two layers are peeled here: the outer result says the dialog worked, the inner
            // optional that something was chosen.
            ASSERT_TRUE(*answer);
            EXPECT_EQ(**answer, std::filesystem::path(c.path));
        }
    }
    // The failure says what kind of dialog gave nothing.
    EXPECT_NE(file_dialog_answer(FileDialogKind::open_file, 2, "").error().message().en.find("file picker"),
              std::string::npos);
    EXPECT_NE(file_dialog_answer(FileDialogKind::choose_folder, 2, "").error().message().en.find("folder picker"),
              std::string::npos);
}

TEST(FilesDialogAnswer, ReadsEveryChosenFileInOrder) {
    using Paths = std::vector<std::filesystem::path>;
    // One separator character as a string, so that it can be joined to the paths below.
    const std::string sep(1, kFilesSeparator);
    struct Case {
        const char* name;
        int exit_code;
        std::string output;
        std::optional<Paths> paths;  // none: a failure
    };
    // One relative or empty name fails the whole answer; the good paths beside it are not
    // returned. A '|' inside a name does not split it. An empty Paths means cancelled, while
    // nullopt means failure.
    const std::vector<Case> cases = {
        {"three files", 0, "/a/b.png" + sep + "/c d/e|f.jpg" + sep + "/g\n", Paths{"/a/b.png", "/c d/e|f.jpg", "/g"}},
        {"one file", 0, "/x.png\n", Paths{"/x.png"}},
        {"cancelled", 1, "", Paths{}},
        {"a relative path among them", 0, "/a.png" + sep + "b.png\n", std::nullopt},
        {"an empty name", 0, "/a.png" + sep + sep + "/b.png", std::nullopt},
        {"nothing", 0, "\n", std::nullopt},
        {"dialog failed", 255, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = files_dialog_answer(c.exit_code, c.output);
        if (!c.paths) {
            ASSERT_FALSE(answer);
            EXPECT_NE(answer.error().message().en.find(std::to_string(c.exit_code)), std::string::npos);
            continue;
        }
        ASSERT_TRUE(answer) << answer.error().message().en;
        // Comparing whole vectors also checks the order and that no path was added or lost.
        EXPECT_EQ(*answer, *c.paths);
    }
    EXPECT_NE(file_dialog_answer(FileDialogKind::save_file, 5, "").error().message().en.find("save dialog"),
              std::string::npos);
}

}  // namespace
}  // namespace brivanta::platform
