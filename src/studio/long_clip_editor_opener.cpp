#include "studio/long_clip_editor_opener.hpp"

#include <cstdio>

#include "capture_window/long_clip_editor_window.hpp"

namespace brivanta::studio {

decltype(long_capture::LongCaptureOutputs::clip_editor) long_clip_editor_opener(const long_capture::LongCaptureOutputs& outputs,
                                                                                toolbar::ToolbarConfig tools) {
    capture_window::LongClipEditorOutputs clip;
    clip.save = outputs.save;
    if (outputs.pin) {
        // The pin opens beside an empty area ending at (84, 100): at (100, 100), where the long
        // editor's pins open too.
        clip.pin = [pin = outputs.pin](ui::App& app, image::BgraImage image) {
            return pin(app, std::move(image), core::DesktopRect{84, 100, 0, 0});
        };
    }
    return [clip, tools = std::move(tools), copy = outputs.copy, add = outputs.add_to_history](ui::App& app, image::BgraImage image, bool horizontal,
                                                                    std::function<void(bool)> finished) mutable
               -> core::Result<ui::WindowHandle> {
        clip.finished = std::move(finished);
        if (copy) {
            // A copy also goes into the capture history, away from the UI thread; the copy stands
            // whatever becomes of its history entry, which outlives the editor.
            clip.copy = [copy, add, &app](const image::BgraImage& copied) -> core::Result<void> {
                BRIVANTA_TRY_VOID(copy(copied));
                if (!add) return core::ok();
                app.background()
                    .spawn<core::Result<void>>([add, copied] { return add(copied); },
                                               [](core::Result<void> added) {
                                                   if (!added)
                                                       std::fprintf(stderr, "长图复制后历史保存失败：%s\n", added.error().message().zh.c_str());
                                               })
                    .detach();
                return core::ok();
            };
        }
        return capture_window::open_long_clip_editor(app, std::move(image), horizontal, clip, tools);
    };
}

}  // namespace brivanta::studio
