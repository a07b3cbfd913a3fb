/*
 * Checks that text is made inert before it reaches a terminal, first on the escaping function
 * alone, then through the finished program. The first test compares exact results for given byte
 * strings, so it also fixes which characters must pass unchanged. The second starts the built
 * console program in a temporary folder and looks at what arrives on its standard error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/console_output.hpp"
#include "cli/console_process.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli {
namespace {

using namespace std::string_literals;

TEST(ConsoleText, EscapesControlsAndBrokenBytesAndKeepsText) {
    struct Case { const char* name; std::string in; std::string want; };
    // Some literals are split after \x9b because a hex escape swallows each hex digit that
    // follows, here the 2 of 2J. The `s` suffix keeps the bytes from the NUL on, which conversion
    // from a plain literal would drop.
    const Case cases[] = {
        {"plain text in two scripts", "a.png 截图 \\ \"x\"", "a.png 截图 \\ \"x\""},
        {"a colour escape", "\x1b[31mred", "\\x1b[31mred"},
        {"a window title escape", "\x1b]0;t\x07", "\\x1b]0;t\\x07"},
        {"line breaks, tab and NUL", "a\nb\r\t\0c"s, "a\\x0ab\\x0d\\x09\\x00c"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 CSI as a character", "a\xc2\x9b" "2J", "a\\u009b2J"},
        {"the first C1 control and the first character after them",
         "\xc2\x80\xc2\xa0", "\\u0080\xc2\xa0"},
        {"a four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"a lone CSI byte", "a\x9b" "2J", "a\\x9b2J"},
        {"a character cut short at the end", "\xe6\x88", "\\xe6\\x88"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"the last character", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(console_text(c.in), c.want);
        // Its output holds nothing left to escape.
        EXPECT_EQ(console_text(c.want), c.want);
    }
}

// What a tester types reaches the terminal inert, through every message that repeats it: an
// unknown argument, and a file name inside a system error.
TEST(ConsoleCli, PrintsArgumentsAndFileNamesWithControlsEscaped) {
    testing::TempDataDir dir;
    struct Case { const char* arguments; const char* want_in_err; };
    const Case cases[] = {
        {"'--x\x1b[2J'", "未知参数：--x\\x1b[2J"},
        {"--edit-file 'a\x1b]0;t\x07.png'", "a\\x1b]0;t\\x07.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want_in_err);
        // A shell reads these arguments, so the single quotes are needed: the `;` in the second
        // case would otherwise end the command.
        const auto outcome = testing::run_console(dir.path(), c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(c.want_in_err), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\x1b'), 0);
    }
}

}  // namespace
}  // namespace brivanta::cli
