# Texts set at build time written into C++ string literals that hold them byte for byte.

# divavadi_escape_c_string(OUT TEXT): OUT is the body of a literal for TEXT. Quotes, backslashes,
# question marks and every control character (1 to 31 and 127) are escaped, so that no value can end
# the literal or start a preprocessor line; octal escapes are always three digits, so a digit that
# follows one is never read into it. Other bytes, UTF-8 included, stay as they are.
function(divavadi_escape_c_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "?" "\\?" text "${text}")
    foreach(code RANGE 1 31)
        list(APPEND codes ${code})
    endforeach()
    list(APPEND codes 127)
    foreach(code IN LISTS codes)
        string(ASCII ${code} byte)
        math(EXPR first "${code} / 64")
        math(EXPR second "${code} / 8 % 8")
        math(EXPR third "${code} % 8")
        string(REPLACE "${byte}" "\\${first}${second}${third}" text "${text}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# divavadi_configure_c_strings(TEMPLATE OUTPUT NAME...): configure_file(@ONLY) of TEMPLATE, in which
# @NAME_C@ stands for the escaped value of the variable NAME.
function(divavadi_configure_c_strings template output)
    foreach(name IN LISTS ARGN)
        divavadi_escape_c_string(${name}_C "${${name}}")
    endforeach()
    configure_file("${template}" "${output}" @ONLY)
endfunction()
