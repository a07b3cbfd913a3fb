#pragma once

// What the last window gesture leaves for the next press: a quick drag followed by a click must
// not read as a double-click that closes the pin.
namespace brivanta::pin_window {

class PinClickGuard {
public:
    // A move gesture ended; `left_threshold` when the pointer had left its threshold square.
    void gesture_ended(bool left_threshold) { moved_ = left_threshold; }
    // A left press reads and clears that: its double-click is ignored after such a move.
    void left_press(int click_count) {
        ignore_double_click_ = click_count == 2 && moved_;
        moved_ = false;
    }
    bool last_gesture_moved() const { return moved_; }
    bool ignores_double_click() const { return ignore_double_click_; }
    void clear() {
        moved_ = false;
        ignore_double_click_ = false;
    }

private:
    bool moved_ = false;
    bool ignore_double_click_ = false;
};

}  // namespace brivanta::pin_window
