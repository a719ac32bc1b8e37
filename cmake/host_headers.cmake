# Cross builds: the host's header-only libraries (CLI11, nlohmann/json) and the
# headers of the libraries opened at run time (libarchive, libcurl, the
# Firebird client) are copied into a folder of their own. Adding the host's
# include folder as a whole would hide the target's C library behind the
# host's.
set(VELMAR_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)

# velmar_host_header(VAR RELATIVE_PATH): copies /usr/include[/<multiarch>]/RELATIVE_PATH
# (a file or a folder) and sets VAR to the staging folder.
function(velmar_host_header var relative)
  file(GLOB found LIST_DIRECTORIES true /usr/include/${relative} /usr/include/*/${relative})
  list(GET found 0 first)
  if(NOT first OR NOT EXISTS "${first}")
    message(FATAL_ERROR "Host header ${relative} not found (install its -dev package)")
  endif()
  get_filename_component(dest ${VELMAR_HOST_INCLUDE}/${relative} DIRECTORY)
  file(COPY ${first} DESTINATION ${dest})
  set(${var} ${VELMAR_HOST_INCLUDE} PARENT_SCOPE)
endfunction()

velmar_host_header(VELMAR_CLI11_INCLUDE_DIR CLI)
velmar_host_header(VELMAR_JSON_INCLUDE_DIR nlohmann)
velmar_host_header(VELMAR_LIBARCHIVE_INCLUDE_DIR archive.h)
velmar_host_header(VELMAR_LIBARCHIVE_INCLUDE_DIR archive_entry.h)
velmar_host_header(VELMAR_CURL_INCLUDE_DIR curl)
velmar_host_header(VELMAR_FIREBIRD_INCLUDE_DIR firebird)
velmar_host_header(VELMAR_FIREBIRD_INCLUDE_DIR ibase.h)

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${VELMAR_CLI11_INCLUDE_DIR})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${VELMAR_JSON_INCLUDE_DIR})
