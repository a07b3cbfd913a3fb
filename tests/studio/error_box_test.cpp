#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "studio/error_box.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::studio {
namespace {

// An error that ends the program before anything resolved the interface language (an argument
// error, an unreadable file) still speaks that language in its box.
TEST(ErrorBox, SpeaksTheInterfaceLanguageResolvedAtTheError) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "error_box_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    testing::TempDataDir folder;
    core::Environment environment;
    environment.display = ":0";
    environment.data_dir = folder.path().string();
    environment.language = "en";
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

}  // namespace
}  // namespace brivanta::studio
