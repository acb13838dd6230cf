# The Windows installer, divavadi-VERSION-setup.exe, made by NSIS's makensis from installer/divavadi.nsi.in:
# the stripped divavadi.exe, the licence of the game and of what is linked into it.

find_program(DIVAVADI_MAKENSIS makensis)
if(NOT DIVAVADI_MAKENSIS)
    message(FATAL_ERROR "makensis was not found: install the Debian package nsis")
endif()

# "1.2~beta" names the file as "1.2-beta": a tilde is the short-name mark of Windows' 8.3 file names.
string(REPLACE "~" "-" file_version "${DIVAVADI_VERSION}")
set(DIVAVADI_INSTALLER ${CMAKE_BINARY_DIR}/divavadi-${file_version}-setup.exe)
set(numbers "${PROJECT_VERSION_MAJOR}" "${PROJECT_VERSION_MINOR}" "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}")
list(TRANSFORM numbers REPLACE "^$" 0)
list(JOIN numbers "." DIVAVADI_VERSION_QUAD)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE DIVAVADI_COPYRIGHT LIMIT_COUNT 1 REGEX "^Copyright ")
set(DIVAVADI_ICON ${PROJECT_SOURCE_DIR}/resources/icons/divavadi.ico)
set(DIVAVADI_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(stage ${CMAKE_BINARY_DIR}/installer)
set(DIVAVADI_STAGED_EXE ${stage}/divavadi.exe)

# Qt, libjpeg-turbo and MinGW-w64's thread library are linked into divavadi.exe: their Debian copyright
# files, which the toolchain keeps beside its libraries, travel with it.
set(DIVAVADI_THIRD_PARTY ${stage}/THIRD-PARTY.txt)
file(GLOB third_party ${QT6_INSTALL_PREFIX}/share/licenses/*.copyright)
list(APPEND third_party /usr/share/doc/mingw-w64-x86-64-dev/copyright)
set(notice "divavadi.exe holds code of Qt (qtbase), libjpeg-turbo and MinGW-w64 (winpthreads), linked in\n"
    "statically. Their copyright and licence texts follow, as Debian ships their sources.\n")
file(WRITE ${DIVAVADI_THIRD_PARTY}.new "${notice}")
foreach(file IN LISTS third_party)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "The installer's licence texts: ${file} is missing")
    endif()
    get_filename_component(name ${file} NAME_WE)
    if(name STREQUAL "copyright")
        set(name mingw-w64)
    endif()
    file(READ ${file} text)
    file(APPEND ${DIVAVADI_THIRD_PARTY}.new "\n==== ${name} ====\n\n${text}")
endforeach()
file(COPY_FILE ${DIVAVADI_THIRD_PARTY}.new ${DIVAVADI_THIRD_PARTY} ONLY_IF_DIFFERENT)
file(REMOVE ${DIVAVADI_THIRD_PARTY}.new)

configure_file(${PROJECT_SOURCE_DIR}/installer/divavadi.nsi.in ${stage}/divavadi.nsi @ONLY)
add_custom_command(OUTPUT ${DIVAVADI_INSTALLER}
    COMMAND ${CMAKE_STRIP} -o ${DIVAVADI_STAGED_EXE} $<TARGET_FILE:divavadi>
    COMMAND ${DIVAVADI_MAKENSIS} -V2 -NOCD ${stage}/divavadi.nsi
    DEPENDS divavadi ${stage}/divavadi.nsi ${DIVAVADI_THIRD_PARTY} ${DIVAVADI_LICENSE} ${DIVAVADI_ICON}
    WORKING_DIRECTORY ${stage}
    COMMENT "makensis: ${DIVAVADI_INSTALLER}"
    VERBATIM)
add_custom_target(installer ALL DEPENDS ${DIVAVADI_INSTALLER})
unset(numbers)
unset(file_version)
unset(notice)
