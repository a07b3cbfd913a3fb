#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "ui/app.hpp"

// The one way an image tool window is opened: under its window key, an idle window of the same
// view type is reused with new content; otherwise a new window sized to the display opens
// centred, titled, raised, with its close request asked of its view, and is remembered under the
// key. The host knows nothing of what a tool does.
namespace brivanta::tools {

// What every tool view offers the host besides drawing.
class ToolView : public ui::View {
public:
    // True when the view may be replaced by new content.
    virtual bool tool_idle() const = 0;
    // Asked when the user closes the window: true lets it close now; false keeps it open (the view
    // cancels its work first and closes its window itself later).
    virtual bool tool_close_requested(ui::Window& window) = 0;
    // Where the keyboard goes when a window that shows this view among others switches to it.
    virtual ui::FocusHandle tool_focus() const = 0;
};

// The barcode scanner's view, which the main window's folder builds: a program that offers it in
// the tools' windows leaves its builder as a global of the application (the tools cannot include
// that folder). Without it the single-image window offers split and measure only.
struct BarcodeViewBuilder {
    std::function<core::Result<std::shared_ptr<ToolView>>(ui::Window&, std::shared_ptr<const image::BgraImage>)> build;
};

// The window last opened under each key, for the life of the process. Entries are only added or
// replaced; a closed window's handle simply fails when used.
struct ToolWindowRegistry {
    std::map<std::string, ui::WindowHandle> windows;
    // Set when every new tool window writes the duration of its first draw to standard output.
    bool startup_trace = false;
};

struct ToolWindowSpec {
    std::string key;
    std::string title;  // already in the interface language
    core::Size<float> largest;
    core::Size<float> smallest;
};

// Called exactly once, with the window the view is built in.
using ToolViewBuilder = std::function<std::shared_ptr<ToolView>(ui::Window&)>;

// The initial size (logical pixels) for a display of that size; the largest without a display.
core::Size<float> tool_window_size(core::Size<float> largest, core::Size<float> smallest,
                                   std::optional<core::Size<float>> display);

// `view_type` is the type of the views `build` makes: a window under the key whose root is of
// another type is never reused.
core::Result<ui::WindowHandle> open_tool_window(ui::App& app, const ToolWindowSpec& spec, std::type_index view_type,
                                                ToolViewBuilder build);

template <class V>
core::Result<ui::WindowHandle> open_tool_window(ui::App& app, const ToolWindowSpec& spec,
                                                std::function<std::shared_ptr<V>(ui::Window&)> build) {
    return open_tool_window(app, spec, typeid(V), [build = std::move(build)](ui::Window& window) -> std::shared_ptr<ToolView> {
        return build(window);
    });
}

// Whether a tool window of the app is open (a process that opened one besides its own windows
// lives on for it).
bool tool_window_open(ui::App& app);

// The window's close request goes to the view's handler; without the view it closes.
void install_close_guard(const std::shared_ptr<ToolView>& view, ui::Window& window);

}  // namespace brivanta::tools
