# The Debian package of Divavadi: `cpack -G DEB` in a build directory; scripts/package.sh builds it with Debian's flags.

# Debian wants the licence at this path in every package.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME divavadi)
set(CPACK_PACKAGE_VERSION "${DIVAVADI_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Divavadi developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding fifteen puzzle game")
# Kept in lines under 80 columns, as Debian shows the long description unwrapped.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Divavadi is the sliding fifteen puzzle: fifteen numbered tiles and one"
    "empty cell on a 4 x 4 board. Click a tile next to the empty cell to slide"
    "it there, and bring the tiles back into order in as few moves as you can."
    "The game's windows are in Russian.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# Debian ships programs without their symbols (they go to a separate debug package, if any).
set(CPACK_STRIP_FILES ON)
# ... and strips them as dh_strip does, which also drops the compiler's .comment and the .note section.
set(divavadi_bindir "${DIVAVADI_INSTALL_BINDIR}")
if(NOT IS_ABSOLUTE "${divavadi_bindir}")
    set(divavadi_bindir "\${CMAKE_INSTALL_PREFIX}/${divavadi_bindir}")
endif()
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}${divavadi_bindir}/$<TARGET_FILE_NAME:divavadi>\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Divavadi developers <noreply@divavadi.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries (Qt, libjpeg, the C++ runtime) are read off the binary by dpkg-shlibdeps; the font is not a
# library, so it is the one dependency named by hand: the interface is in Cyrillic and needs a font that has it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")

include(CPack)
