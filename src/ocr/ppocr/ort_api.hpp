/*
 * Turns the runtime's untyped array of function pointers into typed calls. A GetApiBaseFn yields
 * an ApiBase, whose get_api returns the table for a version; entry then picks one element by its
 * Slot and casts it to the signature that SlotType holds for that slot. Index and signature are
 * paired by hand and the cast hides a mismatch from the compiler, so both must change together. No
 * state is kept here.
 */
#pragma once

// Our own declaration of the slice of the ONNX Runtime C API that the binding calls. The runtime
// hands out its API as a table of function pointers in a fixed published order; we read the table
// as an array and name only the slots we use. The slot numbers are the published positions and must
// never change; the runtime appends new entries only after the last one.

#include <cstddef>
#include <cstdint>

namespace brivanta::ocr::ppocr::ort {

// Incomplete on purpose: the runtime owns their layout, so code here can only pass pointers
// around. Separate types still let the compiler reject a Session* where a Value* is due.
struct Status;
struct Env;
struct Session;
struct SessionOptions;
struct RunOptions;
struct Value;
struct MemoryInfo;
struct Allocator;
struct TensorTypeAndShapeInfo;
struct ModelMetadata;

// The API level the binding asks for.
inline constexpr std::uint32_t kApiLevel = 24;

// The published error codes 0 to 11; anything else is reported with its raw number.
inline constexpr int kErrorOk = 0;
inline constexpr int kErrorFail = 1;
inline constexpr int kLastPublishedErrorCode = 11;

// Plain ints standing for the runtime's C enum values, because the signatures below take int for
// those parameters. Nothing checks them at compile time.
inline constexpr int kLoggingLevelWarning = 2;
inline constexpr int kLoggingLevelError = 3;
inline constexpr int kExecutionModeSequential = 0;
inline constexpr int kGraphOptimizationAll = 99;
inline constexpr int kAllocatorDevice = 0;
inline constexpr int kMemTypeDefault = 0;
inline constexpr int kElementTypeFloat = 1;

// Must match the runtime's own struct member for member, since it is read straight from the
// library's memory.
struct ApiBase {
    // Returns null when the runtime does not support the requested version, so test the result
    // before handing it to entry.
    const void* const* (*get_api)(std::uint32_t version) noexcept;
    const char* (*get_version_string)() noexcept;
};
using GetApiBaseFn = const ApiBase* (*)() noexcept;

// Zero-based indexes into the table; the gaps are entries the binding does not call. A new
// enumerator also needs a BRIVANTA_ORT_SLOT line, or entry fails to compile for it because
// SlotType has no general definition.
enum class Slot : std::size_t {
    GetErrorCode = 1,
    GetErrorMessage = 2,
    CreateEnv = 3,
    CreateSession = 7,
    Run = 9,
    CreateSessionOptions = 10,
    SetOptimizedModelFilePath = 11,
    SetSessionExecutionMode = 13,
    DisableMemPattern = 17,
    SetSessionLogSeverityLevel = 22,
    SetSessionGraphOptimizationLevel = 23,
    SetIntraOpNumThreads = 24,
    SetInterOpNumThreads = 25,
    SessionGetInputCount = 30,
    SessionGetOutputCount = 31,
    SessionGetInputName = 36,
    SessionGetOutputName = 37,
    CreateRunOptions = 39,
    RunOptionsSetTerminate = 46,
    CreateTensorWithDataAsOrtValue = 49,
    GetTensorMutableData = 51,
    GetTensorElementType = 60,
    GetDimensionsCount = 61,
    GetDimensions = 62,
    GetTensorTypeAndShape = 65,
    CreateCpuMemoryInfo = 69,
    AllocatorFree = 76,
    GetAllocatorWithDefaultOptions = 78,
    ReleaseEnv = 92,
    ReleaseStatus = 93,
    ReleaseMemoryInfo = 94,
    ReleaseSession = 95,
    ReleaseValue = 96,
    ReleaseRunOptions = 97,
    ReleaseTensorTypeAndShapeInfo = 99,
    ReleaseSessionOptions = 100,
    SessionGetModelMetadata = 111,
    ModelMetadataLookupCustomMetadataMap = 116,
    ReleaseModelMetadata = 118,
    AddSessionConfigEntry = 130,
    AddRunConfigEntry = 165,
};

// The signature of each slot we call.
template <Slot S> struct SlotType;
// Variadic because a signature contains commas, which the preprocessor would otherwise take as
// separate arguments.
#define BRIVANTA_ORT_SLOT(name, ...)                                                               \
    template <> struct SlotType<Slot::name> { using type = __VA_ARGS__; }
// These two read a Status instead of returning one. The message text belongs to the Status, so
// copy it before ReleaseStatus.
BRIVANTA_ORT_SLOT(GetErrorCode, int (*)(const Status*) noexcept);
BRIVANTA_ORT_SLOT(GetErrorMessage, const char* (*)(const Status*) noexcept);
// The usual shape of a call: a null Status* means success, a non-null one must go to
// ReleaseStatus, and the new object comes back through the last parameter.
BRIVANTA_ORT_SLOT(CreateEnv, Status* (*)(int, const char*, Env**) noexcept);
// The model path is narrow char, as the runtime declares it outside Windows; there it takes wide
// characters.
BRIVANTA_ORT_SLOT(CreateSession,
                  Status* (*)(const Env*, const char*, const SessionOptions*, Session**) noexcept);
// Input names and input values are parallel arrays sharing the first count; the second count
// covers output names and the output array. An output slot that is null on entry is allocated by
// the runtime and must later go to ReleaseValue.
BRIVANTA_ORT_SLOT(Run,
                  Status* (*)(Session*, const RunOptions*, const char* const*, const Value* const*,
                              std::size_t, const char* const*, std::size_t, Value**) noexcept);
BRIVANTA_ORT_SLOT(CreateSessionOptions, Status* (*)(SessionOptions**) noexcept);
BRIVANTA_ORT_SLOT(SetOptimizedModelFilePath, Status* (*)(SessionOptions*, const char*) noexcept);
BRIVANTA_ORT_SLOT(SetSessionLogSeverityLevel, Status* (*)(SessionOptions*, int) noexcept);
BRIVANTA_ORT_SLOT(SetSessionExecutionMode, Status* (*)(SessionOptions*, int) noexcept);
BRIVANTA_ORT_SLOT(DisableMemPattern, Status* (*)(SessionOptions*) noexcept);
BRIVANTA_ORT_SLOT(AddSessionConfigEntry,
                  Status* (*)(SessionOptions*, const char*, const char*) noexcept);
BRIVANTA_ORT_SLOT(AddRunConfigEntry, Status* (*)(RunOptions*, const char*, const char*) noexcept);
BRIVANTA_ORT_SLOT(SetSessionGraphOptimizationLevel, Status* (*)(SessionOptions*, int) noexcept);
BRIVANTA_ORT_SLOT(SetIntraOpNumThreads, Status* (*)(SessionOptions*, int) noexcept);
BRIVANTA_ORT_SLOT(SetInterOpNumThreads, Status* (*)(SessionOptions*, int) noexcept);
BRIVANTA_ORT_SLOT(SessionGetInputCount, Status* (*)(const Session*, std::size_t*) noexcept);
BRIVANTA_ORT_SLOT(SessionGetOutputCount, Status* (*)(const Session*, std::size_t*) noexcept);
// The name is allocated with the given allocator and has to be returned through AllocatorFree on
// that same allocator.
BRIVANTA_ORT_SLOT(SessionGetInputName,
                  Status* (*)(const Session*, std::size_t, Allocator*, char**) noexcept);
BRIVANTA_ORT_SLOT(SessionGetOutputName,
                  Status* (*)(const Session*, std::size_t, Allocator*, char**) noexcept);
BRIVANTA_ORT_SLOT(CreateRunOptions, Status* (*)(RunOptions**) noexcept);
// Makes runs that use these options stop early with an error Status; it is meant to be called from
// another thread while Run is busy.
BRIVANTA_ORT_SLOT(RunOptionsSetTerminate, Status* (*)(RunOptions*) noexcept);
// Wraps the caller's buffer without copying, so the buffer must outlive the Value. The first size
// is in bytes, the second is the number of dimensions.
BRIVANTA_ORT_SLOT(CreateTensorWithDataAsOrtValue,
                  Status* (*)(const MemoryInfo*, void*, std::size_t, const std::int64_t*,
                              std::size_t, int, Value**) noexcept);
// The pointer leads into the Value's own memory and dies with it.
BRIVANTA_ORT_SLOT(GetTensorMutableData, Status* (*)(Value*, void**) noexcept);
BRIVANTA_ORT_SLOT(GetTensorElementType, Status* (*)(const TensorTypeAndShapeInfo*, int*) noexcept);
BRIVANTA_ORT_SLOT(GetDimensionsCount,
                  Status* (*)(const TensorTypeAndShapeInfo*, std::size_t*) noexcept);
// The caller supplies the array; its length comes from GetDimensionsCount.
BRIVANTA_ORT_SLOT(GetDimensions,
                  Status* (*)(const TensorTypeAndShapeInfo*, std::int64_t*, std::size_t) noexcept);
BRIVANTA_ORT_SLOT(GetTensorTypeAndShape,
                  Status* (*)(const Value*, TensorTypeAndShapeInfo**) noexcept);
BRIVANTA_ORT_SLOT(CreateCpuMemoryInfo, Status* (*)(int, int, MemoryInfo**) noexcept);
BRIVANTA_ORT_SLOT(AllocatorFree, Status* (*)(Allocator*, void*) noexcept);
// The default allocator belongs to the runtime, which is why no release slot is listed for it.
BRIVANTA_ORT_SLOT(GetAllocatorWithDefaultOptions, Status* (*)(Allocator**) noexcept);
BRIVANTA_ORT_SLOT(ReleaseEnv, void (*)(Env*) noexcept);
BRIVANTA_ORT_SLOT(ReleaseStatus, void (*)(Status*) noexcept);
BRIVANTA_ORT_SLOT(ReleaseMemoryInfo, void (*)(MemoryInfo*) noexcept);
BRIVANTA_ORT_SLOT(ReleaseSession, void (*)(Session*) noexcept);
BRIVANTA_ORT_SLOT(ReleaseValue, void (*)(Value*) noexcept);
BRIVANTA_ORT_SLOT(ReleaseRunOptions, void (*)(RunOptions*) noexcept);
BRIVANTA_ORT_SLOT(ReleaseTensorTypeAndShapeInfo, void (*)(TensorTypeAndShapeInfo*) noexcept);
BRIVANTA_ORT_SLOT(ReleaseSessionOptions, void (*)(SessionOptions*) noexcept);
BRIVANTA_ORT_SLOT(SessionGetModelMetadata, Status* (*)(const Session*, ModelMetadata**) noexcept);
// A key that is absent is no error: the call succeeds and leaves the output null.
BRIVANTA_ORT_SLOT(ModelMetadataLookupCustomMetadataMap,
                  Status* (*)(const ModelMetadata*, Allocator*, const char*, char**) noexcept);
BRIVANTA_ORT_SLOT(ReleaseModelMetadata, void (*)(ModelMetadata*) noexcept);
#undef BRIVANTA_ORT_SLOT

// Reads one slot of the table as its typed function pointer.
template <Slot S> typename SlotType<S>::type entry(const void* const* table) {
    // For example, entry<Slot::Run> reads table[9]. The const has to go first because
    // reinterpret_cast may not remove it. Neither the table nor the element is tested for null.
    return reinterpret_cast<typename SlotType<S>::type>(
        const_cast<void*>(table[static_cast<std::size_t>(S)]));
}

} // namespace brivanta::ocr::ppocr::ort
