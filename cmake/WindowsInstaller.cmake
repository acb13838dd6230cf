# The Windows installer, divavadi-VERSION-setup.exe, made by NSIS's makensis from installer/divavadi.nsi.in:
# divavadi.exe, the licence of the game and of what is linked into it.

find_program(DIVAVADI_MAKENSIS makensis)
if(NOT DIVAVADI_MAKENSIS)
    message(FATAL_ERROR "makensis was not found: install the Debian package nsis")
endif()

# divavadi.exe is linked without symbols (a third of its size), as the installer ships it: the one in the build
# folder is the very file a player is given.
target_link_options(divavadi PRIVATE -s)

set(DIVAVADI_INSTALLER ${CMAKE_BINARY_DIR}/divavadi-${DIVAVADI_VERSION_WINDOWS}-setup.exe)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE DIVAVADI_COPYRIGHT LIMIT_COUNT 1 REGEX "^Copyright ")
set(DIVAVADI_ICON ${PROJECT_SOURCE_DIR}/resources/icons/divavadi.ico)
set(DIVAVADI_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(DIVAVADI_SIDE_PICTURE ${PROJECT_SOURCE_DIR}/installer/side.bmp)
set(stage ${CMAKE_BINARY_DIR}/installer)
set(DIVAVADI_STAGED_EXE ${stage}/divavadi.exe)

# Qt, libjpeg-turbo and MinGW-w64's thread library are linked into divavadi.exe: their copyright and
# licence texts travel with it, from the Debian packages of the very sources the toolchain was built from.
set(DIVAVADI_THIRD_PARTY ${stage}/THIRD-PARTY.txt)
set(notice "divavadi.exe holds code of Qt (qtbase), libjpeg-turbo and MinGW-w64 (winpthreads), linked in\n"
    "statically. Their copyright and licence texts follow, as Debian gives them with their sources.\n")
file(WRITE ${DIVAVADI_THIRD_PARTY}.new "${notice}")
# Debian 13 renamed Qt's core library package for its 64-bit time: libqt6core6t64.
foreach(part qtbase:libqt6core6t64,libqt6core6 libjpeg-turbo:libjpeg62-turbo mingw-w64:mingw-w64-x86-64-dev)
    string(REPLACE ":" ";" part "${part}")
    list(GET part 0 name)
    list(GET part 1 packages)
    string(REPLACE "," ";" packages "${packages}")
    set(file)
    foreach(package IN LISTS packages)
        if(EXISTS /usr/share/doc/${package}/copyright)
            set(file /usr/share/doc/${package}/copyright)
            break()
        endif()
    endforeach()
    if(NOT file)
        message(FATAL_ERROR "The licence of ${name} for the installer, /usr/share/doc/${package}/copyright, is "
            "missing: install the Debian package ${package}")
    endif()
    file(READ ${file} text)
    file(APPEND ${DIVAVADI_THIRD_PARTY}.new "\n==== ${name} ====\n\n${text}")
endforeach()
file(COPY_FILE ${DIVAVADI_THIRD_PARTY}.new ${DIVAVADI_THIRD_PARTY} ONLY_IF_DIFFERENT)
file(REMOVE ${DIVAVADI_THIRD_PARTY}.new)

configure_file(${PROJECT_SOURCE_DIR}/installer/divavadi.nsi.in ${stage}/divavadi.nsi @ONLY)
add_custom_command(OUTPUT ${DIVAVADI_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:divavadi> ${DIVAVADI_STAGED_EXE}
    COMMAND ${DIVAVADI_MAKENSIS} -V2 -NOCD ${stage}/divavadi.nsi
    DEPENDS divavadi ${stage}/divavadi.nsi ${DIVAVADI_THIRD_PARTY} ${DIVAVADI_LICENSE} ${DIVAVADI_ICON}
        ${DIVAVADI_SIDE_PICTURE}
    WORKING_DIRECTORY ${stage}
    COMMENT "makensis: ${DIVAVADI_INSTALLER}"
    VERBATIM)
add_custom_target(installer ALL DEPENDS ${DIVAVADI_INSTALLER})
unset(notice)
unset(part)
unset(name)
unset(package)
unset(packages)
unset(file)
unset(text)
