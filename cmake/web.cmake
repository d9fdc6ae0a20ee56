# The browser build (Emscripten; scripts/web): libraries from the cache scripts/web-deps builds,
# header-only ones as interface targets under the names the desktop's find_package gives them.
set(FUSEWAY_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix"
    CACHE PATH "Libraries built for the browser by scripts/web-deps")
if(NOT EXISTS "${FUSEWAY_WEB_DEPS}/.built-sqlite3")
  message(FATAL_ERROR "no browser libraries in ${FUSEWAY_WEB_DEPS}: run scripts/web-deps")
endif()

# pkg-config reads only the cache's .pc files; the toolchain's root path must admit the cache.
list(APPEND CMAKE_FIND_ROOT_PATH "${FUSEWAY_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${FUSEWAY_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

foreach(target nlohmann_json::nlohmann_json glm::glm fmt::fmt CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} INTERFACE "${FUSEWAY_WEB_DEPS}/include")
endforeach()
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

# The engine catches exceptions (data errors, routines); Emscripten's are off unless asked for.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/cmake/web/include")

# The page reads its data from the packed file system.
set(FUSEWAY_ASSETS_DIR "/assets")
set(FUSEWAY_ASSETS_SOURCE "${PROJECT_SOURCE_DIR}/assets")
