# The story tests play scripts through the real zanto-story binary: build it with them and
# tell them where it is.
if(TARGET zanto_story_tests AND TARGET zanto-story)
    add_dependencies(zanto_story_tests zanto-story)
    target_compile_definitions(zanto_story_tests PRIVATE
        ZANTO_STORY_BINARY="$<TARGET_FILE:zanto-story>"
        ZANTO_STORY_GENERATOR="${CMAKE_SOURCE_DIR}/tools/story/generate_story.py"
        ZANTO_SANITIZED=$<BOOL:${ZANTO_SANITIZE}>)
endif()

# Every play-through of the shipped story, with and without the restoration overlay: clean
# apart from the findings declared in zanto_port/data/story_check.json. A few million states
# take tens of seconds in an optimised build, but many minutes under the sanitizers, whose
# build runs the checker's own tests on the small stories of tests/story/check_test.cpp instead.
if(TARGET zanto-story AND NOT ZANTO_SANITIZE)
    add_test(NAME story_check.shipped_story
             COMMAND zanto-story check "${ZANTO_SOURCE_DATA_ROOT}/data")
    add_test(NAME story_check.shipped_story_without_overlay
             COMMAND zanto-story check --no-overlay "${ZANTO_SOURCE_DATA_ROOT}/data")
    set_tests_properties(story_check.shipped_story story_check.shipped_story_without_overlay
                         PROPERTIES TIMEOUT 1200 RUN_SERIAL TRUE)
endif()

# The checker's parts that its reports cannot show alone are tested on the library itself.
if(TARGET zanto_story_tests AND TARGET zanto_story_check)
    target_link_libraries(zanto_story_tests PRIVATE zanto_story_check)
endif()
