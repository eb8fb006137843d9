# The 32-bit Windows side: bzip2 (from Debian's source package), the engine core library, the
# setup engine itself, and the programs of the test suite and the benchmarks that run under Wine.
if(NOT BZIP2_SOURCE_DIR OR NOT ZLIB_SOURCE_DIR)
    message(FATAL_ERROR "BZIP2_SOURCE_DIR or ZLIB_SOURCE_DIR is not set (the host build passes them)")
endif()

enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -O coff")

# Small and self-contained: no exceptions, no RTTI, unused functions dropped, nothing but
# Windows' own DLLs imported. No -fdata-sections: with it this compiler puts zero-initialised
# globals into .data sections of their own, where their zeros take room in the file (3 KB),
# instead of into .bss.
set(ENGINE_COMPILE_OPTIONS -Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -ffunction-sections -Wall -Wextra -Wno-cast-function-type)
set(ENGINE_LINK_OPTIONS -static -s -Wl,--gc-sections -Wl,--dynamicbase -Wl,--nxcompat)
# The engine image also goes without the C runtime's start-up code (its entry point is its own,
# see program_entry.cpp) and without unwind tables: it has no global constructors, no main() and no
# exceptions, and msvcrt.dll initialises itself when it is loaded.
set(ENGINE_IMAGE_LINK_OPTIONS -nostartfiles -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/engine_discard_unwind.ld)

add_library(bz2 STATIC
    ${BZIP2_SOURCE_DIR}/blocksort.c ${BZIP2_SOURCE_DIR}/huffman.c ${BZIP2_SOURCE_DIR}/crctable.c
    ${BZIP2_SOURCE_DIR}/randtable.c ${BZIP2_SOURCE_DIR}/compress.c ${BZIP2_SOURCE_DIR}/decompress.c
    ${BZIP2_SOURCE_DIR}/bzlib.c)
target_compile_definitions(bz2 PUBLIC BZ_NO_STDIO)
target_compile_options(bz2 PRIVATE -Os -ffunction-sections -fdata-sections -w)
target_include_directories(bz2 PUBLIC ${BZIP2_SOURCE_DIR})

# The engine's own copy: decoding only (see bzip2_decode_only.c), some 15 KB smaller. Its short
# copy loops stay loops: made into calls of the C library's memmove they cost some 14,000 calls
# per small file. The block decoder (decompress.c) is compiled for speed: 2.5 KB more, and one
# large file installs some 13% faster.
add_library(bz2_decode STATIC
    ${BZIP2_SOURCE_DIR}/huffman.c ${BZIP2_SOURCE_DIR}/crctable.c ${BZIP2_SOURCE_DIR}/randtable.c
    ${BZIP2_SOURCE_DIR}/decompress.c ${BZIP2_SOURCE_DIR}/bzlib.c ${PROJECT_SOURCE_DIR}/cmake/bzip2_decode_only.c)
target_compile_definitions(bz2_decode PUBLIC BZ_NO_STDIO)
target_compile_options(bz2_decode PRIVATE -Os -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections -w)
target_include_directories(bz2_decode PUBLIC ${BZIP2_SOURCE_DIR})
set_source_files_properties(${BZIP2_SOURCE_DIR}/decompress.c PROPERTIES COMPILE_OPTIONS -O2)

# The images' own inflate, from Debian's zlib source: the mingw package's library is compiled for
# speed, and its inflate() alone takes some 16 KB. Compiled for size it is 5 KB smaller; the inner
# loop (inffast.c) keeps its speed. The checksums come from container/zlib_checksums.cpp.
add_library(z_inflate STATIC ${ZLIB_SOURCE_DIR}/inflate.c ${ZLIB_SOURCE_DIR}/inftrees.c
    ${ZLIB_SOURCE_DIR}/inffast.c ${ZLIB_SOURCE_DIR}/zutil.c)
target_compile_options(z_inflate PRIVATE -Os -ffunction-sections -w)
set_source_files_properties(${ZLIB_SOURCE_DIR}/inffast.c PROPERTIES COMPILE_OPTIONS -O2)
target_include_directories(z_inflate PUBLIC ${ZLIB_SOURCE_DIR})

# Everything of the engine except its entry point, so that the Wine-side tests and benchmarks
# link the very same code.
file(GLOB ENGINE_CORE_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/base/*.cpp
    ${PROJECT_SOURCE_DIR}/startup/*.cpp
    ${PROJECT_SOURCE_DIR}/format/*.cpp
    ${PROJECT_SOURCE_DIR}/container/*.cpp
    ${PROJECT_SOURCE_DIR}/model/*.cpp
    ${PROJECT_SOURCE_DIR}/wizard/*.cpp
    ${PROJECT_SOURCE_DIR}/wizard/*/*.cpp
    ${PROJECT_SOURCE_DIR}/engine/*.cpp
    ${PROJECT_SOURCE_DIR}/integration/*.cpp)
list(REMOVE_ITEM ENGINE_CORE_SOURCES ${PROJECT_SOURCE_DIR}/startup/program_entry.cpp
    ${PROJECT_SOURCE_DIR}/container/zlib_checksums.cpp)

add_library(engine_core STATIC ${ENGINE_CORE_SOURCES})
target_include_directories(engine_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(engine_core PRIVATE ${ENGINE_COMPILE_OPTIONS})
target_compile_definitions(engine_core PUBLIC WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 WINVER=0x0501)
# Only libraries that Windows always takes from its system folder are imported; the others
# (common controls, rich text, themes, version, internet) are loaded at run time.
target_link_libraries(engine_core PUBLIC bz2 z user32 gdi32 advapi32 shell32 ole32 kernel32)

# zlib_checksums.cpp is an object of the image itself, so that it is linked before zlib's own.
add_executable(setup-engine WIN32 ${PROJECT_SOURCE_DIR}/startup/program_entry.cpp
    ${PROJECT_SOURCE_DIR}/container/zlib_checksums.cpp
    ${PROJECT_SOURCE_DIR}/resources/engine.rc)
target_compile_options(setup-engine PRIVATE ${ENGINE_COMPILE_OPTIONS})
target_link_options(setup-engine PRIVATE ${ENGINE_LINK_OPTIONS} ${ENGINE_IMAGE_LINK_OPTIONS} -mwindows
    # What every object and library puts into the image, for bench/engine_size.sh.
    -Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/setup-engine.map)
# bz2_decode and z_inflate come right after engine_core, so the engine's bzip2 and zlib calls
# resolve there and the full libraries (which the test programs use for making fixtures) are never
# pulled into the image.
target_link_libraries(setup-engine PRIVATE engine_core bz2_decode z_inflate)
set_target_properties(setup-engine PROPERTIES OUTPUT_NAME "setup-engine" SUFFIX ".exe")
set_target_properties(setup-engine PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/engine_discard_unwind.ld)
set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/engine.rc PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/resources/setup.ico;${PROJECT_SOURCE_DIR}/resources/engine.manifest;${PROJECT_SOURCE_DIR}/resources/resource_ids.h")

# GoogleTest for the test programs that run under Wine (Debian ships its source).
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# tests/ and bench/ hold both sides: each folder's CMakeLists.txt checks which build it is in.
add_subdirectory(tests)
add_subdirectory(bench)

# The uninstaller that the builder gives every project by default: beside the engine image, built
# like it (its own entry point, Windows' own DLLs only) from the engine's code where they meet.
add_executable(uninstaller WIN32 ${PROJECT_SOURCE_DIR}/uninstaller/uninstaller.cpp
    ${PROJECT_SOURCE_DIR}/resources/uninstaller.rc)
target_compile_options(uninstaller PRIVATE ${ENGINE_COMPILE_OPTIONS})
target_link_options(uninstaller PRIVATE ${ENGINE_LINK_OPTIONS} ${ENGINE_IMAGE_LINK_OPTIONS} -mwindows)
target_link_libraries(uninstaller PRIVATE engine_core bz2_decode z_inflate)
set_target_properties(uninstaller PROPERTIES OUTPUT_NAME "uninstaller" SUFFIX ".exe"
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/engine_discard_unwind.ld)
set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/uninstaller.rc PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/resources/uninstaller.ico;${PROJECT_SOURCE_DIR}/resources/uninstaller.manifest;${PROJECT_SOURCE_DIR}/resources/version.h")
