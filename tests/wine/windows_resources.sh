#!/usr/bin/env bash
# What divavadi.exe and its installer carry for Windows itself: the program's icon (32 x 32 among its sizes)
# and version resource, the installer's version, the one spelling of the version in both and in the
# installer's name, a program without symbols (as the installer ships it), and no DLL in the program's
# imports that Windows lacks.
# usage: windows_resources.sh DIVAVADI.EXE SETUP.EXE VERSION-NUMBERS VERSION-TEXT PRERELEASE(0|1)
set -euo pipefail
exe=${1:?usage: windows_resources.sh DIVAVADI.EXE SETUP.EXE VERSION-NUMBERS VERSION-TEXT PRERELEASE}
setup=${2:?} numbers=${3:?} text=${4:?} prerelease=${5:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
target=x86_64-w64-mingw32

resources=$("$target-windres" -i "$exe" -O rc) || fail "windres cannot read the resources of $exe"
# A group icon entry is "width height colours pad": 32 x 32 is "\040\040".
grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "divavadi.exe has no icon"
grep -qF '"\040\040' <<<"$resources" || fail "divavadi.exe's icon has no 32 x 32 image"
quad=${numbers//./, }
grep -qx " FILEVERSION $quad" <<<"$resources" || fail "divavadi.exe's file version is not $quad: $(grep FILEVERSION <<<"$resources")"
grep -qx " PRODUCTVERSION $quad" <<<"$resources" || fail "divavadi.exe's product version is not $quad"
flags=$(sed -n 's/^ FILEFLAGS //p' <<<"$resources")
# VS_FF_PRERELEASE is 0x2.
if [[ "$prerelease" -eq 1 ]]; then
    (( (flags & 2) != 0 )) || fail "divavadi.exe is a pre-release but its flags are $flags"
else
    (( (flags & 2) == 0 )) || fail "divavadi.exe is a release but its flags are $flags"
fi
for value in "FileVersion\", \"$text\"" "ProductVersion\", \"$text\"" "OriginalFilename\", \"divavadi.exe\"" \
    "ProductName\", \"Divavadi\""; do
    grep -qF "VALUE \"$value" <<<"$resources" || fail "divavadi.exe's version resource lacks $value"
done

setup_resources=$("$target-windres" -i "$setup" -O rc) || fail "windres cannot read the resources of $setup"
for value in "ProductVersion\", \"$text\"" "FileVersion\", \"$text\""; do
    grep -qF "VALUE \"$value" <<<"$setup_resources" || fail "the installer's version resource lacks $value"
done
[[ "$(basename "$setup")" == "divavadi-$text-setup.exe" ]] || fail "the installer is named $(basename "$setup"), not for $text"

# The symbols are a third of the linker's output; a player's copy has none.
headers=$("$target-objdump" -h "$exe")
debug=$(grep -oE '\.debug_[a-z]+' <<<"$headers" | sort -u | tr '\n' ' ' || true)
[[ -z "$debug" ]] || fail "divavadi.exe carries debugging sections: $debug"
symbols=$("$target-objdump" -p "$exe" | sed -n 's/^NumberOfSymbols[[:space:]]*//p')
(( 16#${symbols:-0} == 0 )) || fail "divavadi.exe carries a symbol table of $((16#$symbols)) entries"

# Only Windows's own DLLs: the compiler's runtime and Qt are inside the program.
imports=$("$target-objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p')
foreign=$(grep -v -i -E '^(advapi32|authz|comdlg32|d3d9|d3d11|d3d12|dwmapi|dwrite|dxgi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|setupapi|shcore|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|ws2_32|wtsapi32|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$imports" || true)
[[ -z "$foreign" ]] || fail "divavadi.exe needs DLLs that Windows does not have: $foreign"
echo "resources: icon with 32 x 32, version $quad \"$text\"$( ((prerelease)) && echo ' (pre-release)'), installer" \
    "$(basename "$setup") of $text; no symbols; $(wc -l <<<"$imports") DLLs, all Windows's own"
