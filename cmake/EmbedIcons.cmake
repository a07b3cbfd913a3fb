# The icon set compiled into the programs: every assets/icons/<name>.svg becomes one entry of a
# table of "icons/<name>.svg" → SVG text, sorted by path, so that a new icon is a new file and
# nothing else. Included, it defines lumetra_embed_icons(); run with -P, it writes the table.

if(CMAKE_SCRIPT_MODE_FILE)
    # -DICON_DIR=<folder of .svg files> -DOUTPUT=<the .inc file>
    file(GLOB icons RELATIVE "${ICON_DIR}" "${ICON_DIR}/*.svg")
    # Byte order, the order the lookup's binary search expects.
    list(SORT icons COMPARE STRING CASE SENSITIVE)
    set(delimiter "lumetra_svg")
    set(table "// Generated from ${ICON_DIR} by EmbedIcons.cmake; do not edit.\n")
    foreach(icon IN LISTS icons)
        file(READ "${ICON_DIR}/${icon}" svg)
        string(FIND "${svg}" ")${delimiter}\"" clash)
        if(NOT clash EQUAL -1)
            message(FATAL_ERROR "${icon} holds the text that ends the raw string it is embedded in")
        endif()
        string(APPEND table "{\"icons/${icon}\", R\"${delimiter}(${svg})${delimiter}\"},\n")
    endforeach()
    file(WRITE "${OUTPUT}" "${table}")
    return()
endif()

set(LUMETRA_EMBED_ICONS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# Compiles the table of the .svg files in icon_dir into target, which includes it as
# "embedded_icon_table.inc". The glob reruns the configure step when an icon comes or goes.
function(lumetra_embed_icons target icon_dir)
    file(GLOB icons CONFIGURE_DEPENDS "${icon_dir}/*.svg")
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded_icons")
    set(out "${out_dir}/embedded_icon_table.inc")
    add_custom_command(OUTPUT "${out}"
        COMMAND "${CMAKE_COMMAND}" "-DICON_DIR=${icon_dir}" "-DOUTPUT=${out}"
            -P "${LUMETRA_EMBED_ICONS_SCRIPT}"
        DEPENDS ${icons} "${LUMETRA_EMBED_ICONS_SCRIPT}"
        COMMENT "Embedding the icon set"
        VERBATIM)
    target_sources(${target} PRIVATE "${out}")
    target_include_directories(${target} PRIVATE "${out_dir}")
endfunction()
