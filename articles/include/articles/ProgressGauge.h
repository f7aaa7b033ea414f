// The arithmetic of the progress gauge of the import and export status
// windows: how much of the bar is filled and the percentage it shows. The Qt
// gauge (articles/qt) is a QProgressBar of kGaugeSteps steps, filled to the
// `filled` that this gives for that width.
#pragma once

#include <cstdint>
#include <string>

namespace articles {

// The steps of the Qt gauge: one per cent, so that the value that screen
// readers read is the percentage, and QProgressBar's %p is GaugeFor's.
inline constexpr int kGaugeSteps = 100;

struct GaugeFill {
    std::uint32_t percent = 0;  // 0 to 100
    int filled = 0;             // steps of the bar from the left, 0 to width
    std::string text;           // "42%"
};

// `done` of `total` on a bar of `width` steps, in 64-bit arithmetic (file
// positions pass 4 GB, and done x width passes 32 bits for files of 43 MB).
// A total of 0 (an empty catalogue, a count that could not be read, an
// import from a pipe) shows an empty bar at 0%; done beyond the total (a
// file that grew while it was read) counts as the total.
GaugeFill GaugeFor(std::uint64_t done, std::uint64_t total, int width);

}  // namespace articles
