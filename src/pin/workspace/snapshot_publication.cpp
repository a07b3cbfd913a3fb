/*
 * Saves a pin's picture as files and its record in the workspace so that the two change together.
 * A publisher checks its input, writes the PNG, and for a screenshot often the original, to
 * temporary files without the lock, then hands them to commit_publication. That takes the
 * workspace lock, reloads the workspace, picks new file names, updates the record and lets the
 * commit's hook publish the files. store_pin_update_keeping_snapshot saves window values without a
 * new picture, while stage_pin_snapshot and attach_staged_snapshot serve callers that run their
 * own commit.
 */
#include "pin/workspace/snapshot_publication.hpp"

#include <array>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/unique_fd.hpp"
#include "image/byte_writer.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/encoder.hpp"
#include "pin/content/capture_source_archive.hpp"
#include "pin/content/content_checks.hpp"
#include "pin/content/processing_history_checks.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/text_pin/text_pin_document.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/database_recovery.hpp"
#include "pin/workspace/document_trimming.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
namespace {

core::Error too_large() {
    return core::Error::budget({"这张贴图太大，超出贴图记录的容量上限", "This pin is too large for the pin record storage limit"});
}

// Both limits are needed: a 65535 by 65535 image passes the side limit but has over four billion
// pixels. Sizes exactly at a limit are accepted.
core::Result<void> check_snapshot_size(const image::BgraImage& snapshot) {
    if (snapshot.width > 65535 || snapshot.height > 65535 ||
        static_cast<std::uint64_t>(snapshot.width) * snapshot.height > kMaxSnapshotPixels)
        return std::unexpected(workspace_fault("贴图快照超过 65535 单边或 3200 万像素限制"));
    return {};
}

// For the publishers that also store a sizing; publish_pin_bitmap_snapshot has none to store and
// makes the first two checks itself.
core::Result<void> check_window_values(std::string_view id, const SnapshotUpdate& update, WindowSizing sizing) {
    BRIVANTA_TRY_VOID(check_pin_id(id));
    BRIVANTA_TRY_VOID(check_pin_window_state(update.state, update.placement));
    return check_exact_capture_size(sizing, update.placement);
}

bool adjustments_neutral(const WireState& state) { return adjustments_of(state) == WireAdjustments{}; }

// The temporary file is made inside the asset folder, which is created first so that the first
// save under a new root works. Access is limited to the owner from the start, before any pixels
// are written.
core::Result<core::SaveTempFile> create_temp_asset(const std::filesystem::path& root) {
    const auto folder = root / kPinAssetFolder;
    BRIVANTA_TRY_VOID(core::ensure_private_directory(folder));
    core::TempFileOptions naming;
    naming.prefix = kSnapshotTempPrefix;
    naming.access = core::FileAccess::OwnerOnly;
    return core::create_save_temp_file(folder / "snapshot.png", naming);
}

// The written size, refused at 256 MiB or more.
core::Result<StagedAsset> measured(core::SaveTempFile file) {
    // The size is read from the disk because the archive writer works on the path and hands back
    // no byte count. The number goes on into the trim's pending list.
    std::error_code error;
    const std::uint64_t bytes = std::filesystem::file_size(file.path(), error);
    if (error)
        return std::unexpected(core::Error::from_errno(error.value(), {"读取贴图快照大小", "measuring the pin snapshot"}));
    if (bytes >= kMaxSnapshotFileBytes) return std::unexpected(too_large());
    return StagedAsset{std::move(file), bytes};
}

// Encodes in memory first, so a failed encoding or an oversized result ends before a temporary
// file exists. The sync comes before the file can be published, so that a record does not come to
// name a file whose bytes were still unwritten.
core::Result<StagedAsset> write_temp_png(const std::filesystem::path& root, const image::BgraImage& image) {
    std::vector<std::uint8_t> bytes;
    image::VectorWriter writer(bytes);
    BRIVANTA_TRY_VOID(image::encode_png(image, {}, writer, core::CancelToken{}));
    if (bytes.size() >= kMaxSnapshotFileBytes) return std::unexpected(too_large());
    BRIVANTA_TRY(auto temp, create_temp_asset(root));
    BRIVANTA_TRY_VOID(temp.write_all(bytes));
    BRIVANTA_TRY_VOID(temp.sync());
    return measured(std::move(temp));
}

// The processing original: the capture-source archive when the document carries its source and
// the CPU planes are here, a plain PNG when neither is.
core::Result<StagedAsset> write_original_temp(const std::filesystem::path& root, const ScreenshotPinInput& input) {
    const auto& metadata = input.document.capture_source;
    // The document's source metadata and the CPU planes must be both present or both absent. One
    // without the other could be stored neither as an archive nor honestly as a plain PNG.
    if (metadata.has_value() != (input.source != nullptr))
        return std::unexpected(workspace_fault("工作区截图来源与CPU资源不匹配"));
    if (!metadata) return write_temp_png(root, *input.original);
    BRIVANTA_TRY(auto temp, create_temp_asset(root));
    // The archive is staged and renamed over the temporary name, which the temporary file still
    // removes unless it is published.
    BRIVANTA_TRY_VOID(
        write_capture_source_archive(*input.original, *metadata, *input.source, temp.path(), core::ReplaceExisting::Allow));
    // Measured after the archive has replaced the file at this path, so the size is the archive's
    // and not that of the empty temporary file.
    return measured(std::move(temp));
}

// Everything one commit needs, held by reference or pointer, so the caller's values must live
// until commit_publication returns. `original` brings a newly written original and `kept_original`
// names an existing one; with neither, `apply` gets no original name.
struct Publication {
    std::string_view id;
    const SnapshotUpdate& update;
    StagedAsset& snapshot;
    StagedAsset* original = nullptr;
    // An original the record already names, kept instead of a new one; when the record no longer
    // names it, or its file is gone, nothing is written and `kept_original_gone` is set.
    const std::string* kept_original = nullptr;
    // Must be set whenever `kept_original` is, since the commit writes through it without a test.
    // It lets the caller tell this one failure from all the others.
    bool* kept_original_gone = nullptr;
    // A screenshot pin names its own missing record.
    bool screenshot = false;
    // Sets the record's own fields from the snapshot's and the original's new names.
    std::function<void(PinRecord&, const std::string& image, const std::optional<std::string>& original)> apply;
};

// The window's part of every save: its state, placement and status; a closed record moves to the
// end. `record` is not used afterwards (the move may shift it).
core::Result<void> apply_window_update(PinWorkspace& workspace, PinRecord& record, const SnapshotUpdate& update) {
    // Copied because the move rotates the vector. With pins a, b, c, closing a gives b, c, a, and
    // the reference that meant a now reads b; the steps after the move therefore go by id.
    const std::string id = record.id;
    record.state = update.state;
    record.placement = update.placement;
    record.updated_ms = now_unix_ms();
    record.status = std::string(update.closed ? kPinStatusClosed : kPinStatusActive);
    if (update.closed) move_pin_record_to_end(workspace, id);
    // Runs after the caller has put the new documents into the record, so they are part of what is
    // measured.
    return trim_pin_documents_to_size(workspace, id);
}

// A save by the pin's own window: its record is kept from the trim, and its older file versions
// go although it holds its lease.
CommitOptions own_commit(std::string_view id) {
    CommitOptions options;
    options.trim.kept_pin = std::string(id);
    options.sweep_excluded_pin = std::string(id);
    return options;
}

// The commit every publisher ends with, under the workspace lock.
core::Result<PublishedSnapshot> commit_publication(const std::filesystem::path& root, const Publication& publication) {
    const std::string_view id = publication.id;
    // Held until the function returns. Loading the workspace and choosing the file names under it
    // keeps two savers that both take the lock from working on stale records or picking the same
    // name.
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
    BRIVANTA_TRY(const std::string stem, pin_asset_stem(root, workspace, id));
    // The last argument tells the snapshot's name (false) from the original's (true); both are
    // built from the same stem.
    BRIVANTA_TRY(std::string image_name, next_pin_asset_version(root, stem, false));
    BRIVANTA_TRY(const auto image_target, workspace_asset_path(root, image_name));
    std::optional<std::string> original_name;
    std::filesystem::path original_target;
    if (publication.original) {
        BRIVANTA_TRY(original_name, next_pin_asset_version(root, stem, true));
        BRIVANTA_TRY(original_target, workspace_asset_path(root, *original_name));
    }
    // The record is looked up again at this point because the pin may have been deleted while the
    // files were being encoded. The error differs for a screenshot pin, but in both cases nothing
    // has been published and no record is created.
    PinRecord* record = find_pin_record(workspace, id);
    if (!record) {
        return std::unexpected(publication.screenshot
                                   ? workspace_fault("截图贴图记录不存在")
                                   : core::Error::not_found({"贴图记录不存在", "The pin record doesn't exist"}));
    }
    // A kept original is usable if the record still names it, the name gives a valid path and a
    // regular file is there. An error while looking at the file counts as gone. All this is
    // decided before the record is touched.
    if (publication.kept_original) {
        std::error_code error;
        const auto kept = workspace_asset_path(root, *publication.kept_original);
        if (record->original_file != *publication.kept_original || !kept ||
            !std::filesystem::is_regular_file(*kept, error)) {
            *publication.kept_original_gone = true;
            return std::unexpected(workspace_fault("截图贴图原图已不在记录中"));
        }
        original_name = *publication.kept_original;
    }
    // Must come before apply_window_update: closing a pin moves its record, and this pointer would
    // then lead to another pin.
    publication.apply(*record, image_name, original_name);
    BRIVANTA_TRY_VOID(apply_window_update(workspace, *record, publication.update));

    CommitOptions options = own_commit(id);
    // The new files do not stand under their final names yet, so the trim is told their names and
    // sizes. A kept original is not listed, as it is already in place.
    options.trim.pending.push_back({.name = image_name, .bytes = publication.snapshot.bytes});
    if (publication.original) options.trim.pending.push_back({.name = *original_name, .bytes = publication.original->bytes});
    // The files get their final names in this hook, which commit_pin_workspace runs, so each
    // failure up to here leaves them unpublished. Capturing by reference works because the options
    // and all they refer to live until that call returns.
    options.before_save = [&]() -> core::Result<void> {
        BRIVANTA_TRY_VOID(publish_pin_asset(publication.snapshot.file.path(), image_target));
        if (publication.original) BRIVANTA_TRY_VOID(publish_pin_asset(publication.original->file.path(), original_target));
        return {};
    };
    BRIVANTA_TRY(auto report, commit_pin_workspace(root, workspace, options));
    return PublishedSnapshot{.image_file = std::move(image_name), .original_file = std::move(original_name),
                             .report = std::move(report)};
}

// Takes away what an earlier kind of content left, such as the text document of a pin that now
// gets a plain picture. Each publisher calls it inside its apply step and then sets its own
// fields; called after them, it would wipe them. The image name and window sizing stay.
void clear_documents(PinRecord& record) {
    record.text_document.reset();
    record.presentation_style.reset();
    record.original_file.reset();
    record.raster_document.reset();
    record.processing_history.reset();
}

// The checks a screenshot pin's input passes before any file is written.
core::Result<void> check_screenshot_input(const SnapshotUpdate& update, const ScreenshotPinInput& input) {
    if (input.style) BRIVANTA_TRY_VOID(check_presentation_style_normalised(*input.style));
    BRIVANTA_TRY_VOID(validate_raster_pin_document(input.document));
    // The null test has to come before the size is read from the original below.
    if (!input.original) return std::unexpected(workspace_fault("截图贴图原图与处理参数、文档尺寸不匹配"));
    const PixelSize original{input.original->width, input.original->height};
    // The document's content must be as large as the original is after the state's turns, so the
    // comparison uses the adjusted size and not the original's own.
    if (!is_pin_image_size(original) || !input.original->has_consistent_size() ||
        raster_pin_content_size(input.document) != adjusted_size(original, update.state.turns))
        return std::unexpected(workspace_fault("截图贴图原图与处理参数、文档尺寸不匹配"));
    if (input.processing_history) {
        BRIVANTA_TRY_VOID(validate_host_processing_history(
            *input.processing_history,
            {adjustments_of(update.state), original, {input.document.width, input.document.height}}));
    }
    // A capture source is stored with neutral adjustments and without a processing history. This
    // also means that at most one of the two branches in check_written_screenshot applies to a
    // given input.
    if (input.document.capture_source && (!adjustments_neutral(update.state) || input.processing_history))
        return std::unexpected(workspace_fault("截图完整来源不能发布旧处理参数或截断两栈"));
    return {};
}

// The visible frame of a capture source covers the document's fixed content.
core::Result<void> check_written_shown_frame(const WireRasterDocument& document, const StagedAsset& snapshot) {
    if (!document.capture_source) return {};
    // Reads the size back from the written PNG rather than from the image in memory, so the file
    // itself is what gets compared.
    BRIVANTA_TRY(const PixelSize shown, read_png_size(snapshot.file.path()));
    if (shown != raster_pin_content_size(document))
        return std::unexpected(workspace_fault("截图可见兼容帧与固定内容范围不匹配"));
    return {};
}

// The checks that need the written files.
core::Result<void> check_written_screenshot(const ScreenshotPinInput& input, const StagedAsset& snapshot,
                                            const StagedAsset& original) {
    const auto& document = input.document;
    if (document.capture_source) {
        // The archive is opened again as an ordinary image, and that frame is passed on to reading
        // the archive, so a file that cannot be read back fails here, before the commit.
        BRIVANTA_TRY(const auto frame, image::load_image_file(original.file.path()));
        BRIVANTA_TRY_VOID(read_capture_source_archive(original.file.path(), *document.capture_source, frame));
        BRIVANTA_TRY_VOID(check_written_shown_frame(document, snapshot));
    }
    if (input.processing_history) {
        // Here the original is a plain PNG, because an input with a capture source cannot have a
        // history. Both files are compared with the sizes the history was validated against.
        BRIVANTA_TRY(const PixelSize original_size, read_png_size(original.file.path()));
        BRIVANTA_TRY(const PixelSize processed_size, read_png_size(snapshot.file.path()));
        if (original_size != PixelSize{input.original->width, input.original->height} ||
            processed_size != PixelSize{document.width, document.height})
            return std::unexpected(workspace_fault("处理历史的原图或处理后 PNG 与真实快照尺寸不匹配"));
    }
    return {};
}

}  // namespace

// Takes no lock and touches no record, so the slow encoding can be done before the caller locks.
// The result goes to attach_staged_snapshot; if it is dropped instead, the temporary file is
// removed.
core::Result<StagedAsset> stage_pin_snapshot(const std::filesystem::path& root, const image::BgraImage& snapshot) {
    BRIVANTA_TRY_VOID(check_snapshot_size(snapshot));
    return write_temp_png(root, snapshot);
}

core::Result<void> attach_staged_snapshot(const std::filesystem::path& root, PinWorkspace& workspace,
                                          std::string_view id, const StagedAsset& staged, CommitOptions& options) {
    BRIVANTA_TRY(const std::string stem, pin_asset_stem(root, workspace, id));
    BRIVANTA_TRY(std::string name, next_pin_asset_version(root, stem, false));
    BRIVANTA_TRY(auto target, workspace_asset_path(root, name));
    options.trim.pending.push_back({.name = name, .bytes = staged.bytes});
    // Holds `staged` by reference, so it must outlive the commit that runs this hook. The
    // assignment replaces a hook that the options already had.
    options.before_save = [&staged, target = std::move(target)] { return publish_pin_asset(staged.file.path(), target); };
    // The workspace must hold a record with this id. The record names the new file from here on in
    // memory, while the file gets that name when the hook runs.
    find_pin_record(workspace, id)->image_file = std::move(name);
    return {};
}

core::Result<PublishedSnapshot> publish_pin_bitmap_snapshot(const std::filesystem::path& root, std::string_view id,
                                                           const image::BgraImage& snapshot,
                                                           const SnapshotUpdate& update) {
    BRIVANTA_TRY_VOID(check_pin_id(id));
    BRIVANTA_TRY_VOID(check_pin_window_state(update.state, update.placement));
    BRIVANTA_TRY_VOID(check_snapshot_size(snapshot));
    BRIVANTA_TRY(auto temp, write_temp_png(root, snapshot));
    return commit_publication(root, {.id = id,
                                     .update = update,
                                     .snapshot = temp,
                                     .apply = [](PinRecord& record, const std::string& image, const auto&) {
                                         // Dropping the documents turns the pin into a plain
                                         // picture, whatever it was before; its stored window
                                         // sizing is kept.
                                         record.image_file = image;
                                         clear_documents(record);
                                     }});
}

core::Result<PublishedSnapshot> publish_pin_snapshot(const std::filesystem::path& root, std::string_view id,
                                                    const image::BgraImage& snapshot, const SnapshotUpdate& update,
                                                    WindowSizing sizing,
                                                    const std::optional<WireTextDocument>& text_document) {
    BRIVANTA_TRY_VOID(check_window_values(id, update, sizing));
    BRIVANTA_TRY_VOID(check_snapshot_size(snapshot));
    if (text_document) {
        BRIVANTA_TRY_VOID(check_stored_text_pin_document(*text_document));
        // A text document describes the snapshot pixel for pixel: one of 400 by 200 with a
        // snapshot of 400 by 300 is refused, and so is one combined with image adjustments.
        if (text_document->width != snapshot.width || text_document->height != snapshot.height ||
            !adjustments_neutral(update.state))
            return std::unexpected(workspace_fault("纯文字来源与贴图快照尺寸或图像处理状态不匹配"));
    }
    BRIVANTA_TRY(auto temp, write_temp_png(root, snapshot));
    return commit_publication(root, {.id = id,
                                     .update = update,
                                     .snapshot = temp,
                                     .apply = [&](PinRecord& record, const std::string& image, const auto&) {
                                         record.image_file = image;
                                         clear_documents(record);
                                         // Set after the clearing, and without a text document the
                                         // field stays empty, so an older text source does not
                                         // survive the save.
                                         record.text_document = text_document;
                                         record.window_sizing = sizing;
                                     }});
}

core::Result<PublishedSnapshot> publish_screenshot_pin_snapshot(const std::filesystem::path& root, std::string_view id,
                                                               const image::BgraImage& snapshot,
                                                               const SnapshotUpdate& update, WindowSizing sizing,
                                                               const ScreenshotPinInput& input) {
    BRIVANTA_TRY_VOID(check_window_values(id, update, sizing));
    BRIVANTA_TRY_VOID(check_screenshot_input(update, input));
    BRIVANTA_TRY_VOID(check_snapshot_size(snapshot));
    // Shared by both commits below. The original's name comes from the commit, which passes either
    // the kept name or a new one, so this step need not know which way was taken.
    const auto apply = [&](PinRecord& record, const std::string& image, const std::optional<std::string>& original_name) {
        record.image_file = image;
        clear_documents(record);
        record.original_file = original_name;
        record.presentation_style = input.style;
        record.raster_document = input.document;
        record.processing_history = input.processing_history;
        record.window_sizing = sizing;
    };
    BRIVANTA_TRY(auto temp, write_temp_png(root, snapshot));
    // An original published before from the same content stays where it is: a capture-source
    // archive is large, and rewriting it on every save of a drawing would cost far more than the
    // change. The written processed PNG is checked against the document either way.
    if (input.published_original && !input.processing_history) {
        BRIVANTA_TRY_VOID(check_written_shown_frame(input.document, temp));
        bool gone = false;
        auto kept = commit_publication(root, {.id = id,
                                              .update = update,
                                              .snapshot = temp,
                                              .kept_original = &*input.published_original,
                                              .kept_original_gone = &gone,
                                              .screenshot = true,
                                              .apply = apply});
        // Success and every failure other than a missing original end here. When the original is
        // gone, the first commit stopped before publishing, so the same snapshot file can be used
        // again below.
        if (kept || !gone) return kept;
    }
    BRIVANTA_TRY(auto original, write_original_temp(root, input));
    // Done before the lock is taken, since reading the archive back can take time and needs
    // nothing from the workspace.
    BRIVANTA_TRY_VOID(check_written_screenshot(input, temp, original));
    return commit_publication(root, {.id = id,
                                     .update = update,
                                     .snapshot = temp,
                                     .original = &original,
                                     .screenshot = true,
                                     .apply = apply});
}

// Saves the window values, sizing and status when the stored picture can stay. False means nothing
// was written and a full snapshot has to be published instead. Unlike write_pin_window_state it
// can also close or reopen the pin, and it commits the whole workspace.
core::Result<bool> store_pin_update_keeping_snapshot(const std::filesystem::path& root, std::string_view id,
                                                     const SnapshotUpdate& update, SizingChoice sizing) {
    BRIVANTA_TRY_VOID(check_pin_id(id));
    BRIVANTA_TRY_VOID(check_pin_window_state(update.state, update.placement));
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
    PinRecord* record = find_pin_record(workspace, id);
    if (!record) return std::unexpected(core::Error::not_found({"贴图记录不存在", "The pin record doesn't exist"}));
    const auto in_place = [&](const std::optional<std::string>& name) {
        return name && check_pin_asset_file(root, *name).has_value();
    };
    // The image must be in place, and the original too if the record names one. Changed
    // adjustments also give false, because the stored picture was saved with the old ones.
    if (!in_place(record->image_file) || (record->original_file && !in_place(record->original_file)) ||
        adjustments_of(record->state) != adjustments_of(update.state))
        return false;
    // Changes the loaded copy alone, so if the size check below fails the stored record keeps its
    // old sizing.
    if (sizing != SizingChoice::keep) record->window_sizing = static_cast<WindowSizing>(sizing);
    BRIVANTA_TRY_VOID(check_exact_capture_size(record->window_sizing, update.placement));
    BRIVANTA_TRY_VOID(apply_window_update(workspace, *record, update));
    BRIVANTA_TRY_VOID(commit_pin_workspace(root, workspace, own_commit(id)));
    return true;
}

// Reads the dimensions from the first 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk
// type, 4 of width and 4 of height. Nothing is decoded, so damage further on in the file goes
// unnoticed. O_NOFOLLOW makes the open fail when the path ends in a symbolic link.
core::Result<PixelSize> read_png_size(const std::filesystem::path& path) {
    const core::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file) return std::unexpected(core::Error::from_errno(errno, {"打开贴图 PNG", "opening the pin PNG"}));
    // The signature, then the IHDR chunk's length and type, then its width and height.
    std::array<std::uint8_t, 24> header{};
    std::size_t read = 0;
    // A read may return fewer bytes than asked for or be interrupted by a signal, so it goes on
    // from where it stopped. The end of the file leaves the loop early, and the length test below
    // then refuses the short file.
    while (read < header.size()) {
        const ssize_t got = ::pread(file.get(), header.data() + read, header.size() - read, static_cast<off_t>(read));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(core::Error::from_errno(errno, {"读取贴图 PNG", "reading the pin PNG"}));
        if (got == 0) break;
        read += static_cast<std::size_t>(got);
    }
    constexpr std::array<std::uint8_t, 16> kStart{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (read < header.size() || !std::equal(kStart.begin(), kStart.end(), header.begin()))
        return std::unexpected(workspace_fault("贴图 PNG 文件头无效"));
    // PNG stores numbers with the highest byte first: the bytes 00 00 07 80 give 7 * 256 + 128 =
    // 1920. Widening each byte to 32 bits before the shift keeps the top one from overflowing a
    // signed int.
    const auto big_endian = [&](std::size_t at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 | std::uint32_t{header[at + 2]} << 8 |
               header[at + 3];
    };
    return PixelSize{big_endian(16), big_endian(20)};
}

}  // namespace brivanta::pin
