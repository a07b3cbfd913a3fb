# System libraries, found through pkg-config or their CMake packages and gathered in `lumetra_deps`,
# which the library and every program and test link. All of them are declared here once, so that a
# new module only has to include the header it needs.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg)

pkg_check_modules(LUMETRA_X11 REQUIRED IMPORTED_TARGET
    xcb xcb-randr xcb-res xcb-shm xcb-xfixes xcb-xinput xcb-xtest xcb-composite xcb-damage
    xcb-shape xcb-screensaver xcb-icccm xcb-ewmh xcb-image xkbcommon xkbcommon-x11)
pkg_check_modules(LUMETRA_DATA REQUIRED IMPORTED_TARGET
    sqlite3 icu-uc icu-i18n libcurl openssl libzip md4c)
pkg_check_modules(LUMETRA_IMAGE REQUIRED IMPORTED_TARGET
    libpng zlib libdeflate libjpeg libwebp libwebpmux libwebpdemux libtiff-4 OpenEXR libheif lcms2
    zxing libqrencode)
pkg_check_modules(LUMETRA_GEOMETRY REQUIRED IMPORTED_TARGET polyclipping glu)
pkg_check_modules(LUMETRA_MEDIA REQUIRED IMPORTED_TARGET
    libavformat libavcodec libavutil libswscale libswresample libpulse libpulse-simple)
pkg_check_modules(LUMETRA_DESKTOP REQUIRED IMPORTED_TARGET atspi-2 tesseract)

# giflib ships no pkg-config file.
find_library(LUMETRA_GIF_LIBRARY gif REQUIRED)

add_library(lumetra_deps INTERFACE)
target_link_libraries(lumetra_deps INTERFACE
    Threads::Threads fmt::fmt nlohmann_json::nlohmann_json
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg
    PkgConfig::LUMETRA_X11 PkgConfig::LUMETRA_DATA PkgConfig::LUMETRA_IMAGE
    PkgConfig::LUMETRA_GEOMETRY PkgConfig::LUMETRA_MEDIA PkgConfig::LUMETRA_DESKTOP
    ${LUMETRA_GIF_LIBRARY} ${CMAKE_DL_LIBS})

# Qt's meta-object compiler runs only for sources that declare Q_OBJECT.
set(CMAKE_AUTOMOC ON)
