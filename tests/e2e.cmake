# The end-to-end tests run the programs as they are installed: they are told the install
# layout and the project's version and how to install this build, and they need everything
# that an install puts in place built first.
if(TARGET zanto_e2e_tests)
    target_compile_definitions(zanto_e2e_tests PRIVATE
        ZANTO_VERSION="${PROJECT_VERSION}"
        ZANTO_APP_ID="${ZANTO_APP_ID}"
        ZANTO_INSTALLED_GAME_FOLDER="${ZANTO_INSTALL_GAMESDIR}"
        ZANTO_INSTALLED_DATA_ROOT="${ZANTO_INSTALL_DATA_ROOT}"
        ZANTO_CMAKE="${CMAKE_COMMAND}"
        ZANTO_BUILD_DIR="${CMAKE_BINARY_DIR}"
        ZANTO_STORY_BINARY="$<TARGET_FILE:zanto-story>")
    add_dependencies(zanto_e2e_tests zanto-story zanto_icons zanto_install_files)
endif()
