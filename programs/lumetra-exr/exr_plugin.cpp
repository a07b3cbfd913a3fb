// The OpenEXR reader plug-in the image area opens at its first EXR read (image/exr/exr_plugin):
// everything that touches the OpenEXR library, behind the C interface of
// image/exr/plugin_interface.hpp. Budgets, plans, threads and the pixels' layout stay with the
// program.
#include "image/exr/plugin_interface.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfPartType.h>

#define LUMETRA_EXR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Thrown out of the library's reads when the caller cancelled; caught like any of its
// exceptions and told apart by its type.
struct Cancelled : std::exception {};

// The library's input: the caller's buffer, with the cancel callback asked before and after
// every read and seek.
class CancellableReader final : public Imf::IStream {
public:
    CancellableReader(const std::uint8_t* bytes, std::uint64_t size, LumetraExrCancelled cancelled,
                      void* context)
        : Imf::IStream("memory"), bytes_(bytes), size_(size), cancelled_(cancelled),
          context_(context) {}

    bool read(char target[], int count) override {
        probe();
        if (count < 0 || static_cast<std::uint64_t>(count) > size_ - position_) {
            probe();
            throw std::runtime_error("unexpected end of file");
        }
        std::memcpy(target, bytes_ + position_, static_cast<std::size_t>(count));
        position_ += static_cast<std::uint64_t>(count);
        probe();
        return position_ < size_;
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override {
        probe();
        if (position > size_) throw std::runtime_error("seek past the end of the file");
        position_ = position;
        probe();
    }

private:
    void probe() const {
        if (cancelled_(context_) != 0) throw Cancelled();
    }

    const std::uint8_t* bytes_;
    std::uint64_t size_;
    LumetraExrCancelled cancelled_;
    void* context_;
    std::uint64_t position_ = 0;
};

LumetraExrWindow window_of(const Imath::Box2i& box) {
    return {box.min.x, box.min.y, std::int64_t{box.max.x} - box.min.x + 1,
            std::int64_t{box.max.y} - box.min.y + 1};
}

LumetraExrView view_of(const Imf::MultiPartInputFile& file) {
    LumetraExrView view{-1, {}, {}, 0};
    for (int part = 0; part < file.parts(); ++part) {
        const Imf::Header& header = file.header(part);
        if (header.hasType() && Imf::isDeepData(header.type())) continue;
        const Imf::ChannelList& channels = header.channels();
        if (!channels.findChannel("R") || !channels.findChannel("G") || !channels.findChannel("B"))
            continue;
        view.part = part;
        view.display = window_of(header.displayWindow());
        view.data = window_of(header.dataWindow());
        view.has_alpha = channels.findChannel("A") != nullptr ? 1 : 0;
        break;
    }
    return view;
}

void put_error(char* error, std::size_t size, const char* text) {
    if (size > 0) std::snprintf(error, size, "%s", text);
}

// Runs `body`, turning the library's exceptions into a status and its words.
template <class Body> int guarded(char* error, std::size_t error_size, Body body) {
    try {
        body();
        return LUMETRA_EXR_OK;
    } catch (const Cancelled&) {
        return LUMETRA_EXR_CANCELLED;
    } catch (const std::exception& failure) {
        put_error(error, error_size, failure.what());
    } catch (...) {
        put_error(error, error_size, "unknown OpenEXR failure");
    }
    return LUMETRA_EXR_FAILED;
}

} // namespace

struct LumetraExrFile {
    CancellableReader reader;
    std::unique_ptr<Imf::MultiPartInputFile> file;
};

LUMETRA_EXR_EXPORT int lumetra_exr_plugin_version(void) { return LUMETRA_EXR_PLUGIN_VERSION; }

LUMETRA_EXR_EXPORT int lumetra_exr_open(const std::uint8_t* bytes, std::uint64_t size, int max_side,
                                        LumetraExrCancelled cancelled, void* cancel_context,
                                        LumetraExrFile** file, LumetraExrView* view, char* error,
                                        std::size_t error_size) {
    *file = nullptr;
    // The library refuses larger images while it reads a header, before it allocates for them;
    // the limits are the library's globals, set once.
    static std::once_flag once;
    std::unique_ptr<LumetraExrFile> opened;
    const int status = guarded(error, error_size, [&] {
        std::call_once(once, [max_side] {
            Imf::Header::setMaxImageSize(max_side, max_side);
            Imf::Header::setMaxTileSize(max_side, max_side);
        });
        opened.reset(
            new LumetraExrFile{CancellableReader(bytes, size, cancelled, cancel_context), nullptr});
        // No worker threads of the library's own: the caller's one thread reads every block.
        opened->file = std::make_unique<Imf::MultiPartInputFile>(opened->reader, 0);
        *view = view_of(*opened->file);
    });
    if (status == LUMETRA_EXR_OK) *file = opened.release();
    return status;
}

LUMETRA_EXR_EXPORT int lumetra_exr_read(LumetraExrFile* file, int part, LumetraExrWindow data,
                                        LumetraExrRow row, void* row_context, char* error,
                                        std::size_t error_size) {
    return guarded(error, error_size, [&] {
        Imf::InputPart input(*file->file, part);
        std::vector<float> line(static_cast<std::size_t>(data.width) * 4);
        // The library addresses a sample as base + x × xStride + y × yStride; with a y stride of
        // 0 every line lands in the one row buffer. The base may lie outside the buffer, so it is
        // computed as an address, not as a pointer into it.
        char* base = reinterpret_cast<char*>(
            reinterpret_cast<std::uintptr_t>(line.data()) -
            static_cast<std::uintptr_t>(data.x * 4 * static_cast<std::int64_t>(sizeof(float))));
        Imf::FrameBuffer frame;
        const char* names[] = {"R", "G", "B", "A"};
        for (std::size_t c = 0; c < 4; ++c) {
            frame.insert(names[c], Imf::Slice(Imf::FLOAT, base + c * sizeof(float),
                                              4 * sizeof(float), 0, 1, 1, c == 3 ? 1.0 : 0.0));
        }
        input.setFrameBuffer(frame);
        for (std::int64_t y = 0; y < data.height; ++y) {
            input.readPixels(static_cast<int>(data.y + y));
            row(row_context, static_cast<std::uint32_t>(y), line.data());
        }
    });
}

LUMETRA_EXR_EXPORT void lumetra_exr_close(LumetraExrFile* file) { delete file; }
