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

# A time zone west of UTC, written as a POSIX rule so that it needs no time-zone database.
set(KESTROVA_WEST_ZONE "EST5EDT,M3.2.0,M11.1.0")

# Registers a test executable with CTest. With BOTH_ZONES its tests run twice, under UTC and under a zone
# west of UTC, because date arithmetic must not depend on the machine's zone.
function(kestrova_add_tests target)
  cmake_parse_arguments(ARG "BOTH_ZONES;ENGINE" "" "ENVIRONMENT" ${ARGN})
  set(ARG_LABELS)
  if(ARG_ENGINE)
    set(ARG_LABELS LABELS engine)
  endif()
  if(ARG_BOTH_ZONES)
    gtest_discover_tests(${target} TEST_PREFIX "utc." DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "TZ=UTC;${ARG_ENVIRONMENT}" ${ARG_LABELS})
    gtest_discover_tests(${target} TEST_PREFIX "west." DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "TZ=${KESTROVA_WEST_ZONE};${ARG_ENVIRONMENT}" ${ARG_LABELS})
  else()
    # An empty ENVIRONMENT value would swallow the label that follows it.
    set(environment)
    if(ARG_ENVIRONMENT)
      set(environment ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    if(environment OR ARG_LABELS)
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${environment} ${ARG_LABELS})
    else()
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
