# Reads every file of the sample's data folder with "seekdata check", then every entry of each of
# its packers (unpacked into WORK_DIR, where the group files find the construction beside them as
# in the packer). Fails on any file or entry the game's readers refuse, and on any that no reader
# of the game takes: the data ships only what the game reads.
# Arguments: -DSEEKDATA=path -DDATA_DIR=folder -DWORK_DIR=folder
function(check_folder folder)
  execute_process(COMMAND ${SEEKDATA} check ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE report
                  ERROR_VARIABLE report)
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" errors "${report}")
  string(REGEX MATCHALL "[^\n]*: unknown: skipped" unread "${report}")
  list(APPEND errors ${unread})
  if(errors)
    list(JOIN errors "\n" errors)
    message(FATAL_ERROR "seekdata check ${folder}:\n${errors}")
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "seekdata check ${folder} (status ${status}):\n${report}")
  endif()
endfunction()

check_folder(${DATA_DIR})
file(GLOB packers ${DATA_DIR}/*.pak)
if(NOT packers)
  message(FATAL_ERROR "${DATA_DIR}: no packer")
endif()
foreach(packer ${packers})
  get_filename_component(name ${packer} NAME)
  set(folder ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${folder})
  execute_process(COMMAND ${SEEKDATA} unpack ${packer} ${folder} RESULT_VARIABLE status ERROR_VARIABLE report)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "seekdata unpack ${packer}: ${report}")
  endif()
  check_folder(${folder})
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
