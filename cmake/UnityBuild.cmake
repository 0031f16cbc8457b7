# Unity builds: a target's files compiled in batches of eight, one translation unit each, so that
# the headers and templates the files share are parsed and instantiated once per batch (about a
# third of the compile of the engine's tests, half of its libraries'). It applies to the engine's
# libraries and test programs and to the folder libraries of app/ and ui/ with their tests. CI
# turns it on (scripts/test and scripts/fuzz read KESTROVA_UNITY_BUILD); a developer's tree
# compiles file by file, so that an edit recompiles one. A file whose internal names clash with
# another file's compiles on its own (SKIP_UNITY_BUILD_INCLUSION beside its target's sources).
option(KESTROVA_UNITY_BUILD "Compile the libraries and test programs in batches of files (CI)" OFF)

function(kestrova_unity_build target)
  if(KESTROVA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes the files of a batch for headers and warns of their internal types in templates
    # of the headers they include; the file-by-file build still warns of real headers.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # A batch includes its files by absolute path, so their __FILE__ (in GoogleTest's and Qt's
    # macros) would name the checkout and a clone elsewhere would miss ccache; relative to the
    # source tree, as ccache makes it for a file compiled alone.
    target_compile_options(${target} PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  endif()
endfunction()
