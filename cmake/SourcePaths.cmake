# Where tests, benchmarks and fuzz targets find the data of the source tree: the header
# source_paths.h, generated into the build tree, which the files that need a path include. As
# compile definitions the absolute paths would be on every compile line of their targets, so a
# clone at another path would miss ccache for every file of them (CI builds a fresh clone); in a
# header they change only the files that include it.
set(kestrova_generated_include ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/source_paths.h.in ${kestrova_generated_include}/source_paths.h @ONLY)

function(kestrova_source_paths target)
  target_include_directories(${target} PRIVATE ${kestrova_generated_include})
endfunction()
