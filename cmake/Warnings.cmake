# Compile settings for the project's own targets.
# Designated initializers leave fields at their defaults on purpose (patch and parameter structs),
# which -Wmissing-field-initializers would flag.
function(kestrova_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -ffp-contract=off)
  if(KESTROVA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The programs that run projections (the app, the engine driver, the engine benchmarks) allocate
# many small short-lived objects on several threads at once; mimalloc's per-thread heaps serve them at
# a fraction of the C library's cost and without contention between the simulation's workers.
# Linked whole, so that its malloc and free replace the C library's for the entire process. Not under
# the sanitizers, which bring an allocator of their own.
function(kestrova_use_program_allocator target)
  if(NOT KESTROVA_SANITIZE)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
  endif()
endfunction()

# A time zone west of UTC, written as a POSIX rule so that it needs no time-zone database.
set(KESTROVA_WEST_ZONE "EST5EDT,M3.2.0,M11.1.0")

# Registers a test executable with CTest. With BOTH_ZONES its tests run twice, under UTC and under a zone
# west of UTC, because date arithmetic must not depend on the machine's zone.
#
# By default each test is one CTest test in a process of its own, so `ctest -R` picks single tests.
# Under the sanitizers a process costs seconds to start and to leak-check at exit, more than most
# tests take; there KESTROVA_TEST_SHARDS > 0 runs each program in that many shard processes instead
# (GoogleTest's sharding), still every test once per zone.
set(KESTROVA_TEST_SHARDS 0 CACHE STRING "Processes per test program (0: one process per test)")

function(kestrova_add_tests target)
  cmake_parse_arguments(ARG "BOTH_ZONES;ENGINE" "" "ENVIRONMENT" ${ARGN})
  set(ARG_LABELS)
  if(ARG_ENGINE)
    set(ARG_LABELS LABELS engine)
  endif()
  if(ARG_BOTH_ZONES)
    kestrova_register_tests(${target} "utc." "TZ=UTC;${ARG_ENVIRONMENT}" "${ARG_LABELS}")
    kestrova_register_tests(${target} "west." "TZ=${KESTROVA_WEST_ZONE};${ARG_ENVIRONMENT}" "${ARG_LABELS}")
  else()
    kestrova_register_tests(${target} "" "${ARG_ENVIRONMENT}" "${ARG_LABELS}")
  endif()
endfunction()

# The tests of one program under one environment, named with `prefix`.
function(kestrova_register_tests target prefix environment labels)
  if(KESTROVA_TEST_SHARDS GREATER 0)
    math(EXPR last "${KESTROVA_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(name "${prefix}${target}.shard${shard}")
      add_test(NAME ${name} COMMAND ${target})
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${KESTROVA_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};${environment}" ${labels})
    endforeach()
    return()
  endif()
  # The discovery hands a test only the first of several ENVIRONMENT variables, so the tests start
  # through env, which the discovery takes from the program's emulator when it registers them.
  if(environment)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR env ${environment})
  endif()
  if(prefix)
    set(prefix TEST_PREFIX "${prefix}")
  endif()
  if(labels)
    gtest_discover_tests(${target} ${prefix} DISCOVERY_TIMEOUT 60 PROPERTIES ${labels})
  else()
    gtest_discover_tests(${target} ${prefix} DISCOVERY_TIMEOUT 60)
  endif()
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
endfunction()
