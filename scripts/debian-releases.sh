# The Debian releases the game is built, packaged and tested on, oldest first, by codename, with each one's
# number as the docs name it, and testing: CI, scripts/fresh-machine.sh and scripts/install-deps.sh read them here. Sourced.
DEBIAN_RELEASES=(bookworm trixie)
declare -A DEBIAN_RELEASE_NUMBER=([bookworm]=12 [trixie]=13)
# Debian testing, where the package is headed: checked too (CI plays it; docs/releasing.md runs its suites).
DEBIAN_TESTING=forky
