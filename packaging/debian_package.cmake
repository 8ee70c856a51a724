# The Debian package: `cpack -G DEB` in a build directory (the package preset does it)
# makes recmint_<version>_<arch>.deb from what `cmake --install` installs, with the
# dependencies that dpkg-shlibdeps finds in the program (none when it is static).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME recmint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The recmint authors")
set(CPACK_PACKAGE_CONTACT ${RECMINT_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The recmint authors <${RECMINT_CONTACT}>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "arduino-mk, arduino-core-avr, gcc-avr, avr-libc, simavr, simh, bash-completion")
# The summary line, then the long description; CPack indents it as dpkg wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "convert PDP-11 program code into C records for an Arduino
recmint reads a MACRO-11 assembler listing or a paper tape in the DEC
absolute-loader format and writes one C source file: a PROGMEM record per
contiguous block of PDP-11 words and a record list with the entry address,
for an Arduino firmware that emulates a PDP-11.

The package holds the program, its man page, the firmware header
pdp11data.h, an example sketch for the Arduino Mega 2560, a script that
runs a converted program in SIMH's PDP-11 simulator and a bash
completion.")
# Debian's layout on top of the installed tree: a stripped program, compressed man page
# and changelog.
set(CPACK_RECMINT_STRIP ${CMAKE_STRIP})
set(CPACK_RECMINT_STATIC_PROGRAM ${recmint_fully_static})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake)
include(CPack)
