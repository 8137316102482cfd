# Fails when a framework source compiled a third-party library's header, directly or through a
# platform header: the framework reaches those libraries only through the platform layer's own
# types. Reads the header dependencies Ninja recorded while building the framework's objects.
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<build dir> -P CheckFrameworkIncludes.cmake
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t deps
                OUTPUT_VARIABLE deps RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "ninja -t deps failed: ${error}")
endif()
# Each object's block: its "<object>: #deps ..." line, then one indented line per file.
string(REGEX MATCHALL "\nframework/[^\n]*: #deps[^\n]*(\n    [^\n]*)*" blocks "\n${deps}")
list(LENGTH blocks objects)
if(objects EQUAL 0)
  message(FATAL_ERROR "no framework object has recorded dependencies in ${BUILD_DIR}: build the framework first")
endif()
set(third_party "/(nlohmann|curl|uriparser|unicode|libpng[0-9]*)/|/(png|pngconf|pugixml|pugiconfig|httplib|zlib|duktape|duk_config|ares|ares_build|ares_version)\\.h(pp)?\n")
set(offending "")
foreach(block IN LISTS blocks)
  if("${block}\n" MATCHES "${third_party}")
    string(REGEX MATCH "^\nframework/[^:]*" object "${block}")
    string(STRIP "${object}" object)
    string(REGEX MATCH "[^\n]*(${third_party})[^\n]*" header "${block}\n")
    string(STRIP "${header}" header)
    string(APPEND offending "  ${object} compiles ${header}\n")
  endif()
endforeach()
if(offending)
  message(FATAL_ERROR "framework sources compile third-party headers:\n${offending}")
endif()
message(STATUS "${objects} framework objects compile no third-party header")
