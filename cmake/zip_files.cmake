# Packs files side by side, each under its own name, into one zip archive.
#   cmake -DZIP=archive.zip -DSTAGE=folder "-DFILES=a|b|..." -P zip_files.cmake
string(REPLACE "|" ";" files "${FILES}")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(names)
foreach(file IN LISTS files)
  file(COPY "${file}" DESTINATION "${STAGE}")
  get_filename_component(name "${file}" NAME)
  list(APPEND names "${name}")
endforeach()
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip -- ${names}
  WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
