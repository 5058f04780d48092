# The programs as a package for people, and the Debian packages that `make package` builds:
#   vecfont           the programs, the fonts, the manual pages (made from the programs' own
#                     --help with help2man) and the documentation   (component `programs`)
#   libvecfont-dev    headers, static libraries, the CMake package and vecfont.pc
#                     (component `development`)
# Each carries the copyright file and the changelog of debian/ in /usr/share/doc/PACKAGE.
set(VECFONT_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vecfont)
set(VECFONT_DEV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/libvecfont-dev)

install(TARGETS vecfont-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/vecfont/services/console_font.NOTICE
  DESTINATION ${VECFONT_DOCDIR} COMPONENT programs)
# The README's links lead to docs/ (pages and their pictures) and to the fonts' own page, so
# they go beside it.
file(GLOB VECFONT_DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
  ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${VECFONT_DOC_PAGES} DESTINATION ${VECFONT_DOCDIR}/docs COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/fonts/README.md DESTINATION ${VECFONT_DOCDIR}/fonts
  COMPONENT programs)

# The copyright file (it holds the licence, so LICENSE itself is not installed again) and the
# changelog, compressed without a time stamp as Debian keeps it.
find_program(VECFONT_GZIP gzip)
set(VECFONT_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${VECFONT_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND ${VECFONT_GZIP} -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > ${VECFONT_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(vecfont_changelog ALL DEPENDS ${VECFONT_CHANGELOG})
foreach(pair "programs|${VECFONT_DOCDIR}" "development|${VECFONT_DEV_DOCDIR}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 docdir)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${docdir} COMPONENT ${component})
  install(FILES ${VECFONT_CHANGELOG} DESTINATION ${docdir} COMPONENT ${component})
endforeach()
# A release names its version in the changelog first: a package whose changelog disagrees with
# its version would describe another release.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog VECFONT_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VECFONT_CHANGELOG_TOP MATCHES "^vecfont \\(${PROJECT_VERSION}\\) ")
  message(WARNING "debian/changelog begins with \"${VECFONT_CHANGELOG_TOP}\", not with version "
    "${PROJECT_VERSION}: add an entry for it")
endif()

# Installed static libraries carry plain objects only. The optimised build's objects also hold
# link-time-optimisation code (-ffat-lto-objects), which only the very compiler version that
# wrote it can read and which makes every program linking them slow to link; it is removed
# here. A stripping install (`cmake --install --strip`, the package) also drops debugging data,
# as Debian's dh_strip does.
install(CODE "
  file(GLOB archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libvecfont_*.a\")
  set(strip_debug)
  if(CMAKE_INSTALL_DO_STRIP)
    set(strip_debug --strip-debug --remove-section=.comment --remove-section=.note)
  endif()
  foreach(archive IN LISTS archives)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" \${strip_debug} --enable-deterministic-archives
        \"--remove-section=.gnu.lto_*\" \"--remove-section=.gnu.debuglto_*\"
        \"--strip-symbol=__gnu_lto_v1\" \"--strip-symbol=__gnu_lto_slim\" \${archive}
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"\${archive}: the link-time-optimisation sections could not be removed\")
    endif()
  endforeach()"
  COMPONENT development)
# The programs lose what dh_strip removes beyond the symbols that CPack's stripping takes.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program vecfont vecfont-demo)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR \"\${program}: could not be stripped\")
      endif()
    endforeach()
  endif()"
  COMPONENT programs)

# Manual pages: vecfont(1) and vecfont-demo(6), compressed as Debian keeps them.
find_program(VECFONT_HELP2MAN help2man)
if(VECFONT_HELP2MAN AND VECFONT_GZIP AND NOT CMAKE_CROSSCOMPILING)
  set(VECFONT_MAN_DIR ${PROJECT_BINARY_DIR}/man)
  set(VECFONT_MAN_PAGES)
  foreach(page "vecfont|1|vector fonts of DRAW macros: draw, set texts, check, show, make and convert fonts"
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
    install(FILES ${output}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
      COMPONENT programs)
  endforeach()
  add_custom_target(vecfont_man ALL DEPENDS ${VECFONT_MAN_PAGES})
else()
  message(STATUS "no manual pages: they need help2man and gzip (scripts/install-deps.sh installs
  them) and programs that run where they are built")
endif()

# The Debian packages, one a component. The programs' dependencies on shared libraries are
# found by dpkg-shlibdeps; SDL2 is loaded only when a window opens, so it is recommended, not
# required. The development package needs what the CMake package finds (find_dependency) and
# vecfont.pc requires, and the fonts its VECFONT_FONT_DIR names.
set(VECFONT_PACKAGE_CONTACT
  "the vecfont maintainers <maintainers@users.noreply.c-seed-b2e43221.example>"
  CACHE STRING "the Maintainer of the Debian packages")
set(VECFONT_DEV_DEPENDS "libpng-dev" CACHE STRING
  "what libvecfont-dev depends on beside vecfont: the -dev packages its CMake package finds")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vecfont)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the vecfont authors")
set(CPACK_PACKAGE_CONTACT "${VECFONT_PACKAGE_CONTACT}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed through DESTDIR under the real prefix, so that vecfont.pc names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL programs development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vecfont)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
# Cairo draws the PDF of `vecfont text`, and libpng encodes every picture; both are loaded at
# run time (dlopen), so dpkg-shlibdeps cannot see them. Their headers are used privately, so the
# development package needs no libcairo2-dev. AGG, which rasterises the anti-aliased PNG, is
# linked statically, as Debian ships it: the programs need no package for it, and the
# development package needs libagg-dev for the writers' archive.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "libcairo2, libpng16-16")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "vector fonts made of graphics macros, with a demonstration
Fonts whose glyphs are strings of the graphics macro language of an old BASIC
dialect's DRAW statement, drawn on an emulated run time of that dialect.
.
The vecfont tool draws macros, sets texts as pictures (PNG, SVG) and as files
for pen plotters and engraving machines (HPGL, G-code), and checks, shows,
compiles, imports and exports fonts. vecfont-demo shows every text routine at
work, in a window or headless. Eight fonts come with them: three of their own
and five converted Hershey fonts.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvecfont-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "vecfont (= ${PROJECT_VERSION}), ${VECFONT_DEV_DEPENDS}, libagg-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "vector fonts made of graphics macros: development files
The C++ library behind the vecfont programs: an emulated run time of an old
BASIC dialect's graphics, its DRAW macro language and the text routines on
it, the font kit (reading, checking and compiling fonts), and writers of PNG,
SVG, HPGL and G-code.
.
This package holds the headers, the static libraries, a CMake package
(find_package(vecfont)) and a pkg-config file (vecfont.pc).")
include(CPack)
