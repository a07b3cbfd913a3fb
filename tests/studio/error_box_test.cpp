#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "studio/error_box.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::studio {
namespace {

// The boxes' own application on the offscreen platform, and a process environment with a display
// and English as its language.
class ErrorBox : public ::testing::Test {
protected:
    ErrorBox() {
        environment.display = ":0";
        environment.data_dir = folder.path().string();
        environment.language = "en";
    }
    static void SetUpTestSuite() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    int argc = 1;
    char name[15] = "error_box_test";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};
    testing::TempDataDir folder;
    core::Environment environment;
};

// An error that ends the program before anything resolved the interface language (an argument
// error, an unreadable file) still speaks that language in its box.
TEST_F(ErrorBox, SpeaksTheInterfaceLanguageResolvedAtTheError) {
    QString shown;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        title = box->windowTitle();
        box->accept();
    });
    show_error_box(environment, {"无法打开图片 a.png：无法识别图片文件头", "Can't open image a.png: unknown header"});
    EXPECT_EQ(shown.toStdString(), "Lumetra：Can't open image a.png: unknown header");
    EXPECT_EQ(title.toStdString(), "Lumetra");
}

// A program the console started and waits for shows no box: nobody may be there to close it, and
// the console would wait on it for ever. Its line on standard error and its status report.
TEST_F(ErrorBox, NoBoxInAProgramTheConsoleWaitsFor) {
    environment.console_child = "1";
    bool shown = false;
    // Were a box shown, this closes it (and says so) so that the test ends either way.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = true;
            box->accept();
        }
    });
    closer.start(10);
    show_error_box(environment, {"无法打开图片 a.png", "Can't open image a.png"});
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace brivanta::studio
