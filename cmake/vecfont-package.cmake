# The programs as a package for people: both programs, the licence and the README under
# share/doc/vecfont, manual pages made from the programs' own --help (help2man), and the Debian
# package that `make package` builds (build/vecfont_VERSION_ARCH.deb).
install(TARGETS vecfont-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vecfont)
install(FILES ${PROJECT_SOURCE_DIR}/vecfont/services/console_font.NOTICE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vecfont)

# Manual pages: vecfont(1) and vecfont-demo(6), compressed as Debian keeps them.
find_program(VECFONT_HELP2MAN help2man)
find_program(VECFONT_GZIP gzip)
if(VECFONT_HELP2MAN AND VECFONT_GZIP AND NOT CMAKE_CROSSCOMPILING)
  set(VECFONT_MAN_DIR ${PROJECT_BINARY_DIR}/man)
  set(VECFONT_MAN_PAGES)
  foreach(page "vecfont|1|vector fonts of DRAW macros: draw, render, check, sheet and compile"
               "vecfont-demo|6|the vector font demonstration, in a window or headless")
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 program)
    list(GET page 1 section)
    list(GET page 2 summary)
    set(output ${VECFONT_MAN_DIR}/${program}.${section})
    # The tool's page also holds each subcommand's own --help. The pages name the installed
    # font folder in general terms, not the folder of this build.
    set(env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            VECFONT_FONT_DIR=PREFIX/${CMAKE_INSTALL_DATADIR}/vecfont/fonts)
    set(include ${VECFONT_MAN_DIR}/${program}.include)
    set(commands)
    set(includeOption)
    if(program STREQUAL "vecfont")
      set(commands COMMAND ${env} ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vecfont>
                   -DOUTPUT=${include} -P ${PROJECT_SOURCE_DIR}/cmake/vecfont-man-commands.cmake)
      set(includeOption --include=${include})
    endif()
    add_custom_command(OUTPUT ${output}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VECFONT_MAN_DIR}
      ${commands}
      COMMAND ${env} ${VECFONT_HELP2MAN} --no-info --no-discard-stderr --section=${section}
              --name=${summary} ${includeOption} --output=${output} $<TARGET_FILE:${program}>
      COMMAND ${VECFONT_GZIP} -9nf ${output}
      DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/vecfont-man-commands.cmake
      COMMENT "Manual page ${program}(${section})"
      VERBATIM)
    list(APPEND VECFONT_MAN_PAGES ${output}.gz)
    install(FILES ${output}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(vecfont_man ALL DEPENDS ${VECFONT_MAN_PAGES})
else()
  message(STATUS "no manual pages: they need help2man and gzip (scripts/install-deps.sh installs
  them) and programs that run where they are built")
endif()

# The Debian package. Its dependencies on shared libraries are found by dpkg-shlibdeps; SDL2 is
# loaded only when a window opens, so it is recommended, not required.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vecfont)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the vecfont authors")
set(CPACK_PACKAGE_CONTACT "the vecfont authors <vecfont@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vector fonts made of graphics macros, with a demonstration")
set(CPACK_PACKAGE_DESCRIPTION
  "A toolbox that draws text with fonts whose glyphs are strings of the graphics macro language \
of an old BASIC dialect's DRAW statement, on an emulated run time: the vecfont tool to draw \
macros, set texts, check, show and compile fonts; the vecfont-demo demonstration; and the \
C++ library with its headers, for programs of one's own.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
# Programs built against the installed library link libpng too.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libpng-dev, pkgconf")
include(CPack)
