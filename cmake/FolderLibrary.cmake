# The library of one source folder: every .cpp and .h of the folder except its tests, linked
# publicly to the libraries given after the test program; the folder's *_test.cpp files join that
# test program, which links the library.
function(kestrova_folder_library target folder test_program)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARGN})
  kestrova_target_settings(${target})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  target_sources(${test_program} PRIVATE ${tests})
  target_link_libraries(${test_program} PRIVATE ${target})
endfunction()
