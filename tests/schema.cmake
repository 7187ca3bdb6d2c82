# The story schemas of docs/schema/, checked against the game's loader with Debian's
# python3-jsonschema. The system's python3 comes first: one of the user's own may lack the
# module or carry another version of it.
find_program(ZANTO_SCHEMA_PYTHON python3 HINTS /usr/bin)
zanto_test_suite(schema zanto_engine)
target_compile_definitions(zanto_schema_tests PRIVATE
    ZANTO_SCHEMA_PYTHON="${ZANTO_SCHEMA_PYTHON}"
    ZANTO_SCHEMA_VALIDATOR="${CMAKE_CURRENT_SOURCE_DIR}/schema/validate_story_files.py"
    ZANTO_SCHEMA_DIR="${CMAKE_SOURCE_DIR}/docs/schema"
    ZANTO_FORMAT_REFERENCE="${CMAKE_SOURCE_DIR}/docs/story-format.md")

# The format reference's example story is a sound one: every play-through ends.
if(TARGET zanto-story)
    add_test(NAME story_check.format_example
             COMMAND zanto-story check "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/story_format")
    add_test(NAME story_check.format_example_without_overlay
             COMMAND zanto-story check --no-overlay
                     "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/story_format")
endif()

# The shipped media manifest is made by the media build.
add_dependencies(zanto_schema_tests zanto_sounds)
