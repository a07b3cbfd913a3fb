// The plug-in `lumetra-studio` opens to show its error box (studio/error_box): the box is a Qt
// Widgets dialog, and Widgets is used by nothing else in the program, so only a run that fails
// loads it.
#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QString>

// A modal error box with `title` and `text` (UTF-8). The process ends right after the box: without
// an application it makes one of its own for this one dialog.
extern "C" __attribute__((visibility("default"))) void lumetra_show_error_box(const char* title, const char* text) {
    int argc = 1;
    char name[] = "lumetra-studio";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    if (QApplication::instance() == nullptr) application = std::make_unique<QApplication>(argc, argv);
    QMessageBox::critical(nullptr, QString::fromUtf8(title), QString::fromUtf8(text));
}
