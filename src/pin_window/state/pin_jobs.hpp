#pragma once

// The pin's running jobs. An output (copy, save, quick save, the drag-out's file) or the close's
// last write holds `output`; a job on the background pool (an adjustment, a recognition, a
// drag-out, a dropped file's load) holds `background`, and an adjustment also `image_processing`,
// so that nothing reads the frame it is about to replace. Each starts and ends on the UI thread.
namespace brivanta::pin_window {

class PinJobs {
public:
    bool output() const { return output_; }
    bool background() const { return background_; }
    bool image_processing() const { return image_processing_; }
    // Any of them.
    bool any() const { return output_ || background_ || image_processing_; }

    void start_output() { output_ = true; }
    void end_output() { output_ = false; }
    void start_background() { background_ = true; }
    void end_background() { background_ = false; }
    void start_image_processing() { image_processing_ = true; }
    void end_image_processing() { image_processing_ = false; }

private:
    bool output_ = false;
    bool background_ = false;
    bool image_processing_ = false;
};

}  // namespace brivanta::pin_window
