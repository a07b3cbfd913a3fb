# The OpenEXR reader plug-in (programs/lumetra-exr): the image area opens it from the running
# program's own folder at the first EXR read (image/exr/exr_plugin), so that OpenEXR, a C++
# library, is loaded and bound by no start. It is built into the folder of the programs that read
# EXR files.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH LUMETRA_PLUGINS_ROOT)

function(lumetra_exr_plugin output_directory)
    add_library(lumetra-exr MODULE "${LUMETRA_PLUGINS_ROOT}/programs/lumetra-exr/exr_plugin.cpp")
    target_include_directories(lumetra-exr PRIVATE "${LUMETRA_PLUGINS_ROOT}/src")
    target_link_libraries(lumetra-exr PRIVATE lumetra_options deps::openexr)
    set_target_properties(lumetra-exr PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${output_directory}")
endfunction()
