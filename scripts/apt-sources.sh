# The machine's own apt sources, read as apt reads them; sourced. `debian_mirror SUITE` prints the first
# address that a deb line or stanza gives for SUITE (bookworm, trixie-security, ...), or nothing.
# APT_SOURCES_DIR (default /etc/apt) is where sources.list and sources.list.d are read.

# apt_deb_sources: "ADDRESS SUITE" for every suite of every enabled deb source, one-line and deb822 alike.
apt_deb_sources() {
    local etc=${APT_SOURCES_DIR:-/etc/apt} file
    for file in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
        [[ -f "$file" ]] || continue
        # deb [option=value ...] ADDRESS SUITE COMPONENT...; an option list may hold spaces inside its brackets.
        awk '$1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
            if (i + 1 <= NF) print $i, $(i + 1)
        }' "$file"
    done
    for file in "$etc"/sources.list.d/*.sources; do
        [[ -f "$file" ]] || continue
        # Stanzas are separated by empty lines; a field's values by spaces; # starts a comment line.
        awk 'function flush(   u, s, nu, ns, us, ss) {
                if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no") {
                    nu = split(uris, us, " "); ns = split(suites, ss, " ")
                    for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print us[u], ss[s]
                }
                types = uris = suites = ""; enabled = "yes"
            }
            BEGIN { enabled = "yes" }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            {
                field = tolower($1); sub(/:$/, "", field); value = $0; sub(/^[^:]*:[[:space:]]*/, "", value)
                if (field == "types") types = value
                else if (field == "uris") uris = value
                else if (field == "suites") suites = value
                else if (field == "enabled") enabled = value
            }
            END { flush() }' "$file"
    done
}

debian_mirror() {
    apt_deb_sources | awk -v suite="$1" '$2 == suite { sub(/\/+$/, "", $1); print $1; exit }'
}
