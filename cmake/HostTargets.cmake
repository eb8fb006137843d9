# The host side: the builder, the host unit tests, and the Windows side built as a sub-project
# with the mingw toolchain.
include(ExternalProject)
include(FetchBzip2Source)
enable_testing()

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

fetch_bzip2_source(BZIP2_SOURCE_DIR)

set(WIN32_BINARY_DIR ${CMAKE_BINARY_DIR}/win32)
ExternalProject_Add(win32
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${WIN32_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel
               -DBZIP2_SOURCE_DIR=${BZIP2_SOURCE_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

# Where the Windows side leaves its programs (same relative folders as in the source tree).
set(ENGINE_IMAGE ${WIN32_BINARY_DIR}/setup-engine.exe)
set(HARNESS_DIR ${PROJECT_SOURCE_DIR}/tests/harness)

find_package(GTest REQUIRED)

add_subdirectory(builder)
add_subdirectory(tests)
add_subdirectory(bench)
