// The status windows of the export and the import ("ArticleExportStatus",
// "ArticleImportStatus"): a text line, the progress gauge and Stop.
//
// The loops run on the program's one thread, as the store needs; the status
// window keeps the program alive from their progress calls. It is modal for
// the whole program while it is shown (no other window takes input), and
// every kPumpInterval it lets the program process its events (sockets
// excepted: nothing that could open or close a catalogue), so that it is
// repainted and Stop is seen at least ten times a second. While a commit of
// the import writes, it does so from the store's writing hook, and then only
// for itself: the other windows' paints and timers wait until the commit is
// over, as they could read the half-written catalogue. When the program is
// to end (shell/Ending.h), the loop stops after its line as by Stop.
#pragma once

#include <QDialog>
#include <QProgressBar>
#include <chrono>
#include <cstdint>
#include <functional>

#include <memory>

#include "exchange/ExchangeControl.h"
#include "platform/Clock.h"
#include "store/Catalogue.h"

class QLabel;
class QPushButton;

namespace articles::qt {

// Control 101: the progress gauge, a QProgressBar (so that the style draws
// it and screen readers read its value) in kGaugeSteps steps, showing the
// percentage that GaugeFor computes.
class ProgressGauge : public QProgressBar {
  public:
    explicit ProgressGauge(QWidget* parent);
    // Repaints (later) only when what the bar shows changes.
    void setProgress(std::uint64_t done, std::uint64_t total);
    std::uint64_t done() const { return done_; }
    std::uint64_t total() const { return total_; }
    QSize sizeHint() const override;

  private:
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
};

class ExchangeStatusWindow : public QDialog {
  public:
    enum class Kind { Export, Import };
    // How often at most the loop lets the program process events.
    static constexpr std::chrono::milliseconds kPumpInterval{40};

    // Shows the window, modal for the program, centred over the frame and
    // painted at once. `text` is the status line (code page 1252). `clock`
    // times its pumps and, through control(), the import's commits.
    ExchangeStatusWindow(QWidget* owner, Kind kind, const std::string& text,
                         const platform::Clock& clock = platform::SystemClock());
    ~ExchangeStatusWindow() override;

    // What the loop gets: its progress goes to the gauge, and Stop sets its
    // stop flag.
    exchange::ExchangeControl& control() { return control_; }

    ProgressGauge* gauge() const { return gauge_; }
    QPushButton* stopButton() const { return stop_; }
    QLabel* textLine() const { return text_; }

  protected:
    // Esc and the window's close button mean Stop; the window stays until
    // the command that made it ends.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void progress(std::uint64_t done);
    void pumpWhileCommitting();
    void stop();

    exchange::ExchangeControl control_;
    QLabel* text_ = nullptr;
    ProgressGauge* gauge_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::uint64_t done_ = 0;
    const platform::Clock& clock_;
    std::chrono::steady_clock::time_point lastPump_;
    std::unique_ptr<store::WhileCommitting> committing_;
};

// True while an export or import runs: its catalogue must not close.
bool ExchangeRunning();

// A test seam: called with the window after every progress call of a loop
// (it may press Stop); nullptr removes it.
void SetStatusObserver(std::function<void(ExchangeStatusWindow&)> observer);

}  // namespace articles::qt
