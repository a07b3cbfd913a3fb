// A drop target for the viewer's drag-out test: a window titled "viewer-drop-target" at
// (100, 100), 240 × 240, that accepts every drag, asks the source for its "text/uri-list" as the
// drag enters and, once it is dropped, writes that list to the file named by its argument.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRasterWindow>

namespace {

class DropTarget : public QRasterWindow {
public:
    explicit DropTarget(QString out) : out_(std::move(out)) {}

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDropEvent*>(event);
            uris_ = enter->mimeData()->data("text/uri-list");
            enter->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove:
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QFile file(out_);
            if (file.open(QIODevice::WriteOnly)) file.write(uris_);
            drop->acceptProposedAction();
            return true;
        }
        default: return QRasterWindow::event(event);
        }
    }

private:
    QString out_;
    QByteArray uris_;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    DropTarget target(QString::fromLocal8Bit(argv[1]));
    target.setTitle("viewer-drop-target");
    target.setGeometry(100, 100, 240, 240);
    target.show();
    return QGuiApplication::exec();
}
