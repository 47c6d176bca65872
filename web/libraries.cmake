# The web build's libraries. Emscripten's sysroot has none of Bullet, Box2D or SQLite, so
# they are compiled here from the Debian source packages scripts/web fetches into
# LC_WEB_SOURCES; the header-only ones (nlohmann-json, glm, CLI11) come from Debian's -dev
# packages as on the desktop. Each is given the target name the desktop build finds, so the
# layers' CMake files are the same on both.
set(LC_WEB_SOURCES "${CMAKE_BINARY_DIR}/sources" CACHE PATH "Debian sources fetched by scripts/web")

# Headers of the -dev packages, without the rest of the host's /usr/include.
set(web_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(dir nlohmann glm CLI)
  if(NOT EXISTS "${web_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

add_library(lc_web_headers INTERFACE)
# <coroutine> for emscripten's older libc++, which has only <experimental/coroutine>.
target_include_directories(lc_web_headers SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/web/compat" "${web_headers}")
add_library(nlohmann_json::nlohmann_json ALIAS lc_web_headers)
add_library(glm::glm ALIAS lc_web_headers)
add_library(CLI11::CLI11 ALIAS lc_web_headers)

# One thread on the page: nothing to link for threads, and no libcurl (the engine's
# transport there is the browser's fetch).
add_library(lc_web_nothing INTERFACE)
add_library(Threads::Threads ALIAS lc_web_nothing)
add_library(CURL::libcurl ALIAS lc_web_nothing)

file(GLOB bullet_dir LIST_DIRECTORIES true "${LC_WEB_SOURCES}/bullet-*")
set(bullet_src "${bullet_dir}/src")
add_library(lc_web_bullet STATIC "${bullet_src}/btLinearMathAll.cpp" "${bullet_src}/btBulletCollisionAll.cpp"
  "${bullet_src}/btBulletDynamicsAll.cpp")
target_include_directories(lc_web_bullet SYSTEM PUBLIC "${bullet_src}")
target_compile_options(lc_web_bullet PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS lc_web_bullet)

file(GLOB box2d_dir LIST_DIRECTORIES true "${LC_WEB_SOURCES}/box2d-*")
file(GLOB_RECURSE box2d_srcs "${box2d_dir}/src/*.cpp")
add_library(lc_web_box2d STATIC ${box2d_srcs})
target_include_directories(lc_web_box2d SYSTEM PUBLIC "${box2d_dir}/include" PRIVATE "${box2d_dir}/src")
target_compile_options(lc_web_box2d PRIVATE -w)
add_library(box2d::box2d ALIAS lc_web_box2d)

enable_language(C)
add_library(lc_web_sqlite STATIC "${LC_WEB_SOURCES}/sqlite-amalgamation/sqlite3.c")
target_include_directories(lc_web_sqlite SYSTEM PUBLIC "${LC_WEB_SOURCES}/sqlite-amalgamation")
# No threads and no shared-memory WAL index on the page's file system.
# No fsync either: the page's files are kept by syncing the folder to IndexedDB, and an fsync
# there would wait on the browser in the middle of a frame.
target_compile_definitions(lc_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_NO_SYNC)
target_compile_options(lc_web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS lc_web_sqlite)

# Dear ImGui with its OpenGL 3 backend drawing on WebGL 2 ("#version 300 es").
file(GLOB imgui_dir LIST_DIRECTORIES true "${LC_WEB_SOURCES}/imgui-*")
add_library(lc_web_imgui STATIC "${imgui_dir}/imgui.cpp" "${imgui_dir}/imgui_draw.cpp" "${imgui_dir}/imgui_tables.cpp"
  "${imgui_dir}/imgui_widgets.cpp" "${imgui_dir}/backends/imgui_impl_opengl3.cpp")
target_include_directories(lc_web_imgui SYSTEM PUBLIC "${imgui_dir}")
target_compile_definitions(lc_web_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_compile_options(lc_web_imgui PRIVATE -w)

# stb's image, image writer and font reader: Debian's -dev headers, compiled once here (the
# desktop links Debian's libstb for them).
set(stb_impl "${CMAKE_BINARY_DIR}/stb_impl.c")
file(WRITE "${stb_impl}.in" "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n"
  "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n")
configure_file("${stb_impl}.in" "${stb_impl}" COPYONLY)
add_library(lc_web_stb STATIC "${stb_impl}")
target_include_directories(lc_web_stb SYSTEM PUBLIC /usr/include/stb)
target_compile_options(lc_web_stb PRIVATE -w)

# The page's Chinese face: the subset of the system's face (fontconfig's choice for
# Simplified Chinese) that holds the characters of the game's own texts.
set(LC_WEB_UI_FONT "/fonts/ui-zh.otf")

# Google Benchmark, for the benchmarks compiled to wasm and run in Node.js (lc_web_bench).
file(GLOB benchmark_dir LIST_DIRECTORIES true "${LC_WEB_SOURCES}/benchmark-*")
if(benchmark_dir)
  file(GLOB benchmark_srcs "${benchmark_dir}/src/*.cc")
  list(FILTER benchmark_srcs EXCLUDE REGEX "benchmark_main\\.cc$")
  add_library(lc_web_benchmark STATIC EXCLUDE_FROM_ALL ${benchmark_srcs})
  target_include_directories(lc_web_benchmark SYSTEM PUBLIC "${benchmark_dir}/include")
  target_compile_definitions(lc_web_benchmark PUBLIC BENCHMARK_STATIC_DEFINE PRIVATE HAVE_STD_REGEX)
  target_compile_options(lc_web_benchmark PRIVATE -w)
  add_library(lc_web_benchmark_main STATIC EXCLUDE_FROM_ALL "${benchmark_dir}/src/benchmark_main.cc")
  target_link_libraries(lc_web_benchmark_main PUBLIC lc_web_benchmark)
endif()
