# Warnings, sanitizers and compiler caching shared by every target through `lumetra_options`.

find_program(LUMETRA_CCACHE ccache)
if(LUMETRA_CCACHE)
    # Paths are hashed relative to the checkout, so a fresh clone elsewhere (as CI makes) still
    # hits the cache; only debug-info paths of cached objects may then name the other checkout.
    # The checkout is this file's parent folder, not the project's source folder: the fuzz build
    # is a project of its own under tests/fuzz that compiles the sources under src/.
    cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH LUMETRA_CHECKOUT)
    set(LUMETRA_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_BASEDIR=${LUMETRA_CHECKOUT}" CCACHE_NOHASHDIR=1 "${LUMETRA_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${LUMETRA_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${LUMETRA_CCACHE_LAUNCHER})
endif()

option(LUMETRA_WERROR "Treat warnings as errors (on under CI)" OFF)
option(LUMETRA_ASAN "Build with AddressSanitizer" OFF)
option(LUMETRA_UBSAN "Build with UndefinedBehaviorSanitizer" OFF)

add_library(lumetra_options INTERFACE)
target_compile_options(lumetra_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<BOOL:${LUMETRA_WERROR}>:-Werror>)

if(LUMETRA_ASAN)
    target_compile_options(lumetra_options INTERFACE -fsanitize=address -fno-omit-frame-pointer)
    target_link_options(lumetra_options INTERFACE -fsanitize=address)
endif()
if(LUMETRA_UBSAN)
    # Recovery off: a UB report fails the test that triggered it instead of scrolling past.
    target_compile_options(lumetra_options INTERFACE
        -fsanitize=undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(lumetra_options INTERFACE -fsanitize=undefined)
endif()

# g++ 12 reports -Wrestrict and -Wmaybe-uninitialized from inside libstdc++'s string and variant
# code, and -Wstringop-overflow, -Wstringop-overread and -Warray-bounds from inside its vector
# copies, once optimisation inlines them (GCC bugs 105329, 105651, 106199 and 107138): false
# positives that would bury real warnings. The debug test build, which the sanitizers check at run
# time, keeps them all.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(lumetra_options INTERFACE
        $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds>)
endif()

# A program's C and C++ runtimes come first among its needed libraries: the dynamic loader looks
# every symbol up along that list, and with a hundred libraries loaded (each resolved at start-up,
# as Debian builds them) the runtimes at its end made most lookups walk all of it. For the
# programs, and for the benchmarks that start themselves again as a clipboard owner. Not under
# AddressSanitizer, whose runtime must come first itself.
# lumetra_runtime_libraries_first(<target> [<Qt component>…]): the GUI toolkit's libraries the
# program links follow the runtimes. They are most of what the loader binds at start-up (tens of
# thousands of symbols), and most of those symbols are the toolkit's own: found early in the list,
# each lookup ends after a few libraries instead of walking past the codecs and X extensions.
function(lumetra_runtime_libraries_first target)
    set(toolkit "")
    foreach(component IN LISTS ARGN)
        list(APPEND toolkit "$<TARGET_LINKER_FILE:Qt6::${component}>")
    endforeach()
    if(NOT LUMETRA_ASAN)
        target_link_options(${target} PRIVATE
            "LINKER:--push-state,--no-as-needed" -l:libc.so.6 -lstdc++ -l:libm.so.6 -lgcc_s ${toolkit}
            "LINKER:--pop-state")
    endif()
endfunction()
