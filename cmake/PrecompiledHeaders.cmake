# Precompiled headers: the library headers nearly every file of a target includes (the standard
# library's containers, the JSON library, GoogleTest in tests, Qt where the target uses it), parsed
# once per target instead of once per file. KESTROVA_PRECOMPILED_HEADERS=OFF compiles without them.
#
# kestrova_precompile_headers(TARGET [TESTS] [QT_WIDGETS])
#   TESTS adds GoogleTest and GoogleMock, QT_WIDGETS Qt's widgets (and Qt Test with TESTS); a target
#   gets only the headers its include path reaches. A target of fewer than three files goes
#   without: making the header would cost more than it saves.

option(KESTROVA_PRECOMPILED_HEADERS "Precompile the library headers most files include" ON)

function(kestrova_precompile_headers target)
  cmake_parse_arguments(ARG "TESTS;QT_WIDGETS" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources files)
  if(NOT KESTROVA_PRECOMPILED_HEADERS OR files LESS 3)
    return()
  endif()
  set(headers <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view> <unordered_map>
              <utility> <vector> <nlohmann/json.hpp>)
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  if(ARG_QT_WIDGETS)
    list(APPEND headers <QObject> <QString> <QTimer> <QApplication> <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget>)
    if(ARG_TESTS)
      list(APPEND headers <QTest>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # What ccache needs to hash a precompiled header (GCC), or to find the same one twice (clang).
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>
                                           "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()
