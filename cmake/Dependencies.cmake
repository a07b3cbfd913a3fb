# System libraries, each found once here under a name of its own: the packages' own targets
# (Threads::Threads, fmt::fmt, nlohmann_json::nlohmann_json, Qt6::<component>) and `deps::<name>`
# for the rest. An area library (src/CMakeLists.txt) links the ones its own sources include, so a
# module that starts to use a library adds it to its area's line there, not here.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg)

# deps::<name>: the pkg-config modules after the name, as one imported target.
function(lumetra_pkg_library name)
    pkg_check_modules(LUMETRA_PKG_${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
    add_library(deps::${name} ALIAS PkgConfig::LUMETRA_PKG_${name})
endfunction()

# X11 protocol: deps::xcb and one target per extension (deps::xcb_randr, …).
lumetra_pkg_library(xcb xcb)
foreach(extension randr res shm xfixes xinput xtest composite damage shape screensaver icccm ewmh
        image render xkb)
    lumetra_pkg_library(xcb_${extension} xcb-${extension})
endforeach()
lumetra_pkg_library(xkbcommon xkbcommon xkbcommon-x11)
# data, text, crypto, network
lumetra_pkg_library(sqlite sqlite3)
lumetra_pkg_library(icu icu-uc)
lumetra_pkg_library(icu_i18n icu-i18n)
lumetra_pkg_library(curl libcurl)
# The OCR area opens libcurl with dlopen at its first download (ocr/ppocr/curl_library) and builds
# against its headers alone.
add_library(deps::curl_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::curl_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_curl,INTERFACE_INCLUDE_DIRECTORIES>")
# OpenSSL: libcrypto (hashes, ciphers, random) and libssl (TLS, which the product reaches through
# libcurl; the tests' loopback HTTPS servers use it directly).
lumetra_pkg_library(crypto libcrypto)
# The program opens libcrypto with dlopen at its first hash or sealed secret
# (platform/crypto_library) and builds against its headers alone.
add_library(deps::crypto_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::crypto_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_crypto,INTERFACE_INCLUDE_DIRECTORIES>")
lumetra_pkg_library(ssl libssl)
lumetra_pkg_library(zip libzip)
lumetra_pkg_library(cmark_gfm libcmark-gfm)
# images, colour and codes
lumetra_pkg_library(png libpng)
lumetra_pkg_library(zlib zlib)
lumetra_pkg_library(deflate libdeflate)
lumetra_pkg_library(jpeg libjpeg)
lumetra_pkg_library(webp libwebp)
lumetra_pkg_library(webp_mux libwebpmux libwebpdemux)
lumetra_pkg_library(xml2 libxml-2.0)
lumetra_pkg_library(cairo cairo)
# The image area opens libwebp, libxml2 and cairo with dlopen at the first WebP or SVG it reads or
# writes (image/webp/webp_library, image/svg/xml_library, image/svg/cairo_library) and builds
# against their headers alone.
foreach(name webp webp_mux xml2 cairo)
    add_library(deps::${name}_headers INTERFACE IMPORTED GLOBAL)
    set_target_properties(deps::${name}_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
        "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_${name},INTERFACE_INCLUDE_DIRECTORIES>")
endforeach()
lumetra_pkg_library(tiff libtiff-4)
# The image area opens libtiff with dlopen at the first TIFF decode (image/tiff/tiff_library) and
# builds against its headers alone.
add_library(deps::tiff_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::tiff_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_tiff,INTERFACE_INCLUDE_DIRECTORIES>")
lumetra_pkg_library(openexr OpenEXR)
lumetra_pkg_library(heif libheif)
lumetra_pkg_library(de265 libde265)
# The image area opens libheif and libde265 with dlopen when a picture needs them
# (image/heif/codec_libraries) and builds against their headers alone.
add_library(deps::heif_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::heif_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_heif,INTERFACE_INCLUDE_DIRECTORIES>;$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_de265,INTERFACE_INCLUDE_DIRECTORIES>")
# Tests only: Main 10 HEVC stills, which libheif does not write.
lumetra_pkg_library(x265 x265)
lumetra_pkg_library(lcms2 lcms2)
lumetra_pkg_library(zxing zxing)
lumetra_pkg_library(qrencode libqrencode)
# The barcode area opens libqrencode with dlopen at the first QR code made
# (barcode/qrencode_library); it and the self-tests build against its headers alone.
add_library(deps::qrencode_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::qrencode_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_qrencode,INTERFACE_INCLUDE_DIRECTORIES>")
# geometry
lumetra_pkg_library(clipper polyclipping)
lumetra_pkg_library(glu glu)
# video and audio
lumetra_pkg_library(ffmpeg libavformat libavcodec libavutil libswscale libswresample)
# The recording area opens FFmpeg with dlopen at its first use (recording/ffmpeg_library) and
# builds against its headers alone; the tests' own video helpers link it.
add_library(deps::ffmpeg_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::ffmpeg_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_ffmpeg,INTERFACE_INCLUDE_DIRECTORIES>")
lumetra_pkg_library(pulse libpulse libpulse-simple)
# The recording area opens PulseAudio with dlopen at the first sound it records or plays
# (recording/pulse_library); it and the video area build against its headers alone.
add_library(deps::pulse_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::pulse_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_pulse,INTERFACE_INCLUDE_DIRECTORIES>")
# accessibility and system OCR
lumetra_pkg_library(atspi atspi-2 gobject-2.0)
lumetra_pkg_library(tesseract tesseract)
# The OCR area opens Tesseract with dlopen at its first recognition (ocr/tesseract_library) and
# builds against its headers alone.
add_library(deps::tesseract_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(deps::tesseract_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<TARGET_PROPERTY:PkgConfig::LUMETRA_PKG_tesseract,INTERFACE_INCLUDE_DIRECTORIES>")

# giflib ships no pkg-config file.
find_library(LUMETRA_GIF_LIBRARY gif REQUIRED)
add_library(deps::gif UNKNOWN IMPORTED GLOBAL)
set_target_properties(deps::gif PROPERTIES IMPORTED_LOCATION "${LUMETRA_GIF_LIBRARY}")

# Backtraces of the capture's panic records: Boost.Stacktrace over libbacktrace (symbols and lines
# from the program's own debug information, read in-process).
find_package(boost_stacktrace_backtrace REQUIRED CONFIG)
add_library(deps::stacktrace INTERFACE IMPORTED GLOBAL)
target_link_libraries(deps::stacktrace INTERFACE Boost::stacktrace_backtrace ${CMAKE_DL_LIBS})

# ONNX Runtime is not linked: the OCR runtime binding loads it with dlopen (platform's
# dynamic_library), so only platform links the dynamic loader.

# Qt's meta-object compiler runs only for sources that declare Q_OBJECT.
set(CMAKE_AUTOMOC ON)
