# cmake -DFILES=a;b -DREAD=libraries|symbols -DPRESENT=regex -DFORBIDDEN=regex
#       -P check_program.cmake
# Fails when one of the programs has something matching FORBIDDEN among
# the libraries it needs at run time (readelf -d) or the symbols it defines
# (nm), or nothing matching PRESENT, which proves the listing is read at all.
if(READ STREQUAL "libraries")
  find_program(READELF readelf REQUIRED)
  set(command ${READELF} -d)
else()
  find_program(NM nm REQUIRED)
  set(command ${NM} -C --defined-only)
endif()
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${command} ${file} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command} failed on ${file}")
  endif()
  if(NOT listing MATCHES "${PRESENT}")
    message(FATAL_ERROR "${file}: nothing matches ${PRESENT}; the check reads the wrong thing")
  endif()
  if(listing MATCHES "${FORBIDDEN}")
    message(FATAL_ERROR "${file} has ${CMAKE_MATCH_0}")
  endif()
endforeach()
