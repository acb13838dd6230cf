# What the Windows build's suites build on, where Debian has no MinGW build of it: GoogleTest from its
# sources, with the suites' own compiler; Qt Test comes with the toolchain's Qt.

set(DIVAVADI_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
if(NOT EXISTS ${DIVAVADI_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources were not found in ${DIVAVADI_GOOGLETEST_SOURCE}: install the Debian "
        "package googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${DIVAVADI_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
divavadi_find_package(qt6-base-dev Qt6 COMPONENTS Test)

# The suites run under Wine, in the prefix scripts/windows.sh makes for the run: their test names are asked of
# them there, when ctest runs, not at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
