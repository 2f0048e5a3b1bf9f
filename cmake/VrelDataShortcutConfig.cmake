# VrelDataShortcut::Module    the module, VrelDataShortcut.qmx
# VrelDataShortcut::Platform  what it stands on; comes with the module
# VrelDataShortcut::Product   registers the per-type operations; link it before the module
include("${CMAKE_CURRENT_LIST_DIR}/VrelDataShortcutTargets.cmake")
