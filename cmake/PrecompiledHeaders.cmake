# Precompiled headers: the library headers nearly every file includes (the standard library's
# containers, the JSON library, GoogleTest in tests, Qt where the target uses it), parsed once per
# kind of target instead of once per file. Each kind has one header, made by a target of its own
# that compiles nothing else and that every target of the kind reuses, so a build makes a handful of
# headers rather than one per target. KESTROVA_PRECOMPILED_HEADERS=OFF compiles without them.
#
# kestrova_precompile_headers(TARGET [TESTS] [QT_WIDGETS])
#   TESTS adds GoogleTest and GoogleMock, QT_WIDGETS Qt's widgets (and Qt Test with TESTS); a target
#   gets only the headers its include path reaches. Call it once the target's libraries are linked:
#   they decide whether its code is position-independent, which its header must match.

option(KESTROVA_PRECOMPILED_HEADERS "Precompile the library headers most files include" ON)

function(kestrova_precompile_headers target)
  cmake_parse_arguments(ARG "TESTS;QT_WIDGETS" "" "" ${ARGN})
  if(NOT KESTROVA_PRECOMPILED_HEADERS)
    return()
  endif()
  # A header serves only compiles that match the one that made it: the same headers, the same code
  # model, and every macro it was made with defined alike.
  set(kind headers)
  if(ARG_TESTS)
    string(APPEND kind _tests)
  endif()
  if(ARG_QT_WIDGETS)
    string(APPEND kind _qt_widgets)
  endif()
  kestrova_linked_targets(${target} linked)
  kestrova_position_independent("${linked}" position_independent)
  if(position_independent)
    string(APPEND kind _pic)
  endif()
  set(network FALSE)
  if(ARG_TESTS AND ARG_QT_WIDGETS)
    # Qt Test's header reads whether the program links Qt's network module, and Qt Test defines
    # the folders of its target into every compile, which its headers read too.
    if(Qt6::Network IN_LIST linked)
      set(network TRUE)
      string(APPEND kind _network)
    endif()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "${folder}" folder)
    string(APPEND kind _${folder})
  endif()

  set(maker kestrova_precompiled_${kind})
  if(NOT TARGET ${maker})
    kestrova_precompiled_header_maker(${maker} ${position_independent} ${network} ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
  kestrova_precompiled_header_options(${target})
endfunction()

# The target MAKER that makes the header of one kind from an empty file, with the macros every
# target of the kind defines and no more.
function(kestrova_precompiled_header_maker maker position_independent network)
  cmake_parse_arguments(ARG "TESTS;QT_WIDGETS" "" "" ${ARGN})
  set(empty ${CMAKE_BINARY_DIR}/precompiled_headers/${maker}.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// Makes the precompiled header of ${maker}.\n")
  add_library(${maker} OBJECT ${empty})
  if(position_independent)
    set_target_properties(${maker} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  kestrova_target_settings(${maker})
  set(headers <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view> <unordered_map>
              <utility> <vector> <nlohmann/json.hpp>)
  target_link_libraries(${maker} PRIVATE nlohmann_json::nlohmann_json)
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    target_link_libraries(${maker} PRIVATE GTest::gtest GTest::gmock)
  endif()
  if(ARG_QT_WIDGETS)
    list(APPEND headers <QObject> <QString> <QTimer> <QApplication> <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget>)
    target_link_libraries(${maker} PRIVATE Qt6::Widgets)
    if(ARG_TESTS)
      list(APPEND headers <QTest>)
      target_link_libraries(${maker} PRIVATE Qt6::Test)
      if(network)
        target_link_libraries(${maker} PRIVATE Qt6::Network)
      endif()
    endif()
  endif()
  target_precompile_headers(${maker} PRIVATE ${headers})
  kestrova_precompiled_header_options(${maker})
endfunction()

# What ccache needs to hash a precompiled header (GCC), or to find the same one twice (clang). A
# header GCC refuses would be parsed again in every file without a word: it fails the build instead.
function(kestrova_precompiled_header_options target)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess -Werror=invalid-pch>
                                           "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

# Sets OUT to TARGET and every target it links, directly or through others.
function(kestrova_linked_targets target out)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    # The target's own links, then what each library passes on to those that link it.
    set(links)
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "NOTFOUND$")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Sets OUT to whether code that links the TARGETS (the first of them its own) is compiled
# position-independent: set on that target, or asked for by a library (Qt asks by a compile option).
function(kestrova_position_independent targets out)
  list(GET targets 0 target)
  get_target_property(own ${target} POSITION_INDEPENDENT_CODE)
  set(result FALSE)
  if(own)
    set(result TRUE)
  endif()
  foreach(linked IN LISTS targets)
    get_target_property(asked ${linked} INTERFACE_POSITION_INDEPENDENT_CODE)
    get_target_property(options ${linked} INTERFACE_COMPILE_OPTIONS)
    if(asked OR "-fPIC" IN_LIST options)
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
