/*
 * Turns a range and position into what a bar shows, and keeps the progress state behind an
 * optional view. Opens nest: the outermost open() clears the lines and makes the view through the
 * factory, and the matching close() drops it. While closed, the setters do nothing.
 */
#include "install/Progress.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace install {

BarValue ComputeBarValue(std::uint32_t range, std::uint32_t position) {
    BarValue bar;
    // A range of 0 counts as 1, which avoids dividing by zero: position 0 then gives 0% and a
    // higher one 100%.
    const std::uint64_t r = range == 0 ? 1 : range;
    const std::uint64_t p = std::min<std::uint64_t>(position, r);
    if (r <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        bar.maximum = static_cast<int>(r);
        bar.value = static_cast<int>(p);
    } else {
        bar.maximum = kScaledBarMaximum;
        bar.value = static_cast<int>(p * kScaledBarMaximum / r);
    }
    // Rounds down, so 999 of 1000 shows 99% and 100% waits for the end of the range.
    bar.percent = static_cast<int>(p * 100 / r);
    char text[8];
    std::snprintf(text, sizeof text, "%3d%%", bar.percent);
    bar.text = text;
    return bar;
}

void Progress::open() {
    ++count_;
    if (count_ == 1) {
        for (std::string& line : lines_) line.clear();
        if (factory_)
            view_ = factory_();
    }
    // A nested open() restarts the bar too, but keeps the lines and the view.
    range_ = 100;
    position_ = 0;
    barChanged();
}

void Progress::close() {
    if (count_ == 0)
        return;
    if (--count_ == 0)
        view_.reset();
}

void Progress::setText(int control, const std::string& text) {
    if (!isOpen() || control < kProgressLine1 || control > kProgressLine4)
        return;
    lines_[control - kProgressLine1] = text.substr(0, 200);
    if (view_)
        view_->lineChanged(control, lines_[control - kProgressLine1]);
}

void Progress::setRange(std::uint32_t range) {
    if (!isOpen())
        return;
    range_ = range;
    barChanged();
}

void Progress::setPosition(std::uint32_t position) {
    if (!isOpen())
        return;
    position_ = position;
    barChanged();
}

void Progress::step(std::uint32_t by) {
    if (!isOpen())
        return;
    position_ += by;
    barChanged();
}

const std::string& Progress::text(int control) const {
    static const std::string kNone;
    if (control < kProgressLine1 || control > kProgressLine4)
        return kNone;
    return lines_[control - kProgressLine1];
}

void Progress::barChanged() {
    if (view_)
        view_->barChanged(range_, position_);
}

}  // namespace install
