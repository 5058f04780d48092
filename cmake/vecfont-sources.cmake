# The library's source lists and where the font kit looks for fonts, written once for the main
# build, the fuzz build and the browser build. Set VECFONT_ROOT to the source tree's top first.
file(GLOB VECFONT_SERVICES_SOURCES CONFIGURE_DEPENDS ${VECFONT_ROOT}/vecfont/services/*.cpp)
file(GLOB VECFONT_TOOLBOX_SOURCES CONFIGURE_DEPENDS ${VECFONT_ROOT}/vecfont/toolbox/*.cpp)
file(GLOB VECFONT_FONTKIT_SOURCES CONFIGURE_DEPENDS ${VECFONT_ROOT}/vecfont/fontkit/*.cpp)
file(GLOB VECFONT_TYPESET_SOURCES CONFIGURE_DEPENDS ${VECFONT_ROOT}/vecfont/typeset/*.cpp)
file(GLOB VECFONT_RUNS_SOURCES CONFIGURE_DEPENDS ${VECFONT_ROOT}/vecfont/runs/*.cpp)
# The writers that need no library beyond the standard one (files, SVG, HPGL, G-code); PNG
# and the pictures of a run (snapshots.cpp) need libpng, the anti-aliased pictures
# (drawing_png.cpp) AGG, and PDF and the reference pictures (cairo*.cpp) Cairo.
file(GLOB VECFONT_TEXT_WRITER_SOURCES CONFIGURE_DEPENDS ${VECFONT_ROOT}/vecfont/writers/*.cpp)
list(FILTER VECFONT_TEXT_WRITER_SOURCES EXCLUDE REGEX ".*/(png|snapshots|drawing_png|cairo[^/]*)\\.cpp$")
set(VECFONT_PNG_WRITER_SOURCES ${VECFONT_ROOT}/vecfont/writers/png.cpp
  ${VECFONT_ROOT}/vecfont/writers/snapshots.cpp ${VECFONT_ROOT}/vecfont/writers/drawing_png.cpp)
file(GLOB VECFONT_CAIRO_WRITER_SOURCES CONFIGURE_DEPENDS ${VECFONT_ROOT}/vecfont/writers/cairo*.cpp)
# Everything below the programs that any build compiles: run time, toolbox, font kit,
# typesetting, and the runs the tool and the browser module share.
set(VECFONT_CORE_SOURCES ${VECFONT_SERVICES_SOURCES} ${VECFONT_TOOLBOX_SOURCES}
    ${VECFONT_FONTKIT_SOURCES} ${VECFONT_TYPESET_SOURCES} ${VECFONT_RUNS_SOURCES})

# vecfont_font_folders(TARGET SCOPE DATADIR SOURCE_FONT_DIR INSTALLED_FONT_DIR): where
# fontDirectory() looks, beside an installed program (DATADIR relative to its prefix), in the
# source tree, and in the installation the build is for.
function(vecfont_font_folders target scope datadir source_dir installed_dir)
  target_compile_definitions(${target} ${scope}
    VECFONT_INSTALL_DATADIR="${datadir}"
    VECFONT_SOURCE_FONT_DIR="${source_dir}"
    VECFONT_INSTALLED_FONT_DIR="${installed_dir}")
endfunction()
