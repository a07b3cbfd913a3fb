/*
 * Installs an event filter on a window's QWindow that answers its drag and drop events. Enter and
 * move events check the carried data each time, and a drop extracts the paths again and passes
 * them to the handler together with the window. Drag events stop at the filter, while other events
 * go on to the default handling.
 */
#include "ui/file_drop_target.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWindow>

#include "ui/app.hpp"

namespace brivanta::ui {
namespace {

// The local files a drag carries, as the file system names them (not every name is UTF-8).
std::vector<std::filesystem::path> local_files(const QMimeData* data) {
    std::vector<std::filesystem::path> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // Other addresses are skipped, not fatal: a drag with two local files and one web address
        // gives two paths and is accepted.
        if (!url.isLocalFile()) continue;
        const QByteArray name = QFile::encodeName(url.toLocalFile());
        if (!name.isEmpty()) paths.emplace_back(std::string(name.constData(), static_cast<std::size_t>(name.size())));
    }
    return paths;
}

class DropFilter final : public QObject {
public:
    DropFilter(QObject* parent, App& app, WindowHandle handle, FileDropHandler handler)
        : QObject(parent), app_(app), handle_(handle), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (local_files(drag->mimeData()).empty()) {
                drag->ignore();
            } else {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            // Returned for a refusal too, so the window's own event handling does not see the drag
            // and cannot change the answer.
            return true;
        }
        case QEvent::DragLeave: return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            auto paths = local_files(drop->mimeData());
            if (paths.empty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The handler may close the window: it is reached again by handle.
            if (auto* window = app_.window(handle_)) handler_(std::move(paths), *window);
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    App& app_;
    WindowHandle handle_;
    FileDropHandler handler_;
};

}  // namespace

Subscription accept_file_drops(Window& window, FileDropHandler handler) {
    QWindow* target = window.qwindow();
    // A child of the window: it goes with the subscription, or with the window.
    QPointer<QObject> filter = new DropFilter(target, window.app(), window.handle(), std::move(handler));
    target->installEventFilter(filter);
    // The QPointer turns null if the window destroys its child first, so a subscription that ends
    // later does not delete it twice. Deleting the filter also uninstalls it from the window.
    return Subscription([filter] {
        if (filter) delete filter.data();
    });
}

}  // namespace brivanta::ui
