#include "long_capture/long_capture_outputs.hpp"

#include "platform/clipboard_owner.hpp"
#include "save/save_workflow.hpp"

namespace brivanta::long_capture {

LongCaptureOutputs long_capture_outputs(std::optional<settings::SettingsPlaces> places,
                                        clipboard::ResidentClipboard* resident) {
    LongCaptureOutputs outputs;
    outputs.copy = [resident](const image::BgraImage& image) -> core::Result<void> {
        BRIVANTA_TRY(auto owner, platform::own_clipboard_owner_program());
        return clipboard::copy_image_to_clipboard(image, clipboard::ClipboardKeeper{resident, std::move(owner)});
    };
    if (places) {
        outputs.save = [places = *places](const image::BgraImage& image) -> core::Result<void> {
            BRIVANTA_TRY_VOID(save::quick_save_with_saved_rules(places, image, {}));
            return core::ok();
        };
    }
    return outputs;
}

}  // namespace brivanta::long_capture
