# Installation of the toolbox as a package: headers, the static libraries, the standard fonts,
# the `vecfont` tool, a CMake package (find_package(vecfont) -> vecfont::vecfont) and a
# pkg-config file (vecfont.pc). Every file belongs to one of two components, as the Debian
# packages split them: `programs` (the programs, fonts, manual pages and documentation) and
# `development` (headers, libraries, the CMake package and vecfont.pc).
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
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS vecfont RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# Headers are reached as <vecfont/...> alike in the source tree (the folder vecfont/ holds the
# library's layers) and in <prefix>/include. Only public headers are installed: the compiled
# form of macros (draw_cache.h) is the run time's own, and what the pieces of the font-source
# compiler share (fontsource_types.h) is fontkit's own.
install(FILES ${PROJECT_SOURCE_DIR}/vecfont/vecfont.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecfont
  COMPONENT development)
foreach(dir services toolbox fontkit typeset writers)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/vecfont/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecfont/${dir} COMPONENT development
    FILES_MATCHING PATTERN "*.h" PATTERN "draw_cache.h" EXCLUDE
    PATTERN "fontsource_types.h" EXCLUDE)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/vecfont/backends/headless.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vecfont/backends COMPONENT development)

# The fonts, once built into the source tree's fonts folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/fonts/ DESTINATION ${VECFONT_INSTALL_FONTDIR}
  COMPONENT programs FILES_MATCHING PATTERN "*.VEC")
# The library of Hershey fonts in their own units, keyed by Unicode.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/fonts/hershey DESTINATION ${VECFONT_INSTALL_FONTDIR}
  COMPONENT programs FILES_MATCHING PATTERN "*.glyphs")
# The Hershey fonts' licence asks for its acknowledgements to go with the font data.
install(FILES ${PROJECT_SOURCE_DIR}/fonts/HERSHEY.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vecfont
  COMPONENT programs)

install(EXPORT vecfontTargets NAMESPACE vecfont:: DESTINATION ${VECFONT_INSTALL_CMAKEDIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vecfont-config.cmake.in
  ${PROJECT_BINARY_DIR}/vecfont-config.cmake
  INSTALL_DESTINATION ${VECFONT_INSTALL_CMAKEDIR}
  PATH_VARS VECFONT_INSTALL_FONTDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vecfont-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vecfont-config.cmake
  ${PROJECT_BINARY_DIR}/vecfont-config-version.cmake
  DESTINATION ${VECFONT_INSTALL_CMAKEDIR} COMPONENT development)

# The .pc file holds the prefix it is installed under, as pkg-config expects (a system root
# given to pkg-config is put before it), and its other folders relative to ${prefix}. The
# prefix is known only when installing (`cmake --install --prefix`, or the package's /usr), so
# the file is finished then: the configured template keeps @CMAKE_INSTALL_PREFIX@ for it.
set(VECFONT_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vecfont.pc.in ${PROJECT_BINARY_DIR}/vecfont.pc.in @ONLY)
install(CODE "
  configure_file(\"${PROJECT_BINARY_DIR}/vecfont.pc.in\" \"${PROJECT_BINARY_DIR}/pkgconfig/vecfont.pc\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
       FILES \"${PROJECT_BINARY_DIR}/pkgconfig/vecfont.pc\")"
  COMPONENT development)
