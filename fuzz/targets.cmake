# The fuzz targets: name, then the engine or builder sources it tests. Shared by the fuzz build
# (fuzz/CMakeLists.txt) and the host build, which registers a CTest test for each.
set(FUZZ_TARGETS markup language_pack command_line screen_variant uninstall_log)
set(FUZZ_SOURCES_markup wizard/markup/markup_parser.cpp)
set(FUZZ_SOURCES_language_pack model/language_pack.cpp)
set(FUZZ_SOURCES_command_line startup/command_line.cpp)
set(FUZZ_SOURCES_screen_variant container/screen_variant.cpp)
set(FUZZ_SOURCES_uninstall_log format/uninstall_log.cpp)
