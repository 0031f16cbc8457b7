# The layers of app/ and ui/: one source folder, one static library. A folder compiles against an
# include view of the source tree that holds only the trees wholly below its stack (BELOW: the
# engine for app/, the engine and app/ for ui/; a tree may narrow what it shows, as the engine hides
# the runner's internals), its own folder and the folders of the libraries it links, directly or
# through others. An include that runs up a stack, or across to a sibling the folder does not
# link, finds no file and fails to build, as in the engine's layers.
#
# kestrova_folder_library(TARGET FOLDER [UNITY] TESTS program BELOW tree... LINKS library... [TEST_LINKS library...])
#   Every .cpp and .h of FOLDER (relative to the source tree) except its tests, linked publicly to
#   LINKS. The folder's *_test.cpp files are compiled against the same view and join the test
#   program; TEST_LINKS are what the tests need beyond the folder's own libraries. UNITY lets a
#   unity build batch the library and its tests (cmake/UnityBuild.cmake): for stacks whose
#   clashing files are marked to compile alone.

set(kestrova_include_views ${CMAKE_BINARY_DIR}/include_views)

function(kestrova_folder_library target folder)
  cmake_parse_arguments(ARG "UNITY" "TESTS" "BELOW;LINKS;TEST_LINKS" ${ARGN})
  set(source ${CMAKE_SOURCE_DIR}/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${source}/*.cpp ${source}/*.h)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  kestrova_target_settings(${target})
  kestrova_folder_qt_use(${target} ${ARG_LINKS})
  get_target_property(qt_use ${target} KESTROVA_QT_USE)
  kestrova_precompile_headers(${target} ${qt_use})
  if(ARG_UNITY)
    kestrova_unity_build(${target})
  endif()

  set(folders ${folder})
  set(trees ${ARG_BELOW})
  foreach(library IN LISTS ARG_LINKS)
    if(TARGET ${library})
      get_target_property(seen ${library} KESTROVA_VIEW_FOLDERS)
      if(seen)
        list(APPEND folders ${seen})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(view ${kestrova_include_views}/${target})
  kestrova_make_include_view(${view} "${trees}" "${folders}")
  target_include_directories(${target} PRIVATE ${view})
  set_target_properties(${target} PROPERTIES KESTROVA_VIEW_FOLDERS "${folders}" KESTROVA_INCLUDE_VIEW ${view})

  file(GLOB tests CONFIGURE_DEPENDS ${source}/*_test.cpp)
  if(tests)
    add_library(${target}_tests OBJECT ${tests})
    target_include_directories(${target}_tests PRIVATE ${view})
    target_link_libraries(${target}_tests PRIVATE ${target} GTest::gtest GTest::gmock ${ARG_TEST_LINKS})
    # Where their fixtures are (source_paths.h).
    kestrova_source_paths(${target}_tests)
    kestrova_target_settings(${target}_tests)
    kestrova_precompile_headers(${target}_tests TESTS ${qt_use})
    if(ARG_UNITY)
      kestrova_unity_build(${target}_tests)
    endif()
    target_link_libraries(${ARG_TESTS} PRIVATE ${target}_tests ${target})
  endif()
endfunction()

# Records in the property KESTROVA_QT_USE of TARGET whether the LINKS bring Qt's widgets (QT_WIDGETS
# or nothing), for the headers its files may be given precompiled. Qt's core alone does not count:
# files of the app core that include no Qt header use its keyword macros (slots, emit) as names.
function(kestrova_folder_qt_use target)
  set(use "")
  foreach(library IN LISTS ARGN)
    set(used "")
    if(library STREQUAL "Qt6::Widgets")
      set(used QT_WIDGETS)
    elseif(TARGET ${library})
      get_target_property(used ${library} KESTROVA_QT_USE)
    endif()
    if(used STREQUAL "QT_WIDGETS")
      set(use QT_WIDGETS)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES KESTROVA_QT_USE "${use}")
endfunction()

# Fills VIEW with links to each of TREES whole and to each of FOLDERS. A folder is linked whole
# when every folder inside it is visible too; otherwise the view gets a directory of links to its
# files alone, so that a layer above it inside the folder stays out of sight.
function(kestrova_make_include_view view trees folders)
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(tree IN LISTS trees)
    # A tree that publishes a narrower view of itself is seen through that view.
    get_property(tree_view GLOBAL PROPERTY KESTROVA_TREE_VIEW_${tree})
    if(NOT tree_view)
      set(tree_view ${CMAKE_SOURCE_DIR}/${tree})
    endif()
    file(CREATE_LINK ${tree_view} ${view}/${tree} SYMBOLIC)
  endforeach()
  list(SORT folders)
  # A folder inside a tree that is there whole needs no link of its own.
  set(whole ${trees})
  foreach(folder IN LISTS folders)
    set(inside_whole FALSE)
    foreach(linked IN LISTS whole)
      string(FIND "${folder}/" "${linked}/" at)
      if(at EQUAL 0)
        set(inside_whole TRUE)
      endif()
    endforeach()
    if(inside_whole)
      continue()
    endif()
    file(GLOB_RECURSE inner LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*)
    set(hidden FALSE)
    foreach(path IN LISTS inner)
      if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${path} AND NOT path IN_LIST folders)
        set(hidden TRUE)
      endif()
    endforeach()
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT hidden)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
      list(APPEND whole ${folder})
      continue()
    endif()
    file(MAKE_DIRECTORY ${view}/${folder})
    file(GLOB files LIST_DIRECTORIES false ${CMAKE_SOURCE_DIR}/${folder}/*)
    foreach(file IN LISTS files)
      get_filename_component(name ${file} NAME)
      file(CREATE_LINK ${file} ${view}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

# Tests that the engine's view of `top` (the topmost library of a tree) refuses the runner's
# internals with every include path its sources compile with, while the same paths compile what
# the engine shows: `prefix`.layers.runner_internals_hidden and `prefix`.layers.engine_public_view_builds.
function(kestrova_add_engine_view_tests prefix top)
  set(include_paths "-I$<JOIN:$<TARGET_PROPERTY:${top},INCLUDE_DIRECTORIES>,;-I>")
  add_test(NAME ${prefix}.layers.runner_internals_hidden
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "${include_paths}"
                   ${CMAKE_SOURCE_DIR}/cmake/upward_include_probe.cpp
           COMMAND_EXPAND_LISTS)
  set_tests_properties(${prefix}.layers.runner_internals_hidden PROPERTIES PASS_REGULAR_EXPRESSION
                       "engine/runner/state/run_state.h: No such file")
  add_test(NAME ${prefix}.layers.engine_public_view_builds
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "${include_paths}"
                   ${CMAKE_SOURCE_DIR}/cmake/engine_public_include_probe.cpp
           COMMAND_EXPAND_LISTS)
endfunction()
