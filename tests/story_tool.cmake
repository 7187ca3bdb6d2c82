# The story tests play scripts through the real zanto-story binary: build it with them and
# tell them where it is.
if(TARGET zanto_story_tests AND TARGET zanto-story)
    add_dependencies(zanto_story_tests zanto-story)
    target_compile_definitions(zanto_story_tests PRIVATE
        ZANTO_STORY_BINARY="$<TARGET_FILE:zanto-story>")
endif()

# Every play-through of the shipped story, with and without the restoration overlay: clean
# apart from the findings declared in zanto_port/data/story_check.json. Tens of millions of
# states take minutes, so these two run on request (-DZANTO_CHECK_SHIPPED_STORY=ON), and never
# in the sanitizer build; the checker itself is tested on the small stories of
# tests/story/check_test.cpp.
option(ZANTO_CHECK_SHIPPED_STORY "Check every play-through of the shipped story in ctest" OFF)
if(TARGET zanto-story AND ZANTO_CHECK_SHIPPED_STORY AND NOT ZANTO_SANITIZE)
    add_test(NAME story_check.shipped_story
             COMMAND zanto-story check "${ZANTO_SOURCE_DATA_ROOT}/data")
    add_test(NAME story_check.shipped_story_without_overlay
             COMMAND zanto-story check --no-overlay "${ZANTO_SOURCE_DATA_ROOT}/data")
    set_tests_properties(story_check.shipped_story story_check.shipped_story_without_overlay
                         PROPERTIES TIMEOUT 1800 RUN_SERIAL TRUE)
endif()
