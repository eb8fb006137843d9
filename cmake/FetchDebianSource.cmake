# Libraries without a mingw package (bzip2; libpng for the Windows builder) are compiled from
# Debian's source packages. A source is fetched once into the build tree and never committed.
#
# fetch_debian_source(PACKAGE TREE MARKER OUT_DIR): PACKAGE is the source package's name (its orig
# tarball is PACKAGE_<version>.orig.tar.*), TREE the unpacked folder's name up to the version
# ("libpng" for libpng-1.6.39), MARKER a file in it ("png.h"); OUT_DIR receives the folder.
function(fetch_debian_source package tree marker out_dir)
    set(base "${CMAKE_BINARY_DIR}/third_party")
    file(GLOB existing "${base}/${tree}-*/${marker}")
    if(NOT existing)
        file(MAKE_DIRECTORY "${base}")
        file(GLOB tarball "${base}/${package}_*.orig.tar.*")
        if(NOT tarball)
            message(STATUS "Fetching the ${package} source package")
            # Only the orig tarball is needed: a mirror that lacks the Debian changes (a 404 on the
            # security pool's debian.tar) fails the command after the tarball arrived.
            execute_process(COMMAND apt-get source --download-only ${package}
                            WORKING_DIRECTORY "${base}" RESULT_VARIABLE rc)
            file(GLOB tarball "${base}/${package}_*.orig.tar.*")
            if(NOT tarball)
                message(FATAL_ERROR "Cannot fetch the ${package} source package (apt-get: ${rc}); "
                                    "run scripts/install-deps.sh as root first")
            endif()
        endif()
        list(GET tarball 0 tarball)
        execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${tarball}" WORKING_DIRECTORY "${base}")
        file(GLOB existing "${base}/${tree}-*/${marker}")
        if(NOT existing)
            message(FATAL_ERROR "The ${package} source package did not unpack as expected")
        endif()
    endif()
    list(GET existing 0 header)
    get_filename_component(dir "${header}" DIRECTORY)
    set(${out_dir} "${dir}" PARENT_SCOPE)
endfunction()
