# The development build's executables moved away from the build dir: links of the program, the
# table dump and the three layer libraries in a folder of their own must start there and load
# the layers from that folder, and the table dump must list the stand-ins' and the game's
# registrations (no layer left out of the link).
#   cmake -DWORK=DIR -DPROGRAMS=a;b -DLAYERS=x.so;y.so;z.so -P moved_build.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(file IN LISTS PROGRAMS LAYERS)
  get_filename_component(name "${file}" NAME)
  # A hard link: the loader takes $ORIGIN from the path it was started by, not the link's target.
  file(CREATE_LINK "${file}" "${WORK}/${name}" COPY_ON_ERROR)
endforeach()

function(check_loads program)
  execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE deps RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed (${status})")
  endif()
  foreach(layer IN LISTS LAYERS)
    get_filename_component(name "${layer}" NAME)
    string(FIND "${deps}" "${name} => ${WORK}/${name} " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${program} does not load ${name} from ${WORK}:\n${deps}")
    endif()
  endforeach()
endfunction()

foreach(file IN LISTS PROGRAMS)
  get_filename_component(name "${file}" NAME)
  check_loads("${WORK}/${name}")
endforeach()

execute_process(COMMAND "${WORK}/dunmarrow" --help RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the moved program's --help exited ${status}: ${err}")
endif()
execute_process(COMMAND "${WORK}/fn_table_dump" RESULT_VARIABLE status OUTPUT_VARIABLE table
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the moved table dump exited ${status}: ${err}")
endif()
foreach(layer sdk game)
  if(NOT table MATCHES "\n[0-9A-F]+ [0-9]+ [^ ]+ ${layer}/[^\n]+\\.cpp\n")
    message(FATAL_ERROR "the moved table dump lists no function registered in ${layer}/")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
