include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VrelDataShortcut)

install(TARGETS VrelPlatform VrelDataShortcut VrelProduct EXPORT VrelDataShortcutTargets)
install(EXPORT VrelDataShortcutTargets NAMESPACE VrelDataShortcut:: DESTINATION ${package_dir})
write_basic_package_version_file(VrelDataShortcutConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/VrelDataShortcutConfig.cmake ${PROJECT_BINARY_DIR}/VrelDataShortcutConfigVersion.cmake
        DESTINATION ${package_dir})

install(DIRECTORY include/datashortcut platform product DESTINATION ${VREL_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN *.h PATTERN posix.h EXCLUDE PATTERN reference_creation.h EXCLUDE)

configure_file(resources/VrelDataShortcut.rc.in VrelDataShortcut.rc @ONLY)
install(FILES resources/VrelDataShortcut.rgs ${PROJECT_BINARY_DIR}/VrelDataShortcut.rc
        DESTINATION ${CMAKE_INSTALL_DATADIR}/VrelDataShortcut)
