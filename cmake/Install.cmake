# cmake --install: the program and its desktop files; the runtime and the six modules in one
# private folder where they find each other ($ORIGIN); the kit for writing and calling modules
# (headers, a CMake package, a pkg-config file). The Python package's compiled part installs
# only when asked for by its component (`--component python`), as the wheel build does.
include(CMakePackageConfigHelpers)

set(runtime_targets ql pak ${PAK_MODULE_NAMES})
set_target_properties(${runtime_targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ql pak EXPORT DoodleTargets
  LIBRARY DESTINATION ${DOODLE_INSTALL_LIBDIR} COMPONENT runtime)
install(TARGETS ${PAK_MODULE_NAMES} LIBRARY DESTINATION ${DOODLE_INSTALL_LIBDIR} COMPONENT runtime)

install(FILES ${DOODLE_PUBLIC_HEADERS} DESTINATION ${DOODLE_INSTALL_INCLUDEDIR} COMPONENT development)
set(package_dir lib/cmake/Doodle)
install(EXPORT DoodleTargets NAMESPACE Doodle:: DESTINATION ${package_dir} COMPONENT development)
configure_package_config_file(cmake/DoodleConfig.cmake.in ${CMAKE_BINARY_DIR}/DoodleConfig.cmake
  INSTALL_DESTINATION ${package_dir} PATH_VARS DOODLE_INSTALL_INCLUDEDIR DOODLE_INSTALL_LIBDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/DoodleConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/DoodleConfig.cmake ${CMAKE_BINARY_DIR}/DoodleConfigVersion.cmake
  cmake/DoodleModule.cmake cmake/module-exports.map DESTINATION ${package_dir} COMPONENT development)
configure_file(cmake/doodle.pc.in ${CMAKE_BINARY_DIR}/doodle.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doodle.pc DESTINATION lib/pkgconfig COMPONENT development)

if(TARGET doodlebox)
  install(TARGETS doodlebox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  set(desktop ${CMAKE_SOURCE_DIR}/drawing/desktop)
  install(FILES ${desktop}/doodlebox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  foreach(size 16 32 48 256)
    install(FILES ${desktop}/doodlebox-${size}.png RENAME doodlebox.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT program)
  endforeach()
  install(FILES ${desktop}/doodlebox.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
  configure_file(${desktop}/doodlebox.metainfo.xml ${CMAKE_BINARY_DIR}/desktop/org.doodlebox.Doodlebox.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/org.doodlebox.Doodlebox.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
  configure_file(${desktop}/doodlebox.1 ${CMAKE_BINARY_DIR}/desktop/doodlebox.1 @ONLY)
  execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/desktop/doodlebox.1)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/doodlebox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endif()

if(TARGET doodle_images_core)
  # The wheel's layout: everything in the package folder, the runtime beside _core.
  install(TARGETS doodle_images_core ql pak ${PAK_MODULE_NAMES}
    LIBRARY DESTINATION doodle_images COMPONENT python EXCLUDE_FROM_ALL)
endif()

include(cmake/Package.cmake)
