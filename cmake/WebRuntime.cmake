# The player linked for a page: build-web/runtime/ holds kamishibai.js, kamishibai.wasm and the
# loader page (index.html) that fetches a site's data into the page's file system, mounts the
# data folder on IndexedDB and turns the address's parameters into the player's flags.
set(KS_WEB_RUNTIME ${CMAKE_BINARY_DIR}/runtime)
set(KS_WEB_SOURCES ${CMAKE_SOURCE_DIR}/platform/web)
set_target_properties(kamishibai PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KS_WEB_RUNTIME})
target_compile_definitions(kamishibai PRIVATE KS_VERSION="${PROJECT_VERSION}")
target_link_options(kamishibai PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web,node -sEXIT_RUNTIME=0 -sINVOKE_RUN=0 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,addRunDependency,removeRunDependency]"
  "SHELL:--pre-js ${KS_WEB_SOURCES}/page-pre.js")
set_property(TARGET kamishibai APPEND PROPERTY LINK_DEPENDS ${KS_WEB_SOURCES}/page-pre.js)
add_custom_command(OUTPUT ${KS_WEB_RUNTIME}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${KS_WEB_SOURCES}/index.html ${KS_WEB_RUNTIME}/index.html
  DEPENDS ${KS_WEB_SOURCES}/index.html)
add_custom_target(ks_web_page ALL DEPENDS ${KS_WEB_RUNTIME}/index.html)
# The characters of the player's own texts, for the site's cut-down Japanese font.
file(GLOB_RECURSE KS_SYSTEM_TEXT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/scene/*.cpp ${CMAKE_SOURCE_DIR}/content/*.cpp ${CMAKE_SOURCE_DIR}/menu/*.cpp
  ${CMAKE_SOURCE_DIR}/scenario/*.cpp ${CMAKE_SOURCE_DIR}/scene/*.h ${CMAKE_SOURCE_DIR}/content/*.h
  ${CMAKE_SOURCE_DIR}/menu/*.h)
add_custom_command(OUTPUT ${KS_WEB_RUNTIME}/system-text.txt
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/system-text.py ${KS_WEB_RUNTIME}/system-text.txt
    ${KS_SYSTEM_TEXT_SOURCES}
  DEPENDS ${KS_SYSTEM_TEXT_SOURCES} ${CMAKE_SOURCE_DIR}/scripts/system-text.py
  COMMENT "Listing the characters of the player's own texts")
add_custom_target(ks_system_text ALL DEPENDS ${KS_WEB_RUNTIME}/system-text.txt)
