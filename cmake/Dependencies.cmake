# System libraries, found through pkg-config and gathered in `lumetra_deps`. Areas add their
# libraries here as they need them, so the library and every program and test link the same set.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)

pkg_check_modules(XCB REQUIRED IMPORTED_TARGET
    xcb xcb-randr xcb-res xcb-shm xcb-xfixes xcb-icccm xcb-ewmh)

add_library(lumetra_deps INTERFACE)
target_link_libraries(lumetra_deps INTERFACE
    Threads::Threads fmt::fmt nlohmann_json::nlohmann_json PkgConfig::XCB ${CMAKE_DL_LIBS})
