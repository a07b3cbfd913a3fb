/*
 * Sends the deletion of a library item to the history store or the pin workspace, depending on its
 * kind.
 */
#include "library/library_deletion.hpp"

#include "library/history_store.hpp"
#include "pin/workspace/library_actions.hpp"

namespace brivanta::library {

core::Result<void> delete_library_item_data(const LibraryItem& item, const LibraryDeletionPlaces& places) {
    const pin::LibraryPlaces pin_places{places.data_dir, places.trash_dir};
    if (const auto* capture = std::get_if<CaptureItem>(&item.kind)) return delete_history_shot(capture->shot, places.data_dir);
    // The flag passed on comes from the state stored in the item and is false only for a pin
    // marked as on screen.
    if (const auto* pin = std::get_if<PinItem>(&item.kind))
        return pin::delete_library_item(pin::PinItem{pin->pin_id, pin->state != PinItemState::on_screen}, pin_places);
    if (const auto* recording = std::get_if<recording::RecordingItem>(&item.kind))
        return pin::delete_library_item(*recording, pin_places);
    return {};
}

}  // namespace brivanta::library
