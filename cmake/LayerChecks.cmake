# What the build refuses of a layer, checked as part of every build (see CONTRIBUTING.md, Layers).

# Every folder of the project's own code, for the include check.
set(KS_CODE_FOLDERS platform persist stage scenario menu content scene tools app)

# The include rules of cmake/CheckIncludes.cmake over the files of `DIRS`, which may include the
# headers of the folders `SEES` (by default the folders of the target's include root). They are
# checked before `target` compiles, and again whenever one of those files changes.
function(ks_check_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 C "" "" "DIRS;SEES")
  if(NOT C_SEES)
    get_target_property(C_SEES ${target} KS_SEES)
  endif()
  set(inputs ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  foreach(dir ${C_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND inputs ${found})
  endforeach()
  foreach(folder ${C_SEES})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND inputs ${found})
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  string(REPLACE ";" "," dirs "${C_DIRS}")
  string(REPLACE ";" "," sees "${C_SEES}")
  string(REPLACE ";" "," folders "${KS_CODE_FOLDERS}")
  set(stamp ${CMAKE_BINARY_DIR}/include-check/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DDIRS=${dirs} -DSEES=${sees}
      -DFOLDERS=${folders} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${inputs}
    COMMENT "Checking the includes of ${target}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# Every header of `DIRS` compiled on its own with the flags of `target`, so that a header no
# source includes cannot reach upwards either, and each header includes what it uses. (A page's
# build leaves out some of platform/, libcurl's wrapper among them: the desktop build checks.)
function(ks_check_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 C "" "" "DIRS")
  if(EMSCRIPTEN)
    return()
  endif()
  set(checks)
  foreach(dir ${C_DIRS})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} id)
      set(check ${CMAKE_BINARY_DIR}/header-check/${id}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
      list(APPEND checks ${check})
    endforeach()
  endforeach()
  if(checks)
    add_library(${target}_headers OBJECT ${checks})
    # The target's own include folders and definitions, and the libraries it links, as its
    # sources see them.
    target_include_directories(${target}_headers PRIVATE
      $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_headers PRIVATE
      $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_link_libraries(${target}_headers PRIVATE ${target}
      $<TARGET_PROPERTY:${target},LINK_LIBRARIES>)
  endif()
endfunction()

# A program with nothing in it, linked with every object of `target` and with the libraries
# below it only: a call from the target into a layer above it is an undefined reference, and the
# build stops there. (A page's build leaves this to the desktop build too.)
function(ks_check_links target)
  if(EMSCRIPTEN)
    return()
  endif()
  set(main ${CMAKE_BINARY_DIR}/link-check/main.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  add_executable(${target}_links ${main})
  target_link_libraries(${target}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  # Only the link matters: its program is left without debug information.
  target_link_options(${target}_links PRIVATE -Wl,--strip-debug)
  set_target_properties(${target}_links PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-check)
  # The world's libraries link with platform/, so a call into them from a library above it links
  # too: its undefined symbols name them.
  if(NOT target MATCHES "^ks_platform")
    add_custom_command(TARGET ${target}_links POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}>
        -P ${CMAKE_SOURCE_DIR}/cmake/CheckWorldCalls.cmake
      VERBATIM)
  endif()
endfunction()

# All three for the library `target` built from the files of `DIRS`.
function(ks_layer_checks target)
  cmake_parse_arguments(PARSE_ARGV 1 C "" "" "DIRS;SEES")
  ks_check_includes(${target} DIRS ${C_DIRS} SEES ${C_SEES})
  ks_check_headers(${target} DIRS ${C_DIRS})
  ks_check_links(${target})
endfunction()
