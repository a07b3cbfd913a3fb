#include "viewer/file_drag_out.hpp"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "ui/app.hpp"

namespace brivanta::viewer {

void drag_file_out(ui::Window& window, const std::filesystem::path& file) {
    // The button went up before the drag began: the gesture ended without one.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    window.release_pointer();
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    data->setData("text/uri-list", url.toEncoded() + "\r\n");
    auto* drag = new QDrag(window.qwindow());
    drag->setMimeData(data);
    const ui::WindowHandle handle = window.handle();
    ui::App& app = window.app();
    // The drag runs its own event loop; a drop and a cancelled drag both end silently.
    (void)drag->exec(Qt::CopyAction);
    drag->deleteLater();
    if (ui::Window* still = app.window(handle)) still->refresh();
}

}  // namespace brivanta::viewer
