// The updater's progress window, built as the module Ethernet_Update_window.so or .dll (see
// window_module.h): one progress bar per operation.

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <thread>
#include <vector>

#include "updater/update_run.h"
#include "updater/window_module.h"

namespace qm::updater {
namespace {

constexpr int kCloseAfterSuccessMs = 2000;

QString Operation_Text(const FlashOperation& operation) {
  const char* flash = operation.target == flash::Target::Main ? "main" : "ESP32";
  return QString("%1 -> %2 flash at 0x%3")
      .arg(QString::fromStdString(operation.file.filename().string()), flash,
           QString::number(operation.start_address, 16).toUpper());
}

// Closing the window while the update runs would leave the flash half written: refused.
class UpdateWindow final : public QWidget {
 public:
  UpdateWindow(const Status& read, const UpdatePlan& plan) {
    setWindowTitle("Ethernet Update");
    auto* layout = new QVBoxLayout(this);
    const QString device = QString::fromStdString(plan.device_address) + ":" + QString::number(plan.boot_port);
    layout->addWidget(new QLabel(read ? "Device " + device : "The update description cannot be used", this));
    for (const FlashOperation& operation : plan.operations) {
      layout->addWidget(new QLabel(Operation_Text(operation), this));
      bars_.push_back(new QProgressBar(this));
      bars_.back()->setRange(0, 1000);
      bars_.back()->setValue(0);
      layout->addWidget(bars_.back());
    }
    status_ = new QLabel(read ? "Updating..." : QString::fromStdString(read.message()), this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    close_ = new QPushButton("Close", this);
    close_->setEnabled(!read.ok());
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close_);
    setMinimumWidth(420);
  }

  void Show_Progress(std::size_t index, std::size_t done, std::size_t total, bool reading_back) {
    QProgressBar* bar = bars_[index];
    bar->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
    bar->setFormat(reading_back ? "%p% verified" : "%p% written");
  }

  void Show_Result(const UpdateResult& result) {
    running_ = false;
    status_->setText(QString::fromStdString(result.message));
    close_->setEnabled(true);
    if (result.exit_code == kUpdated) QTimer::singleShot(kCloseAfterSuccessMs, this, &QWidget::close);
  }

  bool running_ = true;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (running_) {
      event->ignore();
    } else {
      event->accept();
    }
  }

 private:
  std::vector<QProgressBar*> bars_;
  QLabel* status_ = nullptr;
  QPushButton* close_ = nullptr;
};

// Hands the worker thread's reports to the window's thread.
class QueuedReport final : public UpdateReport {
 public:
  explicit QueuedReport(UpdateWindow& window) : window_(window) {}
  void Operation_Started(std::size_t index, const FlashOperation&) override { Operation_Progress(index, 0, 1, false); }
  void Operation_Progress(std::size_t index, std::size_t done, std::size_t total, bool reading_back) override {
    QMetaObject::invokeMethod(
        &window_, [this, index, done, total, reading_back] { window_.Show_Progress(index, done, total, reading_back); },
        Qt::QueuedConnection);
  }

 private:
  UpdateWindow& window_;
};

// Runs the plan while the window shows one progress bar per operation, and returns the exit
// code. A description that could not be read is shown instead. The window closes by itself
// after a complete update and stays open after a failure.
int Run_With_Window(int argc, char** argv, const WindowRun& run) {
  QApplication application(argc, argv);
  const Status& read = *run.read;
  UpdateWindow window(read, *run.plan);
  window.show();
  if (!read) {
    window.running_ = false;
    application.exec();
    return run.plan->file_unreadable ? kFileUnreadable : kDescriptionWrong;
  }
  QueuedReport report(window);
  std::atomic<int> exit_code{kUpdated};
  std::thread worker([&] {
    const UpdateResult result = run.run_plan(*run.plan, report);
    exit_code = result.exit_code;
    QMetaObject::invokeMethod(
        &window, [&window, result] { window.Show_Result(result); }, Qt::QueuedConnection);
  });
  application.exec();
  worker.join();
  return exit_code;
}

}  // namespace
}  // namespace qm::updater

extern "C" int qm_updater_run_with_window(int argc, char** argv, const qm::updater::WindowRun& run) {
  return qm::updater::Run_With_Window(argc, argv, run);
}
