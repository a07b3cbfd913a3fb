/*
 * Takes a pin-file task from a known path or the user's choice through a background load to an
 * open pin. The task moves into a shared_ptr because the dialog and load callbacks run after
 * start_pin_file_task has returned. They hold the app by reference, so it must outlive them.
 * Failures and a cancelled dialog end in task->ended; success doesn't call it.
 */
#include "pin_window/pin_file_task.hpp"

#include <memory>
#include <utility>

#include "image/image_file_loading.hpp"
#include "pin_window/pin_opener.hpp"
#include "settings/ui_language.hpp"
#include "ui/file_dialog.hpp"

namespace brivanta::pin_window {

namespace {

using Loaded = core::Result<image::BgraImage>;

void open_loaded(ui::App& app, const std::shared_ptr<PinFileTask>& task, const std::filesystem::path& file,
                 Loaded loaded) {
    if (!loaded) {
        task->ended(std::move(loaded).error());
        return;
    }
    PinOpenRequest open;
    open.image = std::make_shared<const image::BgraImage>(std::move(*loaded));
    open.x = task->anchor.first;
    open.y = task->anchor.second;
    open.setup.source_file = file;
    auto opened = task->edit ? open_edit_pin_at_point(app, std::move(open)) : open_raster_pin_at_point(app, std::move(open));
    if (!opened) task->ended(std::move(opened).error());
}

void load_and_open(ui::App& app, const std::shared_ptr<PinFileTask>& task, std::filesystem::path file) {
    // A future can be read only once, so it is moved out of the task. Waiting for it may block,
    // hence on the pool. The cancel token given here reaches only a load started here, not a
    // decode already under way.
    app.background()
        .spawn<Loaded>([file, cancel = task->cancel, decoding = std::exchange(task->decoding, nullptr)] {
                           return decoding ? decoding->get() : image::load_image_file(file, cancel);
                       },
                       [&app, task, file](Loaded loaded) { open_loaded(app, task, file, std::move(loaded)); })
        .detach();
}

} // namespace

core::BilingualText pin_file_prompt() { return {"选择要贴图的图片", "Choose an image to pin"}; }

PinImagePicker desktop_image_picker(ui::App& app) {
    return [&app](const core::BilingualText& prompt, std::function<void(platform::FileDialogAnswer)> done) {
        ui::ask_file_dialog(app, {platform::FileDialogKind::open_file, settings::pick_ui_text_pair(prompt)},
                            std::move(done));
    };
}

void start_pin_file_task(ui::App& app, PinFileTask task) {
    auto shared = std::make_shared<PinFileTask>(std::move(task));
    if (shared->file) {
        load_and_open(app, shared, *shared->file);
        return;
    }
    // Calling an empty std::function would throw, so a missing picker is reported as an error
    // instead.
    if (!shared->pick) {
        shared->ended(core::Error::internal("文件选择任务缺失"));
        return;
    }
    shared->pick(pin_file_prompt(), [&app, shared](platform::FileDialogAnswer answer) {
        // The answer has three outcomes: an error, success without a path (the user cancelled), or
        // a path, hence the double dereference below.
        if (!answer) {
            shared->ended(std::move(answer).error());
        } else if (!*answer) {
            shared->ended(std::nullopt);
        } else {
            load_and_open(app, shared, **answer);
        }
    });
}

} // namespace brivanta::pin_window
