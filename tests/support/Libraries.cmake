# The test support libraries, shared by the tests and the benchmarks (a bench may drive the same
# headless game a test does). Included from tests/ and bench/; made once.
include_guard(GLOBAL)

find_package(GTest REQUIRED)
# Loopback HTTP servers for network tests (the Debian build is a compiled library).
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

file(GLOB_RECURSE support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(rovanto_test_support STATIC ${support_sources})
target_include_directories(rovanto_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(rovanto_test_support PUBLIC GTest::gtest rovanto_runtime PkgConfig::HTTPLIB)

# The game's test fixtures with code of their own (the combat sandbox).
file(GLOB game_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/support/*.cpp)
if(game_support_sources AND TARGET rovanto_game)
  add_library(rovanto_game_test_support STATIC ${game_support_sources})
  target_link_libraries(rovanto_game_test_support PUBLIC rovanto_test_support rovanto_game)
  target_compile_definitions(rovanto_game_test_support PUBLIC
    ROVANTO_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
endif()

# The level-flow bot: its driving logic (tests/bot/support), played by the bot tests and timed
# by the level bench.
file(GLOB bot_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bot/support/*.cpp)
if(bot_support_sources AND TARGET rovanto_game)
  add_library(rovanto_bot STATIC ${bot_support_sources})
  target_link_libraries(rovanto_bot PUBLIC rovanto_game rovanto_test_support)
  target_compile_definitions(rovanto_bot PUBLIC ROVANTO_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
endif()
