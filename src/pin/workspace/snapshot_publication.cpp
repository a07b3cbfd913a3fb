#include "pin/workspace/snapshot_publication.hpp"

#include "core/file_io/atomic_write.hpp"
#include "image/byte_writer.hpp"
#include "image/encoders/png.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
namespace {

core::Result<void> check_snapshot_size(const image::BgraImage& snapshot) {
    if (snapshot.width > 65535 || snapshot.height > 65535 ||
        static_cast<std::uint64_t>(snapshot.width) * snapshot.height > kMaxSnapshotPixels)
        return std::unexpected(workspace_fault("贴图快照尺寸超过限制"));
    return {};
}

// The encoded snapshot in a flushed temporary file of `pins`, whose name no sweep mistakes for
// an asset; dropping it removes the file unless it was published.
core::Result<core::SaveTempFile> write_snapshot_temp_png(const std::filesystem::path& root,
                                                         const image::BgraImage& snapshot) {
    std::vector<std::uint8_t> bytes;
    image::VectorWriter writer(bytes);
    BRIVANTA_TRY_VOID(image::encode_png(snapshot, {}, writer, core::CancelToken{}));
    if (bytes.size() >= kMaxSnapshotFileBytes) return std::unexpected(workspace_fault("贴图快照文件超过 256 MiB"));
    const auto folder = root / kPinAssetFolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(core::Error::from_errno(error.value(), {"创建贴图资源目录", "creating the pin asset folder"}));
    core::TempFileOptions naming;
    naming.prefix = ".pin-snapshot-";
    BRIVANTA_TRY(auto temp, core::create_save_temp_file(folder / "snapshot.png", naming));
    BRIVANTA_TRY_VOID(temp.write_all(bytes));
    BRIVANTA_TRY_VOID(temp.sync_and_close());
    return temp;
}

}  // namespace

core::Result<PublishedSnapshot> publish_pin_bitmap_snapshot(const std::filesystem::path& root, std::string_view id,
                                                           const image::BgraImage& snapshot,
                                                           const SnapshotUpdate& update) {
    BRIVANTA_TRY_VOID(check_pin_id(id));
    BRIVANTA_TRY_VOID(check_pin_window_state(update.state, update.placement));
    BRIVANTA_TRY_VOID(check_snapshot_size(snapshot));
    BRIVANTA_TRY(auto temp, write_snapshot_temp_png(root, snapshot));
    std::error_code measured;
    const std::uint64_t written = std::filesystem::file_size(temp.path(), measured);
    if (measured)
        return std::unexpected(core::Error::from_errno(measured.value(), {"读取贴图快照大小", "measuring the pin snapshot"}));

    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, open_and_load_pin_workspace(root));
    BRIVANTA_TRY(const std::string stem, pin_asset_stem(root, workspace, id));
    BRIVANTA_TRY(std::string name, next_pin_asset_version(root, stem, false));
    BRIVANTA_TRY(const auto target, workspace_asset_path(root, name));
    PinRecord* record = find_pin_record(workspace, id);
    if (!record) return std::unexpected(core::Error::not_found({"贴图记录不存在", "The pin record doesn't exist"}));
    record->image_file = name;
    record->text_document.reset();
    record->presentation_style.reset();
    record->original_file.reset();
    record->raster_document.reset();
    record->processing_history.reset();
    record->state = update.state;
    record->placement = update.placement;
    record->updated_ms = now_unix_ms();
    record->status = std::string(update.closed ? kPinStatusClosed : kPinStatusActive);
    if (update.closed) move_pin_record_to_end(workspace, id);

    CommitOptions options;
    options.trim.kept_pin = std::string(id);
    options.trim.pending.push_back({.name = name, .bytes = written});
    options.sweep_excluded_pin = std::string(id);
    options.before_save = [&]() { return publish_pin_asset(temp.path(), target); };
    BRIVANTA_TRY(auto report, commit_pin_workspace(root, workspace, options));
    return PublishedSnapshot{.image_file = std::move(name), .report = std::move(report)};
}

}  // namespace brivanta::pin
