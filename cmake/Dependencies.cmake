# Every library the project builds against, found up front so that a missing one stops the
# configure step with a clear message. scripts/setup installs them all.

macro(kestrova_require package)
  find_package(${package} ${ARGN} QUIET)
  if(NOT ${package}_FOUND)
    message(FATAL_ERROR "Kestrova needs ${package}, which was not found. Run scripts/setup to install it.")
  endif()
endmacro()

set(THREADS_PREFER_PTHREAD_FLAG ON)
kestrova_require(Threads)
kestrova_require(fmt)
kestrova_require(nlohmann_json 3.10)
kestrova_require(GTest)
kestrova_require(benchmark)
kestrova_require(OpenSSL 3)
kestrova_require(Qt6 COMPONENTS Core Gui Widgets Network Svg Test Xml DBus)
kestrova_require(Qt6Keychain)
kestrova_require(QCoro6 COMPONENTS Core Network)

find_package(PkgConfig QUIET)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "Kestrova needs pkg-config, which was not found. Run scripts/setup to install it.")
endif()
pkg_check_modules(ARGON2 QUIET IMPORTED_TARGET libargon2)
if(NOT ARGON2_FOUND)
  message(FATAL_ERROR "Kestrova needs libargon2, which was not found. Run scripts/setup to install it.")
endif()
