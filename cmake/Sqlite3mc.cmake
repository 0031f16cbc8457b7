# SQLite3 Multiple Ciphers from the amalgamation that scripts/setup fetches and checks. It is
# compiled with the defines its own package build uses; the system libsqlite3 is never linked.

set(SQLITE3MC_DIR ${CMAKE_SOURCE_DIR}/.cache/sqlite3mc)
if(NOT EXISTS ${SQLITE3MC_DIR}/sqlite3.c OR NOT EXISTS ${SQLITE3MC_DIR}/defines.gypi)
  message(FATAL_ERROR "The SQLite3 Multiple Ciphers amalgamation is missing from ${SQLITE3MC_DIR}. Run scripts/setup.")
endif()

file(STRINGS ${SQLITE3MC_DIR}/defines.gypi sqlite3mc_define_lines REGEX "^[ \t]*'[A-Za-z0-9_=-]+',")
set(SQLITE3MC_DEFINES)
foreach(line IN LISTS sqlite3mc_define_lines)
  string(REGEX REPLACE "^[ \t]*'([A-Za-z0-9_=-]+)',.*$" "\\1" define "${line}")
  list(APPEND SQLITE3MC_DEFINES ${define})
endforeach()
if(NOT SQLITE3MC_DEFINES)
  message(FATAL_ERROR "No compile definitions found in ${SQLITE3MC_DIR}/defines.gypi")
endif()

add_library(sqlite3mc STATIC ${SQLITE3MC_DIR}/sqlite3.c)
set_target_properties(sqlite3mc PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(sqlite3mc PRIVATE ${SQLITE3MC_DEFINES})
# Third-party code: its warnings are not ours, and it is always optimised (it dominates a clean build).
target_compile_options(sqlite3mc PRIVATE -w -O2)
# Only the header is published: the cache folder's "version" file would shadow C++'s <version>.
configure_file(${SQLITE3MC_DIR}/sqlite3.h ${CMAKE_BINARY_DIR}/sqlite3mc_include/sqlite3.h COPYONLY)
target_include_directories(sqlite3mc SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/sqlite3mc_include)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
