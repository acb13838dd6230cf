# The Debian package of Divavadi: `cpack -G DEB` in a build directory; scripts/package.sh builds it with Debian's flags.

# Every package's copyright file, in Debian's machine-readable format (DEP-5), made from LICENSE: its copyright
# line, and the MIT licence's text, which Debian calls Expat, its blank lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([0-9][0-9, -]*[0-9]) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE is not the MIT licence with one line 'Copyright (c) YEARS HOLDER': "
        "the package's copyright file is made from it")
endif()
string(REPLACE "\n\n" "\n.\n" licence_text "${CMAKE_MATCH_3}")
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Divavadi\n"
    "\n"
    "Files: *\n"
    "Copyright: ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n"
    "License: Expat\n"
    "${licence_text}\n")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
unset(licence)
unset(licence_text)

# The maintainer, from cmake/Options.cmake; a build that keeps the placeholder says so.
set(divavadi_maintainer "${DIVAVADI_PACKAGE_MAINTAINER_NAME} <${DIVAVADI_PACKAGE_MAINTAINER_EMAIL}>")
if(DIVAVADI_PACKAGE_MAINTAINER_EMAIL STREQUAL "noreply@divavadi.invalid")
    message(STATUS "Package maintainer: ${divavadi_maintainer}, a placeholder "
        "(set DIVAVADI_PACKAGE_MAINTAINER_NAME and DIVAVADI_PACKAGE_MAINTAINER_EMAIL)")
endif()

# The package's own changelog, in Debian's form, one entry for each release in NEWS, newest first: its latest date
# is the package's SOURCE_DATE_EPOCH (scripts/package.sh). It says only what it is; the release notes are NEWS.
# The entries hold semicolons, so they are joined as one string, not as a CMake list.
set(changelog "")
set(separator "")
foreach(release IN LISTS DIVAVADI_RELEASES)
    string(REGEX REPLACE "=.*" "" release_version "${release}")
    string(REGEX REPLACE ".*=" "" release_date "${release}")
    divavadi_date_epoch(${release_date} release_epoch release_rfc2822)
    string(APPEND changelog "${separator}"
        "divavadi (${release_version}) unstable; urgency=medium\n\n"
        "  * The Debian package of Divavadi ${release_version}, as the game's own build\n"
        "    makes it. This changelog belongs to the package; the game's release\n"
        "    notes, for players and packagers, are NEWS.gz beside it.\n\n"
        " -- ${divavadi_maintainer}  ${release_rfc2822}\n")
    set(separator "\n")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog "${changelog}")
# A package's changelog.gz is its Debian changelog.
divavadi_gzip(${PROJECT_BINARY_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
unset(changelog)
unset(separator)
unset(release)
unset(release_version)
unset(release_date)
unset(release_epoch)
unset(release_rfc2822)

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${divavadi_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries (Qt, libjpeg, the C++ runtime) are read off the binary by dpkg-shlibdeps; the font is not a
# library, so it is the one dependency named by hand: the interface is in Cyrillic and needs a font that has it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")

include(CPack)
