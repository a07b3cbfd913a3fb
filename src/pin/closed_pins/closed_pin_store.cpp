/*
 * Saves closed pins as small groups of files sharing one stem and hands the newest restorable one
 * back. Saving validates the pin, writes image, metadata and state under that stem, and makes the
 * record visible by a final rename; then old records are trimmed. Taking trims first, walks the
 * records from newest to oldest, locks each state file and checks its contents against each other
 * before returning a pin with its lock inside a lease. The caller passes that lease to the
 * consuming call once the pin is open; until then the files stay. Listing sees only state files,
 * so an unfinished group is never offered.
 */
#include "pin/closed_pins/closed_pin_store.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/json/utf8.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_lease.hpp"

namespace brivanta::pin {
namespace {

// Replaces the whole state text of a restored record. It has no version line, so it could not be
// parsed as a state either.
constexpr std::string_view kConsumedMarker = "consumed=1\n";

// Separates records that one process creates within the same microsecond; the process id in the
// stem separates processes.
std::atomic<std::uint64_t> record_counter{0};

std::filesystem::path with_extension(const std::filesystem::path& ini, std::string_view extension) {
    auto path = ini;
    path.replace_extension(extension);
    return path;
}

// Twenty digits hold any std::uint64_t, so sorting names as text sorts them by time. For
// 1,700,000,000 seconds the microsecond count has 16 digits and gets four leading zeros.
core::Result<std::string> new_record_stem() {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0)
        return std::unexpected(workspace_fault("系统时钟早于 1970 年"));
    const auto micros = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
    return fmt::format("pin-{:020}-{}-{}", micros, ::getpid(), record_counter.fetch_add(1));
}

// The sum is taken in 64 bits so that it cannot wrap before the comparison: origin 2147483000 with
// side 1000 gives 2147484000, above the 32-bit maximum, and is refused. Negative origins pass.
core::Result<void> check_client_rect(const ClientRect& client) {
    const auto fits = [](std::int32_t origin, std::uint32_t side) {
        return side >= 1 && side <= 16384 &&
               static_cast<std::int64_t>(origin) + side <= std::numeric_limits<std::int32_t>::max();
    };
    if (!fits(client.x, client.width) || !fits(client.y, client.height))
        return std::unexpected(workspace_fault("贴图恢复客户区矩形为空、越界或溢出"));
    return {};
}

WirePresentationWindow window_for(const ClientRect& client, bool exact_capture) {
    return {.x = client.x,
            .y = client.y,
            .width = client.width,
            .height = client.height,
            .sizing = std::string(kWindowSizingNames[exact_capture ? 1 : 0])};
}

// Applies to a window read from metadata the same limits that saving applied to the client
// rectangle, plus the two sizing names window_for can write.
core::Result<void> check_presentation_window(const WirePresentationWindow& window) {
    if (window.sizing != kWindowSizingNames[0] && window.sizing != kWindowSizingNames[1])
        return std::unexpected(workspace_fault("贴图恢复窗口模式无效"));
    return check_client_rect({window.x, window.y, window.width, window.height});
}

// The turned image size must be the document's.
bool document_fits_image(std::uint32_t doc_width, std::uint32_t doc_height, const image::BgraImage& image,
                         std::uint8_t turns) {
    // An odd number of quarter turns swaps the sides: an 800 by 600 image with turns 1 needs a 600
    // by 800 document, with turns 2 an 800 by 600 one.
    const bool odd = turns % 2 == 1;
    return doc_width == (odd ? image.height : image.width) && doc_height == (odd ? image.width : image.height);
}

// Clears up after a failed save, whichever step it reached. Results are ignored because some of
// the files may not have been created yet.
void remove_record_files(const std::filesystem::path& ini) {
    for (const auto* extension : {".ini", ".png", ".json", ".tmp"}) ::unlink(with_extension(ini, extension).c_str());
}

// O_EXCL makes an existing name an error, so no other file is ever overwritten, and mode 0600
// keeps the contents to the owner.
core::Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    core::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return std::unexpected(core::Error::from_errno(errno, {"写入关闭贴图记录", "writing the closed pin record"}));
    std::size_t written = 0;
    // write may accept only part of the data, so the loop goes on from what was taken. An
    // interrupted call is repeated; a step of zero counts as failure, since repeating it might
    // never end.
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) return std::unexpected(core::Error::from_errno(errno, {"写入关闭贴图记录", "writing the closed pin record"}));
        written += static_cast<std::size_t>(step);
    }
    // The data must reach the disk before the caller renames the state file into place; otherwise
    // a crash could leave a committed record with missing contents.
    if (::fsync(fd.get()) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"同步关闭贴图记录", "flushing the closed pin record"}));
    return {};
}

struct RecordFiles {
    std::string state_text;
    std::string metadata_key;  // "presentation", "textDocument", or empty for none
    std::string metadata;
};

// The order is the commit protocol: image, metadata and a temporary state file come first, and the
// rename to ".ini" comes last. Listing ignores every name but ".ini", so a crash at an earlier
// step leaves no visible record.
core::Result<void> write_record_steps(const std::filesystem::path& ini, const image::BgraImage& image,
                                      const RecordFiles& files) {
    const auto png = with_extension(ini, ".png");
    BRIVANTA_TRY_VOID(image::save_png_file(image.width, image.height, image.pixels, png));
    std::string state = files.state_text;
    if (!files.metadata_key.empty()) {
        BRIVANTA_TRY_VOID(write_new_file(with_extension(ini, ".json"), files.metadata));
        // This extra state line tells the restore which kind of metadata lies beside the image,
        // and its value is that format's version.
        state += files.metadata_key + "=1\n";
    }
    BRIVANTA_TRY_VOID(write_new_file(with_extension(ini, ".tmp"), state));
    std::error_code measured;
    const std::uint64_t png_bytes = std::filesystem::file_size(png, measured);
    if (measured) return std::unexpected(core::Error::from_errno(measured.value(), {"读取贴图原图大小", "measuring the pin image"}));
    // Adds up the same three sizes as trimming does. A record above the limit by itself would be
    // deleted by the next trim even as the newest one, so it is refused before the commit.
    if (png_bytes + files.metadata.size() + state.size() > kMaxClosedPinStoreBytes)
        return std::unexpected(workspace_fault("单张贴图原图与文档超过关闭恢复容量限制"));
    return core::move_file(with_extension(ini, ".tmp"), ini, core::ReplaceExisting::Forbid,
                           {"提交关闭贴图记录", "committing the closed pin record"});
}

core::Result<void> write_closed_pin_record(const std::filesystem::path& folder, const image::BgraImage& image,
                                           const RecordFiles& files) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) return std::unexpected(core::Error::from_errno(made.value(), {"创建关闭贴图目录", "creating the closed pin folder"}));
    BRIVANTA_TRY(const std::string stem, new_record_stem());
    const auto ini = folder / (stem + ".ini");
    // Up to here a failure removes everything written under the new stem. The stem is new, so no
    // other record is touched.
    if (auto written = write_record_steps(ini, image, files); !written) {
        remove_record_files(ini);
        return written;
    }
    // The record is already committed, so trouble with older records is only reported and does not
    // turn the save into a failure.
    if (auto trimmed = trim_closed_pin_records(folder); !trimmed)
        std::fprintf(stderr, "贴图恢复记录已保存，旧记录清理失败：%s\n", trimmed.error().message().zh.c_str());
    return {};
}

// The state text round trip must keep every value: a state the lenient read would change is
// refused on saving.
core::Result<ClosedPinState> round_trip_state(const WireState& state, const ClientRect& client) {
    // An opacity of 10, for instance, comes back as 26; the callers compare the result with the
    // original state and refuse the pin when they differ.
    const ClosedPinState closed{.state = state, .x = client.x, .y = client.y};
    return parse_closed_pin_state(format_closed_pin_state(closed));
}

// Newest first: the stems start with the zero-padded time.
core::Result<std::vector<std::filesystem::path>> list_closed_pin_records(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> records;
    std::error_code error;
    // A folder that does not exist yet, or a symbolic link in its place, gives an empty list and
    // not an error.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return records;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code status_error;
        if (it->symlink_status(status_error).type() != std::filesystem::file_type::regular) continue;
        if (name.starts_with("pin-") && name.ends_with(".ini")) records.push_back(it->path());
    }
    if (error) return std::unexpected(core::Error::from_errno(error.value(), {"读取关闭贴图目录", "reading the closed pin folder"}));
    // All paths share the same folder, so comparing whole paths in descending order compares the
    // stems.
    std::ranges::sort(records, std::greater<>());
    return records;
}

// Deletes a record whose state file no other process holds: the state file first (while locked
// here), then its image and metadata. False when the record is held.
bool delete_record_if_free(const std::filesystem::path& ini) {
    // The lock object lives until the function returns, so the lock covers all three deletions. If
    // the state file has already gone, the leftover image and metadata are still removed.
    const auto lock = lock_existing_file(ini);
    if (lock.state == ExistingFileLock::State::held) return false;
    ::unlink(ini.c_str());
    ::unlink(with_extension(ini, ".png").c_str());
    ::unlink(with_extension(ini, ".json").c_str());
    return true;
}

core::Result<std::uint64_t> file_bytes_or_zero(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return static_cast<std::uint64_t>(status.st_size);
    // Metadata is optional, so a missing file adds nothing to the total, while any other failure
    // is passed on and stops the trim.
    if (errno == ENOENT) return 0;
    return std::unexpected(core::Error::from_errno(errno, {"读取关闭贴图记录大小", "measuring a closed pin record"}));
}

// The two failures that concern the file itself, too large or not a regular file, get messages of
// their own; other read errors pass through unchanged.
core::Result<std::string> read_closed_pin_metadata(const std::filesystem::path& ini) {
    const auto path = with_extension(ini, ".json");
    auto bytes = core::read_file_bounded(path, {.budget_bytes = kMaxClosedPinMetadataBytes,
                                                .what = {"读取贴图恢复元数据", "reading the pin restore metadata"}});
    if (!bytes) {
        if (bytes.error().kind() == core::ErrorKind::budget)
            return std::unexpected(workspace_fault("贴图恢复元数据读取超过容量限制"));
        if (bytes.error().kind() == core::ErrorKind::bad_input)
            return std::unexpected(workspace_fault("贴图恢复元数据必须是有界普通文件"));
        return std::unexpected(std::move(bytes).error());
    }
    return std::string(bytes->begin(), bytes->end());
}

template <class T>
core::Result<T> read_metadata_record(const std::filesystem::path& ini) {
    BRIVANTA_TRY(const std::string text, read_closed_pin_metadata(ini));
    auto record = core::json::read_text<T>(text, core::json::InputKind::bytes);
    if (!record) return std::unexpected(workspace_fault(record.error().text()));
    return std::move(*record);
}

// Called when the state text has a textDocument line. The pin is filled in only after every check
// has passed.
core::Result<void> restore_text_record(const std::filesystem::path& ini, std::string_view text, RestoredClosedPin& pin) {
    if (closed_pin_state_value(text, "presentation"))
        return std::unexpected(workspace_fault("贴图恢复记录不能混合文字和图片文档"));
    if (closed_pin_state_value(text, "textDocument") != "1")
        return std::unexpected(workspace_fault("不支持的文字贴图恢复版本"));
    BRIVANTA_TRY(auto metadata, read_metadata_record<TextMetadata>(ini));
    if (metadata.version != 1) return std::unexpected(workspace_fault("不支持的文字贴图文档版本"));
    // Text pins are stored without image adjustments, so any value but the defaults is refused and
    // the document size can be compared with the image directly, with no turn to allow for.
    if (adjustments_of(pin.state.state) != WireAdjustments{} || metadata.document.width != pin.image.width ||
        metadata.document.height != pin.image.height)
        return std::unexpected(workspace_fault("文字贴图恢复来源尺寸或图像参数不匹配"));
    BRIVANTA_TRY_VOID(check_presentation_window(metadata.window));
    // The origin is stored both in the state text and in the metadata. Saving writes both from one
    // client rectangle, so a difference means the two files do not belong together.
    if (metadata.window.x != pin.state.x || metadata.window.y != pin.state.y)
        return std::unexpected(workspace_fault("文字贴图恢复客户区原点与状态不一致"));
    pin.text_document = std::move(metadata.document);
    pin.window = std::move(metadata.window);
    return {};
}

core::Result<void> restore_raster_record(const std::filesystem::path& ini, std::string_view text,
                                         RestoredClosedPin& pin) {
    const auto kind = closed_pin_state_value(text, "presentation");
    if (!kind) return {};  // an older record: state and image only
    if (*kind != "1") return std::unexpected(workspace_fault("不支持的贴图恢复外观版本"));
    BRIVANTA_TRY(auto metadata, read_metadata_record<PresentationMetadata>(ini));
    if (metadata.version != 1) return std::unexpected(workspace_fault("不支持的贴图恢复文档版本"));
    if (!document_fits_image(metadata.document.width, metadata.document.height, pin.image, pin.state.state.turns))
        return std::unexpected(workspace_fault("贴图恢复原图与处理参数、文档尺寸不匹配"));
    // Only a record with a processing history must have exact adjustment lines; for others the
    // values corrected by the lenient read are good enough.
    if (metadata.processing_history)
        BRIVANTA_TRY_VOID(check_original_adjustment_lines(text, adjustments_of(pin.state.state)));
    if (metadata.window) {
        BRIVANTA_TRY_VOID(check_presentation_window(*metadata.window));
        if (metadata.window->x != pin.state.x || metadata.window->y != pin.state.y)
            return std::unexpected(workspace_fault("贴图恢复客户区原点与状态记录不一致"));
    }
    // FIXME: a full capture source is not stored with closed pins yet (saving refuses such
    // documents), so a record carrying one cannot have been written by this store.
    if (metadata.document.capture_source)
        return std::unexpected(workspace_fault("截图完整来源不能混入旧图像处理参数"));
    pin.raster_document = std::move(metadata.document);
    pin.style = std::move(metadata.style);
    pin.window = std::move(metadata.window);
    pin.processing_history = std::move(metadata.processing_history);
    return {};
}

// Reads and checks one locked record; its failure means the record is damaged.
core::Result<RestoredClosedPin> restore_record(const std::filesystem::path& ini, core::UniqueFd fd) {
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"读取关闭贴图状态", "reading the closed pin state"}));
    // Reading goes through the locked descriptor and not the path, so the text is that of the very
    // file the lock was taken on.
    core::RegularFile file{std::move(fd), status};
    BRIVANTA_TRY(const auto bytes, core::read_to_end(file, {.budget_bytes = kMaxClosedPinStateBytes,
                                                            .what = {"读取关闭贴图状态", "reading the closed pin state"}}));
    const std::string text(bytes.begin(), bytes.end());
    if (!core::json::is_valid_utf8(text)) return std::unexpected(workspace_fault("贴图记录不是 UTF-8 文本"));
    BRIVANTA_TRY(auto state, parse_closed_pin_state(text));
    BRIVANTA_TRY(auto image, image::load_image_file(with_extension(ini, ".png")));
    // The descriptor moves into the lease only after the state has been read. If a later check
    // fails, the pin is dropped and the lock with it.
    RestoredClosedPin pin{.lease = {std::move(file.fd), ini}, .state = state, .image = std::move(image)};
    if (closed_pin_state_value(text, "textDocument")) {
        BRIVANTA_TRY_VOID(restore_text_record(ini, text, pin));
    } else {
        BRIVANTA_TRY_VOID(restore_raster_record(ini, text, pin));
    }
    return pin;
}

// The buffer is one byte larger than the 11-byte marker, so a longer file yields 12 bytes and does
// not match. pread leaves the file offset alone, so an ordinary record can afterwards be read from
// its start through the same descriptor.
bool is_consumed_marker(int fd) {
    char buffer[kConsumedMarker.size() + 1] = {};
    const ssize_t read = ::pread(fd, buffer, sizeof buffer, 0);
    return read == static_cast<ssize_t>(kConsumedMarker.size()) &&
           std::string_view(buffer, kConsumedMarker.size()) == kConsumedMarker;
}

}  // namespace

std::filesystem::path closed_pin_folder(const std::filesystem::path& data_directory) {
    return data_directory / "closed-pins";
}

core::Result<void> save_closed_raster_pin(const std::filesystem::path& folder, ClosedPinSaving saving,
                                          const ClosedRasterPin& pin) {
    if (saving == ClosedPinSaving::off) return {};
    BRIVANTA_TRY_VOID(check_client_rect(pin.client));
    BRIVANTA_TRY(const auto parsed, round_trip_state(pin.state, pin.client));
    // Also catches an opacity, zoom, turn count or brightness outside the range the reader allows,
    // since the corrected value then differs from the one given.
    if (parsed.state != pin.state) return std::unexpected(workspace_fault("贴图恢复图像处理或窗口状态无效"));
    if (!document_fits_image(pin.document.width, pin.document.height, pin.image, pin.state.turns))
        return std::unexpected(workspace_fault("贴图恢复原图与处理参数、文档尺寸不匹配"));
    if (pin.document.capture_source)
        return std::unexpected(workspace_fault("截图关闭恢复缺少完整且匹配的采样上下文"));
    const PresentationMetadata metadata{.version = 1,
                                        .style = pin.style,
                                        .document = pin.document,
                                        .window = window_for(pin.client, pin.exact_capture),
                                        .processing_history = pin.processing_history};
    std::string json = core::json::write_text(metadata);
    // The reader uses the same bound, so metadata accepted here is not refused for its size on
    // restore.
    if (json.size() > kMaxClosedPinMetadataBytes)
        return std::unexpected(workspace_fault("贴图恢复外观和文档元数据超过容量限制"));
    return write_closed_pin_record(
        folder, pin.image, {format_closed_pin_state({pin.state, pin.client.x, pin.client.y}), "presentation", std::move(json)});
}

core::Result<void> save_closed_text_pin(const std::filesystem::path& folder, ClosedPinSaving saving,
                                        const ClosedTextPin& pin) {
    if (saving == ClosedPinSaving::off) return {};
    // These are the conditions restore_text_record checks again, so a pin that breaks them is
    // refused before anything is written.
    if (adjustments_of(pin.state) != WireAdjustments{} || pin.image.width != pin.document.width ||
        pin.image.height != pin.document.height)
        return std::unexpected(workspace_fault("纯文字恢复来源尺寸或图像参数不匹配"));
    BRIVANTA_TRY_VOID(check_client_rect(pin.client));
    BRIVANTA_TRY(const auto parsed, round_trip_state(pin.state, pin.client));
    if (parsed.state != pin.state) return std::unexpected(workspace_fault("文字贴图恢复窗口状态无效"));
    const TextMetadata metadata{.version = 1, .document = pin.document, .window = window_for(pin.client, pin.exact_capture)};
    std::string json = core::json::write_text(metadata);
    if (json.size() > kMaxClosedPinMetadataBytes)
        return std::unexpected(workspace_fault("纯文字贴图文档元数据超过容量限制"));
    return write_closed_pin_record(
        folder, pin.image, {format_closed_pin_state({pin.state, pin.client.x, pin.client.y}), "textDocument", std::move(json)});
}

// Runs from newest to oldest with a total that never shrinks, not even for deleted records. With
// sizes of 60, 50 and 30 MiB the total reaches 140 at the third, which goes, and every older
// record goes too. Deletion happens along the way, so an error at a later record does not bring
// back those already removed.
core::Result<void> trim_closed_pin_records(const std::filesystem::path& folder, std::chrono::system_clock::time_point now) {
    BRIVANTA_TRY(const auto records, list_closed_pin_records(folder));
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& ini = records[i];
        struct stat png {};
        if (::stat(with_extension(ini, ".png").c_str(), &png) != 0) {
            // Only an image that is really gone ends the record; any other failure to look at it
            // (a permission, a passing I/O fault) keeps everything for the next time.
            if (errno == ENOENT) delete_record_if_free(ini);
            continue;
        }
        BRIVANTA_TRY(const std::uint64_t json, file_bytes_or_zero(with_extension(ini, ".json")));
        struct stat state {};
        if (::stat(ini.c_str(), &state) != 0)
            return std::unexpected(core::Error::from_errno(errno, {"读取关闭贴图状态", "reading the closed pin state"}));
        const auto png_bytes = static_cast<std::uint64_t>(png.st_size);
        const auto state_bytes = static_cast<std::uint64_t>(state.st_size);
        // A wrapped total would look small and keep records that should go, so overflow ends the
        // trim with an error.
        if (__builtin_add_overflow(total, png_bytes, &total) || __builtin_add_overflow(total, json, &total) ||
            __builtin_add_overflow(total, state_bytes, &total))
            return std::unexpected(workspace_fault("贴图恢复容量统计溢出"));
        const auto written = std::chrono::system_clock::time_point(
            std::chrono::seconds(png.st_mtim.tv_sec) + std::chrono::nanoseconds(png.st_mtim.tv_nsec));
        // The image's modification time dates the record. A time in the future, as after the clock
        // was set back, counts as age zero.
        const auto age = written > now ? std::chrono::system_clock::duration::zero() : now - written;
        // The index starts at 0, so the 21st record is the first to go by count. A record held
        // elsewhere stays, but its size has been added to the total.
        if (i >= kMaxClosedPinRecords || total > kMaxClosedPinStoreBytes || age > kMaxClosedPinAge)
            delete_record_if_free(ini);
    }
    return {};
}

// Trimming comes first so that an expired record is not offered, and the folder is listed again
// afterwards because trimming may have deleted some.
core::Result<RestoredClosedPin> take_newest_closed_pin(const std::filesystem::path& folder) {
    BRIVANTA_TRY_VOID(trim_closed_pin_records(folder));
    BRIVANTA_TRY(const auto records, list_closed_pin_records(folder));
    std::size_t damaged = 0;
    for (const auto& ini : records) {
        auto lock = lock_existing_file(ini);
        if (lock.state != ExistingFileLock::State::locked) continue;  // held elsewhere, or gone
        // Left behind when consuming was cut short after the marker was written. The pin was
        // already restored, so it is passed over without counting as damaged.
        if (is_consumed_marker(lock.fd.get())) continue;
        // Ownership of the descriptor passes to the restore: on success it ends up in the returned
        // lease, on failure it is closed and the record is free again.
        auto restored = restore_record(ini, std::move(lock.fd));
        if (!restored) {
            ++damaged;
            continue;
        }
        restored->damaged_records_skipped = damaged;
        return std::move(*restored);
    }
    return std::unexpected(core::Error::not_found({"没有可恢复的已关闭贴图", "No closed pin can be restored"}));
}

// Taken by value, so the lock is kept until the files have been dealt with and is released on
// every return.
core::Result<void> consume_restore_lease(RestoreLease lease) {
    const auto& ini = lease.state_path();
    BRIVANTA_TRY_VOID(core::write_file_atomically(
        std::span(reinterpret_cast<const std::uint8_t*>(kConsumedMarker.data()), kConsumedMarker.size()), ini,
        {.replace = core::ReplaceExisting::Allow, .access = core::FileAccess::OwnerOnly}));
    // The marker is a new file that the lease's lock does not cover, so another process may have
    // deleted it by now; a missing file therefore counts as done. The state file goes before the
    // image and metadata, whose deletion is not checked.
    if (::unlink(ini.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(core::Error::from_errno(errno, {"删除关闭贴图记录", "deleting the closed pin record"}));
    ::unlink(with_extension(ini, ".png").c_str());
    ::unlink(with_extension(ini, ".json").c_str());
    return {};
}

// Stops at the first record held elsewhere and reports busy. Newer records deleted before it stay
// deleted, and older ones are left for another call.
core::Result<void> clear_closed_pin_records(const std::filesystem::path& folder) {
    BRIVANTA_TRY(const auto records, list_closed_pin_records(folder));
    for (const auto& ini : records) {
        if (!delete_record_if_free(ini))
            return std::unexpected(core::Error::busy({"关闭贴图记录正在恢复中", "A closed pin is being restored"}));
    }
    return {};
}

}  // namespace brivanta::pin
