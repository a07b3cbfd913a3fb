/*
 * The window is looked up by its handle on each call, so a caller may outlive it.
 */
#include "ui/entity.hpp"

#include "ui/app.hpp"

namespace brivanta::ui {

void redraw_window(App& app, WindowHandle handle) {
    if (Window* w = app.window(handle); w && !w->is_closing()) w->refresh();
}

} // namespace brivanta::ui
