/*
 * Renames one file or moves it to the trash on a worker thread, after confirming that its path
 * still leads to the file that was loaded. FileMutationTask starts the worker,
 * perform_file_mutation picks the operation and turns errors into an outcome, and a mutex-guarded
 * slot carries the result back to take or wait. The request's cancel token is read between steps
 * up to the change itself; once a rename has succeeded, later trouble becomes a note instead of a
 * failure.
 */
#include "viewer/file_mutation.hpp"

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "core/file_io/unique_fd.hpp"
#include "core/named_thread.hpp"
#include "image/decode/image_collection.hpp"
#include "platform/file_manager.hpp"

namespace brivanta::viewer {

namespace {

const core::BilingualText kChanged{"源文件已被替换或修改，请重新打开后再操作", "The source changed; reopen it before this operation"};

core::Error changed_error() { return core::Error::bad_input(kChanged); }

// The path must still lead to the file that was loaded.
core::Result<void> verify_source_identity(const std::filesystem::path& path, const core::FileIdentity& expected,
                                          const core::CancelToken& cancel) {
    // The path is checked first but cancellation is reported first, so a cancelled request ends as
    // cancelled even if its path was refused too. The identity read below keeps the same order.
    auto local = image::check_local_file_path(path);
    BRIVANTA_TRY_VOID(cancel.check());
    BRIVANTA_TRY_VOID(local);
    auto identity = core::read_path_identity(path);
    BRIVANTA_TRY_VOID(cancel.check());
    if (!identity) return identity.error();
    // An empty identity without an error means nothing was found at the path; that counts as a
    // change, just as a different file does.
    if (!*identity || **identity != expected) return changed_error();
    return {};
}

core::Result<std::filesystem::path> normalize_source_path(const std::filesystem::path& path) {
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    if (failed) return core::Error::bad_input(core::BilingualText::untranslated(failed.message()));
    if (!absolute.has_filename()) return core::Error::bad_input({"文件路径无效", "Invalid file path"});
    for (const auto& part : absolute.relative_path())
        if (part == "." || part == "..") return core::Error::bad_input({"文件路径无效", "Invalid file path"});
    return absolute;
}

// Opens the parent folder once and resolves both the old and the new leaf name against that
// descriptor, so replacing the folder at its path meanwhile does not redirect the rename. The
// caller must have seen that new_name is set.
core::Result<Renamed> rename_source(const std::filesystem::path& source, const FileMutationRequest& request,
                                    std::optional<core::BilingualText>& notes, bool& unchanged) {
    const std::string& name = *request.new_name;
    BRIVANTA_TRY_VOID(check_leaf_name(name));
    const std::filesystem::path parent = source.parent_path();
    if (parent.empty()) return core::Error::bad_input({"缺少父目录", "Missing parent directory"});
    const std::filesystem::path destination = parent / name;
    auto folder_ok = image::check_local_folder_path(parent);
    BRIVANTA_TRY_VOID(request.cancel.check());
    BRIVANTA_TRY_VOID(folder_ok);

    // O_NOFOLLOW together with O_DIRECTORY refuses a folder path whose last component is a
    // symbolic link.
    const core::UniqueFd folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return core::Error::from_errno(errno, {"打开父目录", "opening the parent folder"});
    BRIVANTA_TRY_VOID(request.cancel.check());
    struct statx folder_info {};
    if (::statx(folder.get(), "", AT_EMPTY_PATH, STATX_TYPE, &folder_info) != 0)
        return core::Error::from_errno(errno, {"读取父目录属性", "reading the parent folder"});
    if (!S_ISDIR(folder_info.stx_mode))
        return core::Error::bad_input({"父目录不是已落地的普通目录", "The parent is not a local regular directory"});
    // Encoded as the file identity encodes its device.
    const std::uint64_t folder_device = (std::uint64_t{folder_info.stx_dev_major} << 32) | folder_info.stx_dev_minor;
    // The major number sits in the upper 32 bits: device 8:1 becomes 0x800000001.
    if (folder_device != request.expected.device)
        return core::Error::bad_input({"源与父目录卷身份不一致", "The source and parent volume identities differ"});

    auto file_ok = image::check_local_file_path(source);
    BRIVANTA_TRY_VOID(request.cancel.check());
    BRIVANTA_TRY_VOID(file_ok);
    const std::string leaf = source.filename().string();
    // With O_PATH and O_NOFOLLOW a symbolic link is opened as itself, not as its target. The
    // descriptor stays open across the rename so that the moved file can be identified afterwards.
    const core::UniqueFd file(::openat(folder.get(), leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return core::Error::from_errno(errno, {"打开源文件", "opening the source file"});
    BRIVANTA_TRY_VOID(request.cancel.check());
    BRIVANTA_TRY(const core::FileIdentity held, core::read_descriptor_identity(file.get()));
    if (held != request.expected) return changed_error();
    // The descriptor speaks only for the entry in the opened folder; this asks again whether the
    // full path leads to the expected file.
    BRIVANTA_TRY_VOID(verify_source_identity(source, request.expected, request.cancel));

    // Decided after the identity checks, so an unchanged name still reports a replaced source.
    // Going on would fail, because RENAME_NOREPLACE finds the name already taken.
    if (leaf == name) {
        unchanged = true;
        return Renamed{source, held};
    }
    BRIVANTA_TRY_VOID(request.cancel.check()); // the last point at which nothing has changed
    // RENAME_NOREPLACE makes an existing destination an error instead of overwriting it, with test
    // and rename done as one kernel step.
    if (::renameat2(folder.get(), leaf.c_str(), folder.get(), name.c_str(), RENAME_NOREPLACE) != 0)
        return core::Error::from_errno(errno, {"重命名文件", "renaming the file"});

    // The held descriptor still names the moved file; the destination must show the same one.
    auto moved = core::read_descriptor_identity(file.get());
    // The file has moved by now, so an error here would report a completed rename as failed. The
    // result is Renamed without an identity, plus a note.
    if (!moved) {
        notes = core::BilingualText{"重命名已完成，但无法读取新身份：" + moved.error().message().zh,
                                    "Renamed, but the new identity is unavailable: " + moved.error().message().en};
        return Renamed{destination, std::nullopt};
    }
    auto found = core::read_path_identity(destination);
    if (image::check_local_file_path(destination) && found && *found && **found == *moved)
        return Renamed{destination, *moved};
    notes = core::BilingualText{"重命名已完成，但目标路径身份未能再次确认", "Renamed, but the destination identity could not be confirmed"};
    return Renamed{destination, std::nullopt};
}

FileMutationOutcome failed_or_cancelled(const core::Error& error) {
    if (error.kind() == core::ErrorKind::cancelled) return Cancelled{};
    return Failed{error.message()};
}

}  // namespace

core::Result<void> check_leaf_name(std::string_view name) {
    const core::Error invalid = core::Error::bad_input(
        {"请输入有效的文件名，不要包含路径或尾部点/空格", "Enter a valid leaf name without a path or trailing dot/space"});
    // The limit counts bytes, not characters: 85 Chinese characters of three UTF-8 bytes each make
    // 255 and pass, 86 make 258 and fail.
    if (name.empty() || name.size() > 255 || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return invalid;
    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed
    // and be refused as control characters.
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return invalid;
    return {};
}

SourceAfterState check_source_after(const std::filesystem::path& path, const core::FileIdentity& expected) {
    auto identity = core::read_path_identity(path);
    if (!identity) return SourceAfterState::Unknown;
    if (!*identity) return SourceAfterState::Missing;
    return **identity == expected ? SourceAfterState::Same : SourceAfterState::Changed;
}

// Renames when a new name is given, otherwise verifies the source and moves it to the trash.
// Errors end up in the outcome, and path, serial and expected identity are copied back from the
// request.
FileMutationResult perform_file_mutation(const FileMutationRequest& request) {
    FileMutationResult result{SourceAfterState::Unknown, Cancelled{}, std::nullopt, request.path, request.serial,
                              request.expected};
    // Returns the prepared result, Cancelled with an Unknown source state, before the file system
    // is touched.
    if (request.cancel.is_cancelled()) return result;
    auto source = normalize_source_path(request.path);
    if (!source) {
        result.outcome = failed_or_cancelled(source.error());
    } else if (request.cancel.is_cancelled()) {
        result.outcome = Cancelled{};
    } else if (request.new_name) {
        bool unchanged = false;
        auto renamed = rename_source(*source, request, result.notes, unchanged);
        if (!renamed) result.outcome = failed_or_cancelled(renamed.error());
        else if (unchanged) result.outcome = Unchanged{};
        else result.outcome = std::move(*renamed);
    } else if (auto verified = verify_source_identity(*source, request.expected, request.cancel); !verified) {
        result.outcome = failed_or_cancelled(verified.error());
    } else if (auto trashed = platform::move_to_trash(*source, request.trash_directory); !trashed) {
        result.outcome = failed_or_cancelled(trashed.error());
    } else {
        result.outcome = Recycled{};
    }
    // Runs for failures and late cancellations too, and looks at the original path, so a renamed
    // file normally shows as Missing there.
    result.source_after = check_source_after(request.path, request.expected);
    return result;
}

// Shared by the task and its worker, each holding a reference; `lock` guards the other fields once
// the worker runs.
struct FileMutationTask::Slot {
    std::mutex lock;
    std::optional<FileMutationResult> result;
    bool finished = false;   // the body returned or its exception left it
    bool handed_out = false;
};

namespace {

// Marks the slot finished however the body leaves, so a run that threw is told from one running.
struct FinishOnExit {
    FileMutationTask::Slot& slot;
    ~FinishOnExit() {
        std::lock_guard held(slot.lock);
        slot.finished = true;
    }
};

}  // namespace

FileMutationTask::FileMutationTask(FileMutationRequest request)
    : request_(std::move(request)), slot_(std::make_shared<Slot>()) {
    // A request cancelled beforehand needs no thread: the call returns at once and the slot is
    // finished before the constructor ends.
    if (request_.cancel.is_cancelled()) {
        slot_->result = perform_file_mutation(request_);
        slot_->finished = true;
        return;
    }
    thread_ = core::NamedThread("image-file-mutation", [request = request_, slot = slot_](core::CancelToken) -> core::Result<void> {
        // Declared before the lock guard so that it is destroyed after it; in the other order its
        // destructor would lock a mutex this thread already holds.
        const FinishOnExit finish{*slot};
        auto result = perform_file_mutation(request);
        std::lock_guard held(slot->lock);
        slot->result = std::move(result);
        return {};
    });
}

// Waits for the worker without cancelling it, so destroying a task can block until the operation
// ends.
FileMutationTask::~FileMutationTask() { thread_.join(); }

// Can be polled: it gives nothing while the worker runs and nothing again once the result was
// handed out.
std::optional<FileMutationResult> FileMutationTask::take() {
    {
        std::lock_guard held(slot_->lock);
        if (!slot_->finished || slot_->handed_out) return std::nullopt;
    }
    thread_.join();
    std::lock_guard held(slot_->lock);
    slot_->handed_out = true;
    // A finished slot without a result means the worker's body threw. The code below then reports
    // a failure, with the source's state looked up afresh.
    if (slot_->result) return std::exchange(slot_->result, std::nullopt);
    return FileMutationResult{
        check_source_after(request_.path, request_.expected),
        Failed{{"文件操作线程异常结束，实际结果未确认", "The file worker stopped unexpectedly; the outcome is unconfirmed"}},
        std::nullopt,
        request_.path,
        request_.serial,
        request_.expected};
}

// Blocks until the worker ends. After an earlier take or wait it returns a Failed result in place
// of the one already given out.
FileMutationResult FileMutationTask::wait() {
    thread_.join();
    if (auto result = take()) return std::move(*result);
    return {SourceAfterState::Unknown, Failed{{"文件操作结果已取走", "The file operation's result was taken already"}},
            std::nullopt, request_.path, request_.serial, request_.expected};
}

}  // namespace brivanta::viewer
