# The shipped story: random play-throughs on the story engine, and scripted routes played
# through the author's tool, zanto-story, each of which must reach the credits.
zanto_test_suite(story_routes HEAVY zanto_engine)
target_compile_definitions(zanto_story_routes_tests PRIVATE
    ZANTO_STORY_BINARY="$<TARGET_FILE:zanto-story>"
    ZANTO_STORY_ROUTES="${CMAKE_CURRENT_SOURCE_DIR}/story_routes/routes")
add_dependencies(zanto_story_routes_tests zanto-story)
