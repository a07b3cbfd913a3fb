# The reader plug-ins: the OpenEXR reader (programs/lumetra-exr, opened by image/exr/exr_plugin at
# the first EXR read) and the code reader (programs/lumetra-zxing, opened by barcode/zxing_plugin
# at the first QR or barcode read). Each is the one module calling a C++ library (OpenEXR,
# zxing-cpp) that would otherwise be loaded and bound by every start; the areas open them from the
# running program's own folder, so they are built into the folder of the programs.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH LUMETRA_PLUGINS_ROOT)

function(lumetra_reader_plugins output_directory)
    foreach(plugin exr zxing)
        add_library(lumetra-${plugin} MODULE "${LUMETRA_PLUGINS_ROOT}/programs/lumetra-${plugin}/${plugin}_plugin.cpp")
        target_include_directories(lumetra-${plugin} PRIVATE "${LUMETRA_PLUGINS_ROOT}/src")
        target_link_libraries(lumetra-${plugin} PRIVATE lumetra_options)
        set_target_properties(lumetra-${plugin} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${output_directory}")
    endforeach()
    target_link_libraries(lumetra-exr PRIVATE deps::openexr)
    target_link_libraries(lumetra-zxing PRIVATE deps::zxing)
    add_custom_target(lumetra_reader_plugins DEPENDS lumetra-exr lumetra-zxing)
endfunction()

# <name>: a copy of the plug-ins in `directory`, for programs built elsewhere than beside the
# programs (the tests, the benchmarks) that read EXR files or codes.
function(lumetra_reader_plugins_copy name directory)
    add_custom_target(${name}
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:lumetra-exr>" "$<TARGET_FILE:lumetra-zxing>"
            "${directory}"
        DEPENDS lumetra_reader_plugins)
endfunction()
