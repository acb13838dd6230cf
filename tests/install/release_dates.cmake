# The release date as the package takes it (cmake/ReleaseDate.cmake: SOURCE_DATE_EPOCH and the changelog's date),
# against date(1) for days around the turns of months, years and leap days, and dates that are no day refused.
# Usage: cmake -DSOURCE_DIR=... -P release_dates.cmake   (with -DREFUSE=DATE it only converts DATE, to be refused)
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/ReleaseDate.cmake)

if(DEFINED REFUSE)
    divavadi_date_epoch("${REFUSE}" epoch rfc2822)
    return()
endif()

set(failures 0)
# date's names in the C locale's English, as the changelog's must be.
set(ENV{LC_ALL} C)
foreach(date 1970-01-01 1970-03-01 1999-12-31 2000-01-01 2000-02-29 2000-03-01 2023-02-28 2024-02-29 2024-03-01
        2026-12-21 2038-01-19 2100-02-28 2100-03-01 2400-02-29)
    divavadi_date_epoch(${date} epoch rfc2822)
    execute_process(COMMAND date -u -d ${date} "+%s|%a, %d %b %Y %H:%M:%S +0000" OUTPUT_VARIABLE want
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT "${epoch}|${rfc2822}" STREQUAL want)
        message(SEND_ERROR "${date}: '${epoch}|${rfc2822}', date(1) says '${want}'")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

foreach(date 2100-02-29 2023-02-29 2026-04-31 2026-13-01 2026-00-10 2026-01-00 2026-01-32 1969-12-31 2026-1-01
        26-01-01 "")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-DREFUSE=${date}" -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
        message(SEND_ERROR "'${date}' was taken as a date")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "release dates: ${failures} case(s) failed")
endif()
message(STATUS "release dates: every case agrees with date(1), every non-date refused")
