# The shipped data, the tax rule packs and the historical dataset, placed beside the programs
# (bin/assets/rule_packs, bin/assets/historical_dataset), where the driver and the engine look for
# them in every configuration, and installed as share/kestrova/rule_packs and
# share/kestrova/historical_dataset, where they look beside an installed program.
# Each folder is copied afresh when a file of it changes, is added or goes, so that no removed pack
# lingers in the copy.

include(GNUInstallDirs)

set(kestrova_placed_data)
foreach(folder IN ITEMS rule_packs historical_dataset)
  set(source ${CMAKE_SOURCE_DIR}/assets/${folder})
  set(placed ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/assets/${folder})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source}/*)
  # Rewritten only when the list changes: then the folder is copied again.
  set(listing ${CMAKE_BINARY_DIR}/shipped_data/${folder}.files)
  file(CONFIGURE OUTPUT ${listing} CONTENT "${files}")
  set(stamp ${CMAKE_BINARY_DIR}/shipped_data/${folder}.placed)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -E rm -rf ${placed}
                     COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${placed}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${files} ${listing}
                     COMMENT "Placing assets/${folder} beside the programs" VERBATIM)
  list(APPEND kestrova_placed_data ${stamp})
  install(DIRECTORY ${source} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrova)
endforeach()
add_custom_target(kestrova_shipped_data ALL DEPENDS ${kestrova_placed_data})
