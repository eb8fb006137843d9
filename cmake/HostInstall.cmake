# What `cmake --install` puts under the prefix: the builder in bin/, the engine and uninstaller
# images it puts into every setup in share/tovra/ (the builder looks for them in ../share/tovra from
# its own folder, so these two folders are fixed), the read-me, the docs and the example in
# share/doc/tovra/, the manual page in share/man/man1/. Tests, benchmarks and the Windows test
# programs are not installed.
install(TARGETS tovra-build RUNTIME DESTINATION bin)
install(FILES ${ENGINE_IMAGE} ${UNINSTALLER_IMAGE} DESTINATION share/tovra)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/tovra)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION share/doc/tovra/docs FILES_MATCHING PATTERN "*.md")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION share/doc/tovra
        PATTERN ".gitignore" EXCLUDE
        PATTERN "*.exe" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/docs/tovra-build.1 DESTINATION share/man/man1)
