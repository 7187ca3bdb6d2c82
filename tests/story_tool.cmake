# The story tests play scripts through the real zanto-story binary: build it with them and
# tell them where it is.
if(TARGET zanto_story_tests AND TARGET zanto-story)
    add_dependencies(zanto_story_tests zanto-story)
    target_compile_definitions(zanto_story_tests PRIVATE
        ZANTO_STORY_BINARY="$<TARGET_FILE:zanto-story>")
endif()
