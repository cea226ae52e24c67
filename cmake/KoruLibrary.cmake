# koru_warnings: the warnings every target of the tree is built with, as
# errors when KORU_WERROR is on (the test build). Every library, test,
# benchmark and tool links it; a target made outside the functions below
# links it itself.
add_library(koru_warnings INTERFACE)
target_compile_options(koru_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
  $<$<BOOL:${KORU_WERROR}>:-Werror>)

include(GNUInstallDirs)
# Where the installed headers go: the tree's include paths below it, so that
# "toolbox/peaks/finders/Finder.h" is found as in the tree.
set(KORU_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/koru")

# koru_requirements: what every user of a library of the tree needs, in the
# tree, through add_subdirectory and from the installed package alike: the
# language level, and the sanitizer run time of a sanitizer build, whose
# libraries cannot be linked without it. Every library links it publicly.
add_library(koru_requirements INTERFACE)
target_compile_features(koru_requirements INTERFACE cxx_std_20)
if(KORU_SANITIZE)
  target_link_options(koru_requirements INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(KORU_SANITIZE_THREAD)
  target_link_options(koru_requirements INTERFACE -fsanitize=thread)
endif()

# koru_export(<target>)
# Puts a library into the installed package: the target is exported as
# Koru::<name without the koru_ prefix> (and has that alias in the tree, so
# that a project that adds the tree as a subdirectory names it the same way),
# its files go to the prefix's library folder.
function(koru_export target)
  string(REGEX REPLACE "^koru_" "" name "${target}")
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  add_library(Koru::${name} ALIAS ${target})
  install(TARGETS ${target} EXPORT KoruTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${KORU_INSTALL_INCLUDEDIR})
endfunction()
koru_export(koru_requirements)

# koru_usage(<target> PUBLIC|INTERFACE)
# The include folder (the tree's root, or the installed header folder) and
# the requirements above, for a library of the tree.
macro(koru_usage target scope)
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                                $<INSTALL_INTERFACE:${KORU_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} ${scope} koru_requirements)
endmacro()

# In the shared build the archives are only the servers' private copies of
# objects that stay in the build tree: thin archives name those objects
# instead of holding a second copy of each.
if(KORU_SHARED_LIBS)
  set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> --thin qc <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> --thin q <TARGET> <LINK_FLAGS> <OBJECTS>")
endif()

# koru_static_variants(<out-var> <target>...)
# The targets as a loadable library that keeps private copies links them:
# the static variant <target>_static where the tree made one (the shared
# build, KORU_SHARED_LIBS), else the target itself. Targets of other
# projects and the COM run time, which has no static variant, stay as they
# are. The choice is made when the build is generated, so that a target
# may be named before its folder is read.
function(koru_static_variants out)
  set(result)
  foreach(dep IN LISTS ARGN)
    list(APPEND result "$<IF:$<TARGET_EXISTS:${dep}_static>,${dep}_static,${dep}>")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# koru_library(<target> [STATIC] DIRS <folder>... [DEPS <target>...])
# One library per folder of the tree. The sources are the .cpp files of the
# listed folders; a folder that holds only headers so far gives an INTERFACE
# library, so that later folders can link it already.
#
# Without KORU_SHARED_LIBS every library is a static archive. With it (the
# test build) a library is a shared object, so that the several hundred
# test programs load one copy of each library instead of holding their own
# (STATIC keeps a library an archive in both builds); its sources are
# compiled once and also packed into the archive <target>_static, which the
# loadable COM servers link so that each still carries private copies of
# everything it uses (koru_com_server). A shared library must name every
# library it uses among its DEPS: an undefined symbol fails its link.
function(koru_library target)
  cmake_parse_arguments(KL "STATIC" "" "DIRS;DEPS" ${ARGN})
  # The folder the library stands for, and what it links, for
  # koru_check_library_layers.
  list(GET KL_DIRS 0 first_dir)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${first_dir}")
  string(REGEX REPLACE "/\\.?$" "" folder "${folder}")
  set_property(GLOBAL APPEND PROPERTY KORU_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY KORU_FOLDER_${target} "${folder}")
  set_property(GLOBAL PROPERTY KORU_DEPS_${target} "${KL_DEPS}")
  set(sources)
  foreach(dir IN LISTS KL_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT KORU_SHARED_LIBS)
    if(sources)
      add_library(${target} STATIC ${sources})
      koru_usage(${target} PUBLIC)
      target_link_libraries(${target} PUBLIC ${KL_DEPS} PRIVATE $<BUILD_INTERFACE:koru_warnings>)
    else()
      add_library(${target} INTERFACE)
      koru_usage(${target} INTERFACE)
      target_link_libraries(${target} INTERFACE ${KL_DEPS})
    endif()
    koru_export(${target})
    return()
  endif()
  koru_static_variants(static_deps ${KL_DEPS})
  if(sources)
    add_library(${target}_objects OBJECT ${sources})
    target_include_directories(${target}_objects PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_objects PUBLIC ${KL_DEPS} koru_requirements PRIVATE koru_warnings)
    if(KL_STATIC)
      add_library(${target} STATIC $<TARGET_OBJECTS:${target}_objects>)
    else()
      add_library(${target} SHARED $<TARGET_OBJECTS:${target}_objects>)
      target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    endif()
    koru_usage(${target} PUBLIC)
    target_link_libraries(${target} PUBLIC ${KL_DEPS})
    add_library(${target}_static STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${target}_objects>)
    target_include_directories(${target}_static PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_static PUBLIC ${static_deps})
  else()
    add_library(${target} INTERFACE)
    koru_usage(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${KL_DEPS})
    add_library(${target}_static INTERFACE)
    target_include_directories(${target}_static INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_static INTERFACE ${static_deps})
  endif()
  koru_export(${target})
endfunction()

# koru_check_library_layers()
# Fails the configuration when a library of koru_library links a library of
# a layer above its own, with the layers of scripts/layers.txt (the include
# check of scripts/check-layering.sh sees the headers, this one the links).
function(koru_check_library_layers)
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/layers.txt" lines)
  set(rank 0)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    math(EXPR rank "${rank} + 1")
    string(REGEX REPLACE "[ \t]+" ";" folders "${line}")
    foreach(f IN LISTS folders)
      set(rank_${f} ${rank})
    endforeach()
  endforeach()
  get_property(libraries GLOBAL PROPERTY KORU_LIBRARIES)
  foreach(lib IN LISTS libraries)
    get_property(folder GLOBAL PROPERTY KORU_FOLDER_${lib})
    get_property(deps GLOBAL PROPERTY KORU_DEPS_${lib})
    if(NOT DEFINED rank_${folder})
      message(SEND_ERROR "${lib}: its folder ${folder} is not in scripts/layers.txt")
      continue()
    endif()
    foreach(dep IN LISTS deps)
      get_property(dep_folder GLOBAL PROPERTY KORU_FOLDER_${dep})
      if(dep_folder AND DEFINED rank_${dep_folder} AND rank_${dep_folder} GREATER rank_${folder})
        message(SEND_ERROR "${lib} (${folder}) links ${dep} (${dep_folder}), a layer above its own in "
                           "scripts/layers.txt")
      endif()
    endforeach()
  endforeach()
endfunction()

# koru_keep_load_time(<target> <symbol>)
# A library that fills a slot of a lower layer while it loads (a
# namespace-scope initialiser) defines the extern "C" symbol <symbol> in the
# same source file. Every program and library that links the target is told
# to keep that symbol, so that the linker takes the object from a static
# archive even when nothing calls into it: the slot is then filled whenever
# the library is linked, in the static and in the shared build alike.
function(koru_keep_load_time target symbol)
  foreach(t IN ITEMS ${target} ${target}_static)
    if(TARGET ${t})
      target_link_options(${t} INTERFACE "LINKER:--undefined=${symbol}")
    endif()
  endforeach()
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

# Compiles library NAME with OpenMP: its objects and its shared form take
# the compiler flags, while the programs and libraries that link its static
# archive link only the run time.
function(koru_library_openmp name)
  find_package(OpenMP REQUIRED COMPONENTS CXX)
  foreach(t IN ITEMS ${name}_objects ${name})
    if(TARGET ${t})
      target_link_libraries(${t} PRIVATE OpenMP::OpenMP_CXX)
    endif()
  endforeach()
  if(TARGET ${name}_static)
    target_link_libraries(${name}_static INTERFACE "$<LINK_ONLY:OpenMP::OpenMP_CXX>")
  endif()
endfunction()
