# Packs files side by side, each under its own name, into one zip archive, all in one folder, so
# that unpacking it anywhere (Downloads, the desktop) gives that folder and nothing beside it.
#   cmake -DZIP=archive.zip -DSTAGE=scratch -DFOLDER=name "-DFILES=a|b|..." -P zip_files.cmake
string(REPLACE "|" ";" files "${FILES}")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/${FOLDER}")
foreach(file IN LISTS files)
  file(COPY "${file}" DESTINATION "${STAGE}/${FOLDER}")
endforeach()
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip -- "${FOLDER}"
  WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
