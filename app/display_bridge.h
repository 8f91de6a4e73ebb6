#pragma once
// The display interface of a run as the generation window receives it. The run calls it on its
// worker thread; every call only updates a model under a lock and, for the first change since the
// window last looked, emits pending(), which the window receives queued on the GUI thread. So a
// run that logs thousands of lines costs the window a handful of repaints, and whatever the window
// takes last is the run's exact final state.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "generator/display.h"

namespace app {

struct BarModel {
  std::int64_t maximum = 100;  // the window opens with both bars at 0 of 100
  std::int64_t position = 0;
  bool operator==(const BarModel&) const = default;
};

// What changed since the last take(): whether the log was emptied (before `lines` were added), the
// lines added, the newest caption, and both bars as they stand now.
struct DisplayUpdate {
  bool cleared = false;
  QStringList lines;
  std::optional<QString> caption;
  BarModel overall;
  BarModel table;
};

class DisplayBridge : public QObject, public generator::Display {
  Q_OBJECT

 public:
  explicit DisplayBridge(QObject* parent = nullptr) : QObject(parent) {}

  // generator::Display, on the run's thread.
  void clearLog() override;
  void addLogLine(std::string_view line) override;
  void setCaption(std::string_view caption) override;
  void setBarMaximum(generator::Bar bar, std::int64_t maximum) override;
  void setBarPosition(generator::Bar bar, std::int64_t position) override;
  void advanceBar(generator::Bar bar) override;
  // Emits completionRequested(), which the window connects blocking: the run waits for the box.
  void completionNotice(std::int64_t warnings) override;

  // On the GUI thread: everything since the previous take(). The next change emits pending() again.
  DisplayUpdate take();

 signals:
  void pending();
  void completionRequested(qint64 warnings);

 private:
  // Applies `change` to the model under the lock; signals the first change since the last take().
  template <class F>
  void update(F&& change);
  BarModel& bar(generator::Bar which) { return which == generator::Bar::Overall ? state_.overall : state_.table; }

  QMutex mutex_;
  DisplayUpdate state_;
  bool signalled_ = false;
};

// How a bar model shows on a QProgressBar, whose range is an int and which would ignore a value
// outside its range and animate when the range is empty.
struct BarView {
  int maximum = 100;
  int value = 0;
  bool operator==(const BarView&) const = default;
};
BarView barView(const BarModel& model);

}  // namespace app
