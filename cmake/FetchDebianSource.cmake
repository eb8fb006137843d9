# Libraries without a mingw package (bzip2; libpng for the Windows builder) and zlib's inflate for
# the engine image are compiled from Debian's source packages. A source is fetched once into the
# build tree and never committed.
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
            # Only the orig tarball is needed: a mirror that lacks the Debian changes (a 404 on the
            # security pool's debian.tar) fails the command after the tarball arrived. When even the
            # tarball cannot be had (a security release's own upstream tarball), each other version
            # apt knows is tried.
            execute_process(COMMAND apt-cache showsrc ${package} OUTPUT_VARIABLE showsrc ERROR_QUIET)
            string(REGEX MATCHALL "\nVersion: [^\n]+" versions "\n${showsrc}")
            set(wanted ${package})
            foreach(line ${versions})
                string(REGEX REPLACE "\nVersion: " "" version "${line}")
                list(APPEND wanted "${package}=${version}")
            endforeach()
            foreach(what ${wanted})
                message(STATUS "Fetching the source package ${what}")
                execute_process(COMMAND apt-get source --download-only ${what}
                                WORKING_DIRECTORY "${base}" RESULT_VARIABLE rc)
                file(GLOB tarball "${base}/${package}_*.orig.tar.*")
                if(tarball)
                    break()
                endif()
            endforeach()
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
