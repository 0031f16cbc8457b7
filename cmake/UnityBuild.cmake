# Unity builds: a test program's files compiled in batches of eight, one translation unit each, so
# that the headers and templates the files share are parsed and instantiated once per batch (about
# a third of the compile of the engine's tests). CI turns it on (scripts/test reads
# KESTROVA_UNITY_BUILD); a developer's tree compiles file by file, so that an edit recompiles one.
option(KESTROVA_UNITY_BUILD "Compile the engine's test programs in batches of files (CI)" OFF)

function(kestrova_unity_build target)
  if(KESTROVA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
