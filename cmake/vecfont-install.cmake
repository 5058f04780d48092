# Installation of the toolbox as a package: headers, the static libraries, the standard fonts,
# the `vecfont` tool, a CMake package (find_package(vecfont) -> vecfont::vecfont) and a
# pkg-config file (vecfont.pc).
include(CMakePackageConfigHelpers)

set(VECFONT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vecfont)
set(VECFONT_INSTALL_FONTDIR ${CMAKE_INSTALL_DATADIR}/vecfont/fonts)

# vecfont::vecfont is everything a program needs to draw text into pictures: the toolbox, the
# run time beneath it and the headless PNG back end.
add_library(vecfont_package INTERFACE)
target_link_libraries(vecfont_package INTERFACE vecfont_typeset vecfont_fontkit vecfont_toolbox
  vecfont_writers vecfont_headless)
target_compile_features(vecfont_package INTERFACE cxx_std_20)
set_target_properties(vecfont_package PROPERTIES EXPORT_NAME vecfont)
set_target_properties(vecfont_services PROPERTIES EXPORT_NAME services)
set_target_properties(vecfont_toolbox PROPERTIES EXPORT_NAME toolbox)
set_target_properties(vecfont_fontkit PROPERTIES EXPORT_NAME fontkit)
set_target_properties(vecfont_typeset PROPERTIES EXPORT_NAME typeset)
set_target_properties(vecfont_writers PROPERTIES EXPORT_NAME writers)
set_target_properties(vecfont_headless PROPERTIES EXPORT_NAME headless)

install(TARGETS vecfont_services vecfont_toolbox vecfont_fontkit vecfont_typeset vecfont_writers
  vecfont_headless vecfont_package
  EXPORT vecfontTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS vecfont RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Headers are reached as <vecfont/...> alike in the source tree (the folder vecfont/ holds the
# library's layers) and in <prefix>/include. Only public headers are installed: the compiled
# form of macros (draw_cache.h) is the run time's own.
install(FILES ${PROJECT_SOURCE_DIR}/vecfont/vecfont.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecfont)
foreach(dir services toolbox fontkit typeset writers)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/vecfont/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecfont/${dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "draw_cache.h" EXCLUDE)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/vecfont/backends/headless.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecfont/backends)

# The fonts, once built into the source tree's fonts folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/fonts/ DESTINATION ${VECFONT_INSTALL_FONTDIR}
  FILES_MATCHING PATTERN "*.VEC")
# The library of Hershey fonts in their own units, keyed by Unicode.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/fonts/hershey DESTINATION ${VECFONT_INSTALL_FONTDIR}
  FILES_MATCHING PATTERN "*.glyphs")
# The Hershey fonts' licence asks for its acknowledgements to go with the font data.
install(FILES ${PROJECT_SOURCE_DIR}/fonts/HERSHEY.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vecfont)

install(EXPORT vecfontTargets NAMESPACE vecfont:: DESTINATION ${VECFONT_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vecfont-config.cmake.in
  ${PROJECT_BINARY_DIR}/vecfont-config.cmake
  INSTALL_DESTINATION ${VECFONT_INSTALL_CMAKEDIR}
  PATH_VARS VECFONT_INSTALL_FONTDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vecfont-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vecfont-config.cmake
  ${PROJECT_BINARY_DIR}/vecfont-config-version.cmake
  DESTINATION ${VECFONT_INSTALL_CMAKEDIR})

# The .pc file names its prefix relative to itself, so the package can be installed anywhere.
file(RELATIVE_PATH VECFONT_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" VECFONT_PC_TO_PREFIX "${VECFONT_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vecfont.pc.in ${PROJECT_BINARY_DIR}/vecfont.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vecfont.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
