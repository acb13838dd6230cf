# The game's version in every form it is shown in, from project(VERSION) and DIVAVADI_VERSION_STAGE, and the
# release date, read from the release notes (NEWS), whose first entry must be this version's.
#
#   DIVAVADI_VERSION        1.2~beta   packages, --version, the AppStream release, the manual page, the tarball
#   DIVAVADI_VERSION_TEXT   1.2 beta   the About window
#   DIVAVADI_VERSION_WINDOWS 1.2-beta  on Windows: the installer's file name, the version resources' texts,
#                                      the installer's and Apps & features' version (a tilde is the mark of
#                                      Windows's 8.3 short names, and a space would split a file name)
#   DIVAVADI_RELEASE_DATE   2026-12-21 the AppStream release and the manual page
#   DIVAVADI_RELEASES       every release in NEWS, newest first, as VERSION=YYYY-MM-DD (the package's changelog)
#   DIVAVADI_VERSION_QUAD   1.2.0.0    the Windows version resources, of the program and of its installer

set(DIVAVADI_VERSION_QUAD)
foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        list(APPEND DIVAVADI_VERSION_QUAD 0)
    else()
        list(APPEND DIVAVADI_VERSION_QUAD ${PROJECT_VERSION_${part}})
    endif()
endforeach()
list(JOIN DIVAVADI_VERSION_QUAD "." DIVAVADI_VERSION_QUAD)
unset(part)

if(DIVAVADI_VERSION_STAGE)
    # "~" makes dpkg (and AppStream) order a pre-release before the final version.
    set(DIVAVADI_VERSION "${PROJECT_VERSION}~${DIVAVADI_VERSION_STAGE}")
    set(DIVAVADI_VERSION_TEXT "${PROJECT_VERSION} ${DIVAVADI_VERSION_STAGE}")
    set(DIVAVADI_VERSION_WINDOWS "${PROJECT_VERSION}-${DIVAVADI_VERSION_STAGE}")
else()
    set(DIVAVADI_VERSION "${PROJECT_VERSION}")
    set(DIVAVADI_VERSION_TEXT "${PROJECT_VERSION}")
    set(DIVAVADI_VERSION_WINDOWS "${PROJECT_VERSION}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ReleaseDate.cmake)

# NEWS: a heading "VERSION (YYYY-MM-DD)" opens each release's entry, the newest first.
set(DIVAVADI_NEWS ${PROJECT_SOURCE_DIR}/NEWS)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DIVAVADI_NEWS})
file(STRINGS ${DIVAVADI_NEWS} news_headings REGEX "^[0-9][^ ]* \\([^)]*\\)$")
set(DIVAVADI_RELEASES "")
foreach(heading IN LISTS news_headings)
    string(REGEX REPLACE "^([^ ]+) \\(([^)]*)\\)$" "\\1" release_version "${heading}")
    string(REGEX REPLACE "^([^ ]+) \\(([^)]*)\\)$" "\\2" release_date "${heading}")
    divavadi_date_epoch("${release_date}" release_epoch release_rfc2822)
    list(APPEND DIVAVADI_RELEASES "${release_version}=${release_date}")
endforeach()
list(LENGTH DIVAVADI_RELEASES release_count)
if(release_count EQUAL 0)
    message(FATAL_ERROR "NEWS has no release entry: each opens with a line 'VERSION (YYYY-MM-DD)'.")
endif()
list(GET DIVAVADI_RELEASES 0 latest)
string(REGEX REPLACE "=.*" "" latest_version "${latest}")
if(NOT latest_version STREQUAL DIVAVADI_VERSION)
    message(FATAL_ERROR "The version is ${DIVAVADI_VERSION} but the first entry of NEWS is for "
        "'${latest_version}': give the release its entry in NEWS.")
endif()
string(REGEX REPLACE ".*=" "" DIVAVADI_RELEASE_DATE "${latest}")
unset(news_headings)
unset(heading)
unset(release_version)
unset(release_date)
unset(release_epoch)
unset(release_rfc2822)
unset(release_count)
unset(latest)
unset(latest_version)

# The version as the program states it (--version, the About window), for every target that links
# divavadi_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/version/Version.h @ONLY)
add_library(divavadi_version INTERFACE)
target_include_directories(divavadi_version INTERFACE ${PROJECT_BINARY_DIR}/version)
