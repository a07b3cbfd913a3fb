#pragma once

#include <memory>

#include "core/error.hpp"
#include "pin_window/chrome/pin_color_magnifier.hpp"
#include "pin_window/pin_host.hpp"
#include "ui/app.hpp"

// The colour magnifier's own window beside the pointer while a pin picks colours: the enlarged
// neighbourhood, a swatch, the colour and coordinate texts and the two key hints. An unfocusable,
// click-through window owned by the pin, kept above as the pin is, shown only once a frame of
// its size is on screen and then moved in place with each new sample.
namespace brivanta::pin_window {

class PinColorMagnifierWindow {
public:
    PinColorMagnifierWindow(ui::App& app, PinHost& host);
    ~PinColorMagnifierWindow();
    PinColorMagnifierWindow(const PinColorMagnifierWindow&) = delete;
    PinColorMagnifierWindow& operator=(const PinColorMagnifierWindow&) = delete;

    // Shows the content beside its pointer ("取色放大镜数据不完整" for bad content,
    // "取色放大镜宿主已关闭或隐藏" while the pin is not a shown window of this process).
    core::Result<void> show(MagnifierContent content);
    // Closes the window; the next `show` opens a new one.
    void close();
    // The window exists (it may still wait for its first frame).
    bool open() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace brivanta::pin_window
