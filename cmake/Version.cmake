# The game's version in every form it is shown in, from project(VERSION) and DIVAVADI_VERSION_STAGE, and
# the release date, read from the changelog entry that the version must have.
#
#   DIVAVADI_VERSION       1.2~beta   packages, --version, the AppStream release, the manual page
#   DIVAVADI_VERSION_TEXT  1.2 beta   the About window
#   DIVAVADI_RELEASE_DATE  2026-12-21 the AppStream release and the manual page

if(DIVAVADI_VERSION_STAGE)
    # "~" makes dpkg (and AppStream) order a pre-release before the final version.
    set(DIVAVADI_VERSION "${PROJECT_VERSION}~${DIVAVADI_VERSION_STAGE}")
    set(DIVAVADI_VERSION_TEXT "${PROJECT_VERSION} ${DIVAVADI_VERSION_STAGE}")
else()
    set(DIVAVADI_VERSION "${PROJECT_VERSION}")
    set(DIVAVADI_VERSION_TEXT "${PROJECT_VERSION}")
endif()

# The changelog's first entry is the release being built: "divavadi (VERSION) DISTRIBUTION; urgency=..."
# and, at its end, " -- NAME <ADDRESS>  Mon, 21 Dec 2026 12:00:00 +0000".
set(DIVAVADI_CHANGELOG ${PROJECT_SOURCE_DIR}/docs/changelog)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DIVAVADI_CHANGELOG})
file(STRINGS ${DIVAVADI_CHANGELOG} changelog_head LIMIT_COUNT 1 REGEX "^divavadi \\(")
string(REGEX REPLACE "^divavadi \\(([^)]*)\\).*" "\\1" changelog_version "${changelog_head}")
if(NOT changelog_version STREQUAL DIVAVADI_VERSION)
    message(FATAL_ERROR "The version is ${DIVAVADI_VERSION} but the first entry of docs/changelog is for "
        "'${changelog_version}': give the release its changelog entry.")
endif()
file(STRINGS ${DIVAVADI_CHANGELOG} changelog_trailer LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "docs/changelog: the first entry's closing line gives no date: '${changelog_trailer}'")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
    message(FATAL_ERROR "docs/changelog: no such month in '${changelog_trailer}'")
endif()
math(EXPR month "${month} + 1")
string(LENGTH "${day}" day_length)
if(day_length EQUAL 1)
    set(day "0${day}")
endif()
if(month LESS 10)
    set(month "0${month}")
endif()
set(DIVAVADI_RELEASE_DATE "${year}-${month}-${day}")
unset(months)
unset(day)
unset(day_length)
unset(month)
unset(year)

# The version as the program states it (--version, the About window), for every target that links
# divavadi_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${PROJECT_BINARY_DIR}/version/Version.h @ONLY)
add_library(divavadi_version INTERFACE)
target_include_directories(divavadi_version INTERFACE ${PROJECT_BINARY_DIR}/version)
