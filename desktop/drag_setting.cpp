/*
 * Switches the setting off and back on, with suspended_ remembering whether there is anything to
 * restore.
 */
#include "desktop/drag_setting.h"

namespace desktop {

void DragSuspension::begin() {
  if (setting_.fullWindows()) {
    setting_.setFullWindows(false);
    suspended_ = true;
  }
}

void DragSuspension::end() {
  if (!suspended_) return;
  suspended_ = false;
  setting_.setFullWindows(true);
}

}  // namespace desktop
