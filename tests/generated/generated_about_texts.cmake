# cmake -P: the About texts header made from hostile values compiles, and its literals hold the values byte for byte.
# -DSOURCE_DIR=the project, -DWORK_DIR=a scratch folder, -DCXX=the C++ compiler.
include(${SOURCE_DIR}/cmake/EscapeCString.cmake)

string(ASCII 13 CR)
string(ASCII 10 LF)
string(ASCII 9 TAB)
string(ASCII 1 SOH)
string(ASCII 27 ESC)
string(ASCII 127 DEL)
foreach(code RANGE 1 31)
    string(ASCII ${code} byte)
    string(APPEND every_control "${byte}")
endforeach()

# A carriage return, CR LF before a directive, markup, quotes and backslashes; a control byte
# followed by digits (an escape that ran on would swallow them); a trigraph; every control byte.
set(DIVAVADI_ABOUT_INSTITUTION "Учебная мастерская${CR}${LF}#error the value became a directive${CR}${LF}")
set(DIVAVADI_ABOUT_STUDIES "<img src=\"/usr/share/pixmaps/debian-logo.png\"><b>bold</b> &amp; \"quoted\" \\n \\")
set(DIVAVADI_ABOUT_AUTHOR "${SOH}7${ESC}12${DEL}0${TAB}tab ??= ??/ ${CR}only CR")
set(DIVAVADI_ABOUT_EMAIL "${every_control}${DEL}; @DIVAVADI_ABOUT_AUTHOR_C@ \${x} */ // end")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
divavadi_configure_c_strings(${SOURCE_DIR}/ui/AboutTexts.h.in ${WORK_DIR}/AboutTexts.h
    DIVAVADI_ABOUT_INSTITUTION DIVAVADI_ABOUT_STUDIES DIVAVADI_ABOUT_AUTHOR DIVAVADI_ABOUT_EMAIL)

execute_process(
    COMMAND ${CXX} -std=c++17 -Wall -Wextra -Werror -pedantic -I${WORK_DIR}
        ${SOURCE_DIR}/tests/generated/print_about_texts.cpp -o ${WORK_DIR}/print_about_texts
    RESULT_VARIABLE compiled OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT compiled EQUAL 0)
    file(READ ${WORK_DIR}/AboutTexts.h header)
    message(FATAL_ERROR "the generated header does not compile:\n${output}\nThe header:\n${header}")
endif()
execute_process(COMMAND ${WORK_DIR}/print_about_texts ${WORK_DIR} RESULT_VARIABLE printed)
if(NOT printed EQUAL 0)
    message(FATAL_ERROR "print_about_texts failed: ${printed}")
endif()

set(failures 0)
foreach(name INSTITUTION STUDIES AUTHOR EMAIL)
    file(READ ${WORK_DIR}/${name} got HEX)
    string(HEX "${DIVAVADI_ABOUT_${name}}" expected)
    if(got STREQUAL expected)
        message(STATUS "DIVAVADI_ABOUT_${name}: the literal holds the value's bytes")
    else()
        message(SEND_ERROR "DIVAVADI_ABOUT_${name}: the literal holds\n  ${got}\nexpected\n  ${expected}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the 4 texts differ")
endif()
