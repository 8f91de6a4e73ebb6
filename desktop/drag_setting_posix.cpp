// Desktops other than Windows have no drag-full-windows setting: the stand-in keeps the value.
#include "desktop/drag_setting.h"

namespace desktop {

std::unique_ptr<DragSetting> desktopDragSetting() { return std::make_unique<StandInDragSetting>(true); }

}  // namespace desktop
