# The calls of one library above platform/ into the libraries of the world, which only the files
# of platform/ that wrap them make, checked after the library is archived (cmake -P):
#   NM       the nm program
#   LIBRARY  the library's archive
# A declaration written by hand gets around the include check; the call it makes is still an
# undefined symbol of the library, found here by the prefix of the world library's C functions.
cmake_minimum_required(VERSION 3.25)
set(prefixes "sqlite3_" "PHYSFS_" "curl_" "SDL_" "IMG_" "TTF_" "Mix_" "Fc[A-Z]" "th_" "emscripten_")
set(names SQLite PhysicsFS libcurl SDL SDL2_image SDL2_ttf SDL2_mixer Fontconfig libthai
  emscripten)

execute_process(COMMAND ${NM} --undefined-only --print-file-name --line-numbers ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed ERROR_QUIET)
if(failed)  # an nm that gives no lines (llvm-nm): the object names the file
  execute_process(COMMAND ${NM} --undefined-only --print-file-name ${LIBRARY}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
set(broken 0)
foreach(entry ${symbols})
  # "archive:object:   U symbol[<tab>file:line]"
  if(NOT entry MATCHES "^[^:]*:([^:]*):[ \t]+U[ \t]+([^ \t]+)[ \t]*(.*)$")
    continue()
  endif()
  set(object ${CMAKE_MATCH_1})
  set(symbol ${CMAKE_MATCH_2})
  set(where ${CMAKE_MATCH_3})
  foreach(prefix name IN ZIP_LISTS prefixes names)
    if(symbol MATCHES "^${prefix}")
      if(where MATCHES "^(.*):([0-9]+)$")
        file(REAL_PATH ${CMAKE_MATCH_1} file)
        set(where "${file}:${CMAKE_MATCH_2}")
      else()
        set(where "${LIBRARY}(${object})")
      endif()
      message(NOTICE "${where}: error: calls ${symbol} of ${name}; only the files of platform/ \
that wrap ${name} call it")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()
if(broken GREATER 0)
  message(FATAL_ERROR "${broken} call(s) into the world's libraries from above platform/")
endif()
