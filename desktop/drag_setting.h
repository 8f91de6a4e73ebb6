#pragma once
// The desktop's "show window contents while dragging" setting, which the frame switches off while
// it is open. On Windows it is the real system setting (drag_setting_win32.cpp); elsewhere there
// is no such setting, so an in-process stand-in keeps the value (drag_setting_posix.cpp).

#include <memory>
#include <vector>

namespace desktop {

class DragSetting {
 public:
  virtual ~DragSetting() = default;
  virtual bool fullWindows() = 0;
  virtual void setFullWindows(bool on) = 0;
};

// Holds the value in memory, starting as the Windows desktop does (on), and records each change.
class StandInDragSetting : public DragSetting {
 public:
  explicit StandInDragSetting(bool on = true) : on_(on) {}
  bool fullWindows() override { return on_; }
  void setFullWindows(bool on) override {
    on_ = on;
    changes_.push_back(on);
  }
  // Every value set, in order; reads are not recorded.
  const std::vector<bool>& changes() const { return changes_; }

 private:
  bool on_;
  std::vector<bool> changes_;
};

// The setting of this desktop: SystemParametersInfoA on Windows, a StandInDragSetting elsewhere.
std::unique_ptr<DragSetting> desktopDragSetting();

// The start-up and shutdown halves: the setting is switched off only when it was on, and only
// then switched on again.
class DragSuspension {
 public:
  explicit DragSuspension(DragSetting& setting) : setting_(setting) {}
  // Reads the setting; switches it off when it is on.
  void begin();
  // Switches it on again if begin() switched it off. Idempotent, so a fatal end and the normal
  // shutdown may both call it.
  void end();

 private:
  DragSetting& setting_;
  bool suspended_ = false;
};

}  // namespace desktop
