# A font configuration for a game started under a resource limit; sourced.
# own_font_cache FOLDER: prints the path of a fontconfig configuration whose cache folder, FOLDER/font-cache,
# comes before the system's. Under an address-space, data or file limit fontconfig can map neither its caches
# nor the fonts, and stores "no fonts here" for every font folder: as root, into /var/cache/fontconfig, where
# every later program on the machine reads it. Given this as FONTCONFIG_FILE, such a game writes into FOLDER.
own_font_cache() {
    local conf=$1/fonts.conf
    [[ -f "$conf" ]] || printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' \
        "<fontconfig><cachedir>$1/font-cache</cachedir>" \
        '<include ignore_missing="yes">/etc/fonts/fonts.conf</include></fontconfig>' >"$conf"
    echo "$conf"
}
