# The whole-game soak: the shipped story played by random keys, every invariant checked after
# every step. ctest runs a short walk of a fixed seed; tests/soak/soak_main.cpp takes a seed and
# a step count for longer walks.
add_executable(zanto_soak
    "${CMAKE_CURRENT_SOURCE_DIR}/soak/soak_main.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/soak/soak_walk.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/soak/soak_invariants.cpp")
target_link_libraries(zanto_soak PRIVATE zanto_game)
target_compile_options(zanto_soak PRIVATE ${ZANTO_TEST_COMPILE_OPTIONS})
target_include_directories(zanto_soak PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(zanto_soak PRIVATE
    ZANTO_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    ZANTO_SOURCE_DATA_ROOT="${ZANTO_SOURCE_DATA_ROOT}")
add_dependencies(zanto_soak zanto) # the shipped story's generated media
add_test(NAME soak.shipped_story_random_keys COMMAND zanto_soak --seed 20261215 --steps 2000)
