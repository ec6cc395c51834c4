# The Emscripten build's host side: libopenmpt built for wasm32 (scripts/web
# puts it under ORB_WEB_OPENMPT) and the one build tool that must run on the
# host, the data embedder, compiled here with the host's compiler because
# the build's own compiler makes WebAssembly.
set(ORB_WEB_OPENMPT "" CACHE PATH "libopenmpt built for the web (prefix with include/ and lib/)")
if(NOT EXISTS "${ORB_WEB_OPENMPT}/lib/libopenmpt.a")
  message(FATAL_ERROR "no libopenmpt for the web under ORB_WEB_OPENMPT='${ORB_WEB_OPENMPT}' (scripts/web builds it)")
endif()
add_library(orb_web_openmpt STATIC IMPORTED)
set_target_properties(orb_web_openmpt PROPERTIES
  IMPORTED_LOCATION ${ORB_WEB_OPENMPT}/lib/libopenmpt.a
  INTERFACE_INCLUDE_DIRECTORIES ${ORB_WEB_OPENMPT}/include)

find_program(ORB_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(embed_source ${CMAKE_SOURCE_DIR}/tools/embed/embed.cpp)
set(ORB_EMBED ${CMAKE_BINARY_DIR}/host-tools/orb_embed)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${embed_source})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-tools)
if(NOT EXISTS ${ORB_EMBED} OR ${embed_source} IS_NEWER_THAN ${ORB_EMBED})
  execute_process(COMMAND ${ORB_HOST_CXX} -std=c++17 -O1 -o ${ORB_EMBED} ${embed_source}
    RESULT_VARIABLE embed_built)
  if(NOT embed_built EQUAL 0)
    message(FATAL_ERROR "the data embedder does not build with ${ORB_HOST_CXX}")
  endif()
endif()
