# koru_warnings: the warnings every target of the tree is built with, as
# errors when KORU_WERROR is on (the test build). Every library, test,
# benchmark and tool links it; a target made outside the functions below
# links it itself.
add_library(koru_warnings INTERFACE)
target_compile_options(koru_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
  $<$<BOOL:${KORU_WERROR}>:-Werror>)

# koru_library(<target> DIRS <folder>... [DEPS <target>...])
# One library per folder of the tree. The sources are the .cpp files of the
# listed folders; a folder that holds only headers so far gives an INTERFACE
# library, so that later folders can link it already.
function(koru_library target)
  cmake_parse_arguments(KL "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS KL_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${KL_DEPS} PRIVATE koru_warnings)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${KL_DEPS})
  endif()
endfunction()

# koru_tests(<folder> DEPS <target>...)
# Every test_*.cpp of tests/<folder> becomes its own test program, so that a
# failing or unfinished test file never stops the others from building.
function(koru_tests folder)
  cmake_parse_arguments(KT "" "" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  string(REPLACE "/" "_" prefix "${folder}")
  foreach(src IN LISTS test_sources)
    get_filename_component(stem "${src}" NAME_WE)
    set(exe "t_${prefix}_${stem}")
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${KT_DEPS} GTest::gmock GTest::gtest_main Threads::Threads koru_warnings)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
    # Each test program gets its own scratch root and its own registry store,
    # so that no test reads or writes the developer's own registry file.
    set(scratch "${CMAKE_CURRENT_BINARY_DIR}/tmp_${stem}")
    # Listing a sanitizer-built program on a busy machine can take longer than
    # the default five seconds.
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${folder}/"
      PROPERTIES ENVIRONMENT "KORU_TEST_TMP=${scratch}"
                 ENVIRONMENT_MODIFICATION "KORU_REGISTRY_FILE=set:${scratch}/registry.txt")
  endforeach()
endfunction()
