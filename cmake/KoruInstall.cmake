# The installed package: `cmake --install <build> --prefix <prefix>` puts
#   <prefix>/include/koru/<folder>/...h   the headers, with the tree's paths
#   <prefix>/lib/                         the libraries and the in-process
#                                         server libkoru_nuvo.so
#   <prefix>/bin/koru_regsvr              the server registration tool
#   <prefix>/lib/cmake/Koru/              the CMake package
# so that a program outside the tree builds with
#   find_package(Koru CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE Koru::toolbox)
# Every exported target (Koru::<library name without koru_>) carries the
# language level, its include folder, the system libraries it uses (found
# again by the package) and the link options that keep its load-time
# objects.
include(CMakePackageConfigHelpers)

foreach(top IN ITEMS platform foundation objectmodel toolbox wun calibrationfiles dataaccess formats automation)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/${top}" DESTINATION "${KORU_INSTALL_INCLUDEDIR}"
          FILES_MATCHING PATTERN "*.h" PATTERN "*.inc")
endforeach()

install(TARGETS koru_nuvo LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS koru_regsvr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(KORU_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Koru")
install(EXPORT KoruTargets NAMESPACE Koru:: DESTINATION "${KORU_CMAKE_DIR}")
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/KoruConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/KoruConfig.cmake" INSTALL_DESTINATION "${KORU_CMAKE_DIR}"
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/KoruConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/KoruConfig.cmake" "${PROJECT_BINARY_DIR}/KoruConfigVersion.cmake"
        DESTINATION "${KORU_CMAKE_DIR}")
