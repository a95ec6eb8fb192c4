# The libraries of the web build (emscripten), from the prefix scripts/web-libs.sh filled. The
# page has no libcurl (downloads go through the browser), no tests and no benchmarks.
set(KS_WEB_PREFIX "" CACHE PATH "The web libraries' prefix (made by scripts/web-libs.sh)")
if(NOT EXISTS ${KS_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "no web libraries in \"${KS_WEB_PREFIX}\": build with scripts/web.sh")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${KS_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# The static packages name these without looking for them: SDL2_image's decoders are built in
# (stb), HarfBuzz's threads are the page's single thread.
find_package(Threads REQUIRED)
add_library(JPEG::JPEG INTERFACE IMPORTED)
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
add_library(Fontconfig::Fontconfig ALIAS PkgConfig::FONTCONFIG)
pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET GLOBAL physfs)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET GLOBAL re2)
pkg_check_modules(LIBTHAI REQUIRED IMPORTED_TARGET GLOBAL libthai)
# Header-only: copied into the prefix, so no host include folder is ever searched.
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${KS_WEB_PREFIX}/include)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
# JSON errors are exceptions; the page's are JavaScript's (no wasm exception handling in 3.1.6).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The static packages export their targets as NAME-static.
foreach(target SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf)
  if(NOT TARGET ${target})
    set_target_properties(${target}-static PROPERTIES IMPORTED_GLOBAL TRUE)
    add_library(${target} ALIAS ${target}-static)
  endif()
endforeach()
# Its compiler finds the coroutine types in std::experimental (platform/Coroutine.h) and says so.
add_compile_options(-Wno-deprecated-experimental-coroutine)
