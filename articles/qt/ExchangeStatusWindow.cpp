#include "articles/ExchangeStatusWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "articles/ProgressGauge.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/StringIds.h"
#include "shell/Dialogs.h"
#include "shell/Ending.h"
#include "shell/Texts.h"

namespace articles::qt {

namespace {

// While it lives, paints and timers of every object outside `window` are
// held back (a held timer fires again; a held paint is asked for again when
// the hold ends), so that events processed in the middle of a commit reach
// only the status window.
class OnlyThisWindow : public QObject {
  public:
    explicit OnlyThisWindow(QWidget* window) : window_(window) {
        // A filter on the application object sees events before the objects they are meant for,
        // whichever window those belong to.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~OnlyThisWindow() override {
        QCoreApplication::instance()->removeEventFilter(this);
        // A held widget may have been deleted meanwhile, which its QPointer shows as null. One
        // that was held several times is listed several times, but Qt merges the updates into one
        // paint.
        for (const QPointer<QWidget>& w : held_)
            if (w)
                w->update();
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint && event->type() != QEvent::Timer)
            return false;
        // The walk up the parents makes the gauge, label and button count as part of the window.
        for (QObject* o = object; o != nullptr; o = o->parent())
            if (o == window_)
                return false;
        if (auto* widget = qobject_cast<QWidget*>(object); widget && event->type() == QEvent::Paint)
            held_.emplace_back(widget);
        // True swallows the event, so the object does not get it.
        return true;
    }

  private:
    QWidget* window_;
    std::vector<QPointer<QWidget>> held_;
};

// A count rather than a flag, so that the end of one window does not hide another that is still
// alive.
int& RunningLoops() {
    static int running = 0;
    return running;
}

std::function<void(ExchangeStatusWindow&)>& Observer() {
    static std::function<void(ExchangeStatusWindow&)> observer;
    return observer;
}

}  // namespace

ProgressGauge::ProgressGauge(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("progressGauge"));
    setRange(0, kGaugeSteps);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setFormat(QStringLiteral("%p%"));
}

void ProgressGauge::setProgress(std::uint64_t done, std::uint64_t total) {
    done_ = done;
    total_ = total;
    // QProgressBar repaints only when the change shows.
    setValue(GaugeFor(done, total, kGaugeSteps).filled);
}

QSize ProgressGauge::sizeHint() const {
    return QSize(fontMetrics().averageCharWidth() * 40, QProgressBar::sizeHint().height());
}

ExchangeStatusWindow::ExchangeStatusWindow(QWidget* owner, Kind kind, const std::string& text,
                                           const platform::Clock& clock)
    : QDialog(owner), clock_(clock) {
    control_.clock = &clock;
    const bool isExport = kind == Kind::Export;
    setObjectName(isExport ? QStringLiteral("ArticleExportStatus")
                           : QStringLiteral("ArticleImportStatus"));
    setWindowTitle(
        shell::Text(isExport ? resources::kTextExportCaption : resources::kTextImportCaption));
    setWindowModality(Qt::ApplicationModal);
    // A caption and a close button (which means Stop), nothing to size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(platform::qt::FromAnsi(text), this);
    text_->setObjectName(QStringLiteral("statusText"));
    text_->setWordWrap(true);
    layout->addWidget(text_);
    gauge_ = new ProgressGauge(this);
    layout->addWidget(gauge_);
    stop_ = new QPushButton(shell::Text(resources::kTextStopButton), this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    stop_->setDefault(true);
    layout->addWidget(stop_, 0, Qt::AlignHCenter);
    QObject::connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
    control_.progress = [this](std::uint64_t done) { progress(done); };
    committing_ = std::make_unique<store::WhileCommitting>([this] { pumpWhileCommitting(); });
    ++RunningLoops();

    layout->setSizeConstraint(QLayout::SetFixedSize);
    shell::CenterOverFrame(this);
    show();
    // Painted at once, before the loop takes the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    repaint();
    lastPump_ = clock_.now();
}

ExchangeStatusWindow::~ExchangeStatusWindow() {
    --RunningLoops();
}

// Interrupts nothing by itself; the exchange has to read the flag in `control_`.
void ExchangeStatusWindow::stop() {
    control_.stop = true;
}

// Escape ends up here. The base class would hide the dialog while the exchange is still running.
void ExchangeStatusWindow::reject() {
    stop();
}

void ExchangeStatusWindow::closeEvent(QCloseEvent* event) {
    stop();
    // Ignoring the event keeps the window open after a click on its close button.
    event->ignore();
}

void ExchangeStatusWindow::progress(std::uint64_t done) {
    done_ = done;
    // The program is ending (a signal): Stop, at every line, whether or not
    // the events are let through (the signal's own is not while the loop
    // runs).
    if (shell::Ending())
        stop();
    if (Observer()) {
        gauge_->setProgress(done_, control_.total);
        Observer()(*this);
    }
    const auto now = clock_.now();
    if (now - lastPump_ < kPumpInterval)
        return;
    lastPump_ = now;
    gauge_->setProgress(done_, control_.total);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

void ExchangeStatusWindow::pumpWhileCommitting() {
    const auto now = clock_.now();
    if (now - lastPump_ < kPumpInterval)
        return;
    lastPump_ = now;
    const OnlyThisWindow hold(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

bool ExchangeRunning() {
    return RunningLoops() > 0;
}

void SetStatusObserver(std::function<void(ExchangeStatusWindow&)> observer) {
    // An empty function removes the observer, because progress() tests it before each use.
    Observer() = std::move(observer);
}

}  // namespace articles::qt
