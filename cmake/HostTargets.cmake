# The host side: the builder, the host unit tests, and the Windows side built as a sub-project
# with the mingw toolchain.
include(ExternalProject)
include(FetchDebianSource)
enable_testing()

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

fetch_debian_source(bzip2 bzip2 bzlib.h BZIP2_SOURCE_DIR)
fetch_debian_source(libpng1.6 libpng png.h PNG_SOURCE_DIR)
# zlib's inflate for the engine image, compiled for size (the mingw package's is built for speed).
fetch_debian_source(zlib zlib inftrees.c ZLIB_SOURCE_DIR)

set(WIN32_BINARY_DIR ${CMAKE_BINARY_DIR}/win32)
ExternalProject_Add(win32
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${WIN32_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel
               -DBZIP2_SOURCE_DIR=${BZIP2_SOURCE_DIR}
               -DZLIB_SOURCE_DIR=${ZLIB_SOURCE_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

# The fuzz targets, built with clang's libFuzzer and sanitizers; each is also a short CTest test
# over its seed corpus (scripts/fuzz.sh runs them longer).
find_program(CLANG_CXX clang++)
find_program(CLANG_C clang)
if(CLANG_CXX AND CLANG_C)
    ExternalProject_Add(fuzz
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
        BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${CLANG_CXX} -DCMAKE_C_COMPILER=${CLANG_C}
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DCODEPAGE_TABLES_SOURCE=${CMAKE_BINARY_DIR}/builder/codepage_tables.cpp
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        USES_TERMINAL_BUILD ON)
    include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)
    foreach(target ${FUZZ_TARGETS})
        add_test(NAME fuzz_${target}
                 COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run_target.sh ${CMAKE_BINARY_DIR}/fuzz/fuzz_${target}
                         ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target} ${CMAKE_BINARY_DIR}/fuzz-runs/ctest-${target} 5)
        set_tests_properties(fuzz_${target} PROPERTIES LABELS fuzz TIMEOUT 120)
    endforeach()
else()
    message(WARNING "clang is not installed: the fuzz targets are not built")
endif()

# Every C and C++ source formatted as .clang-format says.
add_test(NAME format COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check_format.sh)
set_tests_properties(format PROPERTIES LABELS format TIMEOUT 300)

# Every include points down the layer order of docs/architecture.md (and the check itself judges
# planted includes right).
add_test(NAME layers COMMAND python3 -m unittest -v test_check_layers
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/layers)
set_tests_properties(layers PROPERTIES LABELS format TIMEOUT 120 ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# Where the Windows side leaves its programs (same relative folders as in the source tree).
set(ENGINE_IMAGE ${WIN32_BINARY_DIR}/setup-engine.exe)
set(UNINSTALLER_IMAGE ${WIN32_BINARY_DIR}/uninstaller.exe)
set(HARNESS_DIR ${PROJECT_SOURCE_DIR}/tests/harness)

find_package(GTest REQUIRED)

# bzip2's static archive where the package has one (the builder and the native decoding bench):
# calls between the shared library's exported functions may be interposed, so they were not
# inlined, and its block sorting runs about a quarter slower than the same package's archive.
find_package(BZip2 REQUIRED)
find_library(BZIP2_ARCHIVE NAMES libbz2.a)
if(BZIP2_ARCHIVE)
    set(HOST_BZIP2 ${BZIP2_ARCHIVE})
else()
    set(HOST_BZIP2 BZip2::BZip2)
endif()
add_subdirectory(builder)
if(TARGET fuzz)
    add_dependencies(fuzz codepage_tables)  # the container target compiles the generated tables
endif()
include(HostInstall)

# The builder for 64-bit Windows (build/win64/builder/tovra-build.exe, with the engine and
# uninstaller images of the 32-bit build beside it).
set(WIN64_BINARY_DIR ${CMAKE_BINARY_DIR}/win64)
ExternalProject_Add(win64
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${WIN64_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release
               -DBZIP2_SOURCE_DIR=${BZIP2_SOURCE_DIR}
               -DPNG_SOURCE_DIR=${PNG_SOURCE_DIR}
               -DCODEPAGE_TABLES_SOURCE=${CODEPAGE_TABLES}
               -DWIN32_IMAGES_DIR=${WIN32_BINARY_DIR}
    DEPENDS win32 codepage_tables
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

add_subdirectory(tests)
add_subdirectory(bench)
