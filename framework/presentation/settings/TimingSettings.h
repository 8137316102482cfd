#pragma once
// The two timing settings of presentation tracking, read from the standard user settings at call
// time and kept to values that can neither spin nor stall.
namespace velmora {

struct TimingSettings {
    TimingSettings() = delete;

    // "timerInterval": seconds between ticks. Anything but a finite positive number (also an
    // absent setting) reads as 0.5; the result lies within 0.05 and 60.
    static double timerInterval();
    static double sanitizedTimerInterval(double seconds);

    // "postActivateDelay": seconds between activating a presentation application and sending it
    // a command. Absent reads as 0; not finite or negative reads as 1.0; capped at 10.
    static double postActivateDelay();
    static double sanitizedPostActivateDelay(double seconds);
};

} // namespace velmora
