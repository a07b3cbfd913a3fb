// A Qt Widgets form for the detection display tests: real toolkit controls in another process's
// accessibility tree. `detection_form_peer TITLE LAYOUT_FILE [LABELS]` shows a button, a line edit,
// a password field and a list at fixed places, and either a three-line text area or, with LABELS,
// that many labels in panels of 100 (a large tree; a label amid each of four panels across the grid
// is listed as "label1" to "label4"). Once shown it writes each control's screen rectangle to
// LAYOUT_FILE as "name x y width height" lines and runs until killed.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

void write_rect(std::ofstream& out, const char* name, const QWidget& widget) {
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    out << name << ' ' << origin.x() << ' ' << origin.y() << ' ' << widget.width() << ' '
        << widget.height() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: detection_form_peer TITLE LAYOUT_FILE [LABELS]\n");
        return 2;
    }
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const std::string layout_file = argv[2];
    const int labels = argc > 3 ? std::atoi(argv[3]) : 0;

    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.setGeometry(200, 150, 480, 360);
    auto* button = new QPushButton("Press", &window);
    button->setGeometry(20, 20, 120, 32);
    auto* edit = new QLineEdit("hello lumetra", &window);
    edit->setGeometry(20, 70, 200, 28);
    auto* password = new QLineEdit("secret words", &window);
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(20, 110, 200, 28);
    auto* list = new QListWidget(&window);
    list->addItems({"first item", "second item", "third item"});
    list->setGeometry(250, 20, 200, 120);
    // Many labels in panels of 100, each panel a container, the whole a tree of `labels` leaves.
    auto* grid = new QWidget(&window);
    grid->setGeometry(20, 160, 440, 180);
    auto* grid_layout = new QGridLayout(grid);
    grid_layout->setSpacing(0);
    // A label amid each of four panels across the grid, for the benchmark to hover.
    std::vector<std::pair<std::string, QLabel*>> listed_labels;
    for (int panel = 0; panel * 100 < labels; ++panel) {
        auto* holder = new QWidget(grid);
        auto* holder_layout = new QGridLayout(holder);
        holder_layout->setSpacing(0);
        holder_layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 100 && panel * 100 + i < labels; ++i) {
            auto* label = new QLabel(".", holder);
            if (i == 55 && (panel == 12 || panel == 45 || panel == 78 || panel == 93))
                listed_labels.emplace_back("label" + std::to_string(listed_labels.size() + 1),
                                           label);
            holder_layout->addWidget(label, i / 10, i % 10);
        }
        grid_layout->addWidget(holder, panel / 10, panel % 10);
    }
    QPlainTextEdit* notes = nullptr;
    if (labels == 0) {
        notes = new QPlainTextEdit("first line\nsecond line\nthird line", &window);
        notes->setGeometry(20, 160, 440, 180);
    }
    window.show();

    QTimer::singleShot(300, [&] {
        std::ofstream out(layout_file + ".part");
        write_rect(out, "window", window);
        write_rect(out, "button", *button);
        write_rect(out, "edit", *edit);
        write_rect(out, "password", *password);
        const QRect item = list->visualItemRect(list->item(1));
        const QPoint item_origin = list->viewport()->mapToGlobal(item.topLeft());
        out << "item " << item_origin.x() << ' ' << item_origin.y() << ' ' << item.width() << ' '
            << item.height() << '\n';
        if (notes) write_rect(out, "notes", *notes);
        for (const auto& [name, label] : listed_labels)
            write_rect(out, name.c_str(), *label);
        out.close();
        std::rename((layout_file + ".part").c_str(), layout_file.c_str());
    });
    return QApplication::exec();
}
