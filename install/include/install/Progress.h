// The progress dialog's state: an open count, four status lines and a
// percentage bar. The widgets only show this state (ProgressView); without a
// view every operation still keeps the state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace install {

inline constexpr int kProgressLine1 = 4001;
inline constexpr int kProgressLine2 = 4002;
inline constexpr int kProgressLine3 = 4003;
inline constexpr int kProgressLine4 = 4004;

// What the bar shows, as a QProgressBar takes it: its value of its maximum
// (from 0) and the percentage text. A range of 0 counts as 1, a position
// beyond the range as the range; a range beyond int is scaled to
// kScaledBarMaximum steps, which keeps the percentage.
struct BarValue {
    int maximum = 1;
    int value = 0;
    int percent = 0;   // 0 to 100
    std::string text;  // "%3d%%": " 42%"
};
inline constexpr int kScaledBarMaximum = 1'000'000'000;
BarValue ComputeBarValue(std::uint32_t range, std::uint32_t position);

class ProgressView {
  public:
    virtual ~ProgressView() = default;
    virtual void lineChanged(int control, const std::string& text) = 0;
    virtual void barChanged(std::uint32_t range, std::uint32_t position) = 0;
};

class Progress {
  public:
    // Makes the dialog's view when the dialog opens; nullptr or a factory
    // that gives nullptr leaves the progress without a display.
    using ViewFactory = std::function<std::unique_ptr<ProgressView>()>;
    explicit Progress(ViewFactory factory = nullptr) : factory_(std::move(factory)) {}

    void open();
    void close();
    bool isOpen() const { return count_ > 0; }
    int openCount() const { return count_; }

    void setText(int control, const std::string& text);
    void setRange(std::uint32_t range);
    void setPosition(std::uint32_t position);
    void step(std::uint32_t by);

    std::uint32_t range() const { return range_; }
    std::uint32_t position() const { return position_; }
    const std::string& text(int control) const;
    ProgressView* view() const { return view_.get(); }

  private:
    void barChanged();

    ViewFactory factory_;
    std::unique_ptr<ProgressView> view_;
    int count_ = 0;
    std::uint32_t range_ = 100;
    std::uint32_t position_ = 0;
    std::string lines_[4];
};

}  // namespace install
