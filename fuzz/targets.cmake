# The fuzz targets: name, then the engine or builder sources it tests. Shared by the fuzz build
# (fuzz/CMakeLists.txt) and the host build, which registers a CTest test for each.
# (scripts/fuzz.sh reads the list below from its one line.)
set(FUZZ_TARGETS markup language_pack command_line screen_variant layout picture_table file_table ini_list registry_list patch_list font_name container delta uninstall_log pe_resources macros block_walk)
set(FUZZ_SOURCES_markup wizard/markup/markup_parser.cpp)
set(FUZZ_SOURCES_language_pack model/language_pack.cpp format/install_data_checks.cpp)
set(FUZZ_SOURCES_command_line startup/command_line.cpp)
set(FUZZ_SOURCES_screen_variant container/screen_variant.cpp)
set(FUZZ_SOURCES_layout format/install_data_checks.cpp)
set(FUZZ_SOURCES_picture_table format/install_data_checks.cpp)
set(FUZZ_SOURCES_file_table format/install_data_checks.cpp engine/file_entries.cpp)
set(FUZZ_SOURCES_ini_list format/system_lists.cpp)
set(FUZZ_SOURCES_registry_list format/system_lists.cpp)
set(FUZZ_SOURCES_patch_list format/system_lists.cpp)
set(FUZZ_SOURCES_font_name engine/font_name.cpp)
set(FUZZ_SOURCES_container builder/setup_reader.cpp builder/setup_verify.cpp builder/compression.cpp
    builder/names.cpp builder/file_sources.cpp builder/data_files.cpp builder/split_data.cpp builder/utf8_paths.cpp
    builder/picture_files.cpp format/install_data_checks.cpp format/system_lists.cpp
    format/delta_codec.cpp builder/delta_encoder.cpp builder/uninstaller_view.cpp format/uninstall_log.cpp
    format/block_walk.cpp builder/codepage.cpp builder/authenticode.cpp builder/sha_digest.cpp)
set(FUZZ_LIBRARIES_container z bz2 png)
# The builder's code page tables are generated at build time (builder/codepage_tables_maker.cpp).
set(FUZZ_CODEPAGE_TABLES_container ON)
set(FUZZ_SOURCES_delta format/delta_codec.cpp)
set(FUZZ_SOURCES_uninstall_log format/uninstall_log.cpp)
set(FUZZ_SOURCES_pe_resources builder/pe_resources.cpp)
set(FUZZ_SOURCES_macros model/macro_text.cpp)
set(FUZZ_SOURCES_block_walk format/block_walk.cpp format/install_data_checks.cpp)
