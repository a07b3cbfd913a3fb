#pragma once

#include <functional>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/capture_recognition.hpp"

// A stand-in for the window's background pool: recognitions queue here, and a test hands each its
// outcome on the "UI thread" when it chooses.
namespace brivanta::capture_view::testing {

struct QueuedRecognition {
    std::function<RecognitionOutcome()> work;
    RecognitionReceipt receipt;
};

struct QueuedWorker {
    std::vector<QueuedRecognition> queued;

    void install(CaptureView& view) {
        view.recognition.lend_worker([this](std::function<RecognitionOutcome()> work, RecognitionReceipt receipt) {
            queued.push_back({std::move(work), std::move(receipt)});
        });
    }
};

// A recognised text of the given lines, one line each.
inline RecognitionFound found_text(std::vector<std::string> lines) {
    RecognitionFound found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        found.result.text += (i ? "\n" : "") + lines[i];
        ocr::OcrLine line;
        line.text = lines[i];
        found.result.lines.push_back(line);
    }
    return found;
}

}  // namespace brivanta::capture_view::testing
