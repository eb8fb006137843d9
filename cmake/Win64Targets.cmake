# The builder for 64-bit Windows: the builder's own sources, statically linked, with bzip2 and
# libpng compiled from Debian's source packages, zlib from the mingw package and toml++ (header
# only) from the host. The host build passes the sources' folders, its generated code page tables
# and the folder of the engine and uninstaller images, which are copied beside the builder.
foreach(var BZIP2_SOURCE_DIR PNG_SOURCE_DIR CODEPAGE_TABLES_SOURCE WIN32_IMAGES_DIR)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set (the host build passes it)")
    endif()
endforeach()

# No DLLs beyond Windows' own: the C++ runtime, winpthreads and the libraries all linked in.
add_link_options(-static -s)

add_library(bz2 STATIC
    ${BZIP2_SOURCE_DIR}/blocksort.c ${BZIP2_SOURCE_DIR}/huffman.c ${BZIP2_SOURCE_DIR}/crctable.c
    ${BZIP2_SOURCE_DIR}/randtable.c ${BZIP2_SOURCE_DIR}/compress.c ${BZIP2_SOURCE_DIR}/decompress.c
    ${BZIP2_SOURCE_DIR}/bzlib.c)
target_compile_options(bz2 PRIVATE -w)
target_include_directories(bz2 PUBLIC ${BZIP2_SOURCE_DIR})

find_library(MINGW_ZLIB NAMES libz.a REQUIRED)
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${MINGW_ZLIB})

# libpng with the configuration its source ships for builds without its own scripts.
configure_file(${PNG_SOURCE_DIR}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/png/pnglibconf.h COPYONLY)
add_library(png STATIC
    ${PNG_SOURCE_DIR}/png.c ${PNG_SOURCE_DIR}/pngerror.c ${PNG_SOURCE_DIR}/pngget.c
    ${PNG_SOURCE_DIR}/pngmem.c ${PNG_SOURCE_DIR}/pngpread.c ${PNG_SOURCE_DIR}/pngread.c
    ${PNG_SOURCE_DIR}/pngrio.c ${PNG_SOURCE_DIR}/pngrtran.c ${PNG_SOURCE_DIR}/pngrutil.c
    ${PNG_SOURCE_DIR}/pngset.c ${PNG_SOURCE_DIR}/pngtrans.c ${PNG_SOURCE_DIR}/pngwio.c
    ${PNG_SOURCE_DIR}/pngwrite.c ${PNG_SOURCE_DIR}/pngwtran.c ${PNG_SOURCE_DIR}/pngwutil.c)
target_compile_options(png PRIVATE -w)
target_include_directories(png PUBLIC ${PNG_SOURCE_DIR} ${CMAKE_BINARY_DIR}/png)
target_link_libraries(png PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS png)

# toml++ from the host's headers, without the rest of the host's include folder.
find_path(TOML_INCLUDE_DIR toml++/toml.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/toml)
file(CREATE_LINK ${TOML_INCLUDE_DIR}/toml++ ${CMAKE_BINARY_DIR}/toml/toml++ SYMBOLIC)
include_directories(SYSTEM ${CMAKE_BINARY_DIR}/toml)

set(HOST_BZIP2 bz2)
add_subdirectory(builder)

# The images the builder puts into every setup, beside it (where it looks for them first).
add_custom_target(builder_images ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WIN32_IMAGES_DIR}/setup-engine.exe
            ${WIN32_IMAGES_DIR}/uninstaller.exe $<TARGET_FILE_DIR:tovra-build>
    VERBATIM)

# GoogleTest compiled from the host's source package, for the builder's tests under Wine.
set(GTEST_SOURCE /usr/src/googletest/googletest)
add_library(gtest STATIC ${GTEST_SOURCE}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${GTEST_SOURCE}/include PRIVATE ${GTEST_SOURCE})
add_library(gtest_main STATIC ${GTEST_SOURCE}/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
add_library(GTest::gtest_main ALIAS gtest_main)
add_subdirectory(tests/builder)
