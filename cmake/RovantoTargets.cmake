# One library per top-level folder, one test program per tested folder.
# Sources are found by glob so that adding a file needs no edit here.

# clang 14 cannot emit coroutine frames with both fuzzer coverage and UBSan ("Cannot represent a
# difference across sections"). Coroutine code (routines, the behaviour host) is not what the
# fuzzers explore, so in fuzz builds it goes without coverage and keeps ASan and UBSan.
function(rovanto_skip_coverage_on_coroutines sources)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} awaits REGEX "co_await|co_return|co_yield" LIMIT_COUNT 1)
    if(awaits)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
    endif()
  endforeach()
endfunction()

# rovanto_library(<folder> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Builds target rovanto_<folder> from every .cpp below <folder>/; includes are rooted at the
# repository ("runtime/objects/GameObject.h").
function(rovanto_library folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(NOT sources)
    return() # a layer with no code yet has no target
  endif()
  if(ROVANTO_FUZZ)
    rovanto_skip_coverage_on_coroutines("${sources}")
  endif()
  add_library(rovanto_${folder} STATIC ${sources})
  target_include_directories(rovanto_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(rovanto_${folder} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# rovanto_tests(<folder> LIBS ...)
# Builds <folder>_tests from tests/<folder>/**/*.cpp and registers each test with CTest.
function(rovanto_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  # The game's fixtures with code of their own are a library (tests/support/Libraries.cmake);
  # other support/ folders mirror source folders and hold tests.
  list(FILTER sources EXCLUDE REGEX "/tests/game/support/")
  # The windowed tests play in real time and are a program of their own (tests/CMakeLists.txt).
  list(FILTER sources EXCLUDE REGEX "/tests/runtime/render/WindowScreenshotTests\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE ${ARG_LIBS} rovanto_test_support GTest::gtest_main GTest::gmock)
  target_compile_definitions(${folder}_tests PRIVATE
    ROVANTO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ROVANTO_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
  gtest_discover_tests(${folder}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ROVANTO_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# rovanto_copy_resources(<target>): resources/ is installed beside the binary.
function(rovanto_copy_resources target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources
            $<TARGET_FILE_DIR:${target}>/resources
    VERBATIM)
endfunction()

# rovanto_link_framework(<target>): benchmarks and fuzzers link every framework layer that exists.
function(rovanto_link_framework target)
  foreach(layer IN LISTS ROVANTO_LAYERS)
    if(TARGET rovanto_${layer})
      target_link_libraries(${target} PRIVATE rovanto_${layer})
    endif()
  endforeach()
endfunction()
