# Debian's hardening flags (those of `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags`)
# for every optimised build, so that the programs of a package built from any build folder are
# hardened: stack protector and stack-clash checks, fortified libc calls, position-independent
# code and executables, and a read-only relocation table bound at start-up. Sanitizer and fuzz
# builds instrument the code their own way and go without.
option(VECFONT_HARDENING "Build with Debian's hardening flags (optimised builds)" ON)
if(VECFONT_HARDENING AND NOT VECFONT_SANITIZE AND NOT VECFONT_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  # Fortified calls need the optimiser; undefine first so that a level given by the compiler's
  # own defaults is not redefined.
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
