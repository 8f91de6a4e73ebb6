// Our own thin layer over USER32 in place of the platform's call: the real drag-full-windows setting.
#include <windows.h>

#include "desktop/drag_setting.h"

namespace desktop {
namespace {

class WindowsDragSetting : public DragSetting {
 public:
  bool fullWindows() override {
    BOOL on = FALSE;
    if (!SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &on, 0)) return false;
    return on != FALSE;
  }
  void setFullWindows(bool on) override {
    // The set call takes its value in the first argument; the pointer only has to point at a
    // number that nothing else uses.
    UINT unused = 0;
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on ? 1 : 0, &unused, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
  }
};

}  // namespace

std::unique_ptr<DragSetting> desktopDragSetting() { return std::make_unique<WindowsDragSetting>(); }

}  // namespace desktop
