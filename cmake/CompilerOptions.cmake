# Warnings, sanitizers and compiler caching shared by every target through `lumetra_options`.

find_program(LUMETRA_CCACHE ccache)
if(LUMETRA_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${LUMETRA_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${LUMETRA_CCACHE}")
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
