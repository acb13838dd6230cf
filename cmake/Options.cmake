# Every option and cache value of the build, in one place: what a developer switches on and what a
# distributor sets.

# --- What is built ---
# A plain build is the game alone; the presets that want the tests and the benchmarks turn them on.
option(BUILD_TESTING "Build the tests in tests/" OFF)
option(DIVAVADI_BUILD_BENCHMARKS "Build the benchmarks in bench/" OFF)
option(DIVAVADI_WERROR "Treat compiler warnings as errors" OFF)
# Formatting and clang-tidy look at the sources, not at a build: one build's run is enough.
option(DIVAVADI_LINT "With the tests: check formatting and run clang-tidy as a test" ON)

# --- What a distributor sets ---
# Debian keeps games apart from other programs, in /usr/games (and /usr/local/games), both on its users' PATH;
# relative to the install prefix, or absolute, as GNUInstallDirs' directories are.
set(DIVAVADI_INSTALL_BINDIR games CACHE STRING "Where the binary goes (bin where no games folder is on PATH)")
# The texts that name the author in the About window; whatever they hold, the generated header keeps them as
# string literals, and the window shows them as plain text.
set(DIVAVADI_ABOUT_INSTITUTION "Учебная мастерская «Дивавади»" CACHE STRING
    "About window: the author's institution (the default is a placeholder)")
set(DIVAVADI_ABOUT_STUDIES "Студент второго курса, группа ПИ-21" CACHE STRING
    "About window: course and group (the default is a placeholder)")
set(DIVAVADI_ABOUT_AUTHOR "Разработчики Дивавади" CACHE STRING
    "About window: the author's name (the default is a placeholder)")
set(DIVAVADI_ABOUT_EMAIL "divavadi@example.org" CACHE STRING
    "About window: the author's mail address (the default is a placeholder)")
# Where software centres send a player for more: the metadata's homepage, which AppStream 1.0 requires.
set(DIVAVADI_HOMEPAGE "https://divavadi.example.org/" CACHE STRING
    "The game's homepage, for its AppStream metadata (the default is a placeholder)")
# Who answers for the Debian package: its Maintainer field and its changelog's entries. Both defaults are
# placeholders (the address is in the .invalid domain, which no mail reaches).
set(DIVAVADI_PACKAGE_MAINTAINER_NAME "The Divavadi developers" CACHE STRING
    "The package's maintainer, for its control file and changelog (the default is a placeholder)")
set(DIVAVADI_PACKAGE_MAINTAINER_EMAIL "noreply@divavadi.invalid" CACHE STRING
    "The package maintainer's mail address (the default is a placeholder)")
