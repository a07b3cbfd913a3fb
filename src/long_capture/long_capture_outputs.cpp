/*
 * Each output the panel can offer is built as a closure that carries its own copy of what it
 * needs, so the closures outlive this call. An output whose requirements are missing stays an
 * empty function, which the panel tests before calling and reports as unavailable.
 */
#include "long_capture/long_capture_outputs.hpp"

#include "library/history_store.hpp"
#include "platform/clipboard_owner.hpp"
#include "save/save_workflow.hpp"
#include "save_panel/save_panel_window.hpp"

namespace brivanta::long_capture {

LongCaptureOutputs long_capture_outputs(std::optional<settings::SettingsPlaces> places,
                                        clipboard::ResidentClipboard* resident, save_panel::TextFieldFactory fields) {
    LongCaptureOutputs outputs;
    // The resident pointer is captured as it is, so what it points to must live as long as the
    // panel can copy.
    outputs.copy = [resident](const image::BgraImage& image) -> core::Result<void> {
        BRIVANTA_TRY(auto owner, platform::own_clipboard_owner_program());
        return clipboard::copy_image_to_clipboard(image, clipboard::ClipboardKeeper{resident, std::move(owner)});
    };
    if (places) {
        // Only success or failure goes back; the panel ends the capture on success and returns to
        // capturing with the message on failure.
        outputs.save = [places = *places](const image::BgraImage& image) -> core::Result<void> {
            BRIVANTA_TRY_VOID(save::quick_save_with_saved_rules(places, image, {}));
            return core::ok();
        };
    }
    if (places) {
        outputs.add_to_history = [places = *places](const image::BgraImage& image) {
            return library::save_history_shot(places, image);
        };
    }
    if (places && fields) {
        // Success here means the save panel opened. How the saving went arrives later through the
        // finished callback.
        outputs.save_panel = [places = *places, fields](ui::App& app, std::shared_ptr<const image::BgraImage> image,
                                                        std::function<void(std::optional<core::BilingualText>)> finished)
            -> core::Result<void> {
            save_panel::SavePanelWindowRequest request;
            request.image = std::move(image);
            request.title = save_panel::long_capture_save_title();
            request.places = places;
            request.make_field = fields;
            request.on_finish = [finished = std::move(finished)](std::optional<save::SaveOutcome> outcome) {
                // No outcome is passed on as no text, which lets the receiver tell it from a
                // completed save.
                if (!outcome) return finished(std::nullopt);
                std::vector<core::BilingualText> details;
                if (outcome->warning) details.push_back(*outcome->warning);
                finished(save::format_saved_text(outcome->path, details));
            };
            BRIVANTA_TRY_VOID(save_panel::open_save_panel_window(app, std::move(request)));
            return core::ok();
        };
    }
    return outputs;
}

}  // namespace brivanta::long_capture
