# Duktape compiled into the web engine from the single-file source Debian ships with duktape-dev,
# with the execution-time check turned on so no page script can hang the application. The
# configuration header is Debian's, with our overrides put at its override marker; all three
# files are copied next to each other because duktape.c includes the header beside it.
set(VELMORA_DUKTAPE_SOURCE_DIR "/usr/share/duktape" CACHE PATH "Folder with duktape.c, duktape.h and duk_config.h")
foreach(file duktape.c duktape.h duk_config.h)
  if(NOT EXISTS "${VELMORA_DUKTAPE_SOURCE_DIR}/${file}")
    message(FATAL_ERROR "${VELMORA_DUKTAPE_SOURCE_DIR}/${file} is missing (install duktape-dev)")
  endif()
endforeach()

set(velmora_duktape_dir "${CMAKE_BINARY_DIR}/duktape")
configure_file("${VELMORA_DUKTAPE_SOURCE_DIR}/duktape.c" "${velmora_duktape_dir}/duktape.c" COPYONLY)
configure_file("${VELMORA_DUKTAPE_SOURCE_DIR}/duktape.h" "${velmora_duktape_dir}/duktape.h" COPYONLY)
file(READ "${VELMORA_DUKTAPE_SOURCE_DIR}/duk_config.h" velmora_duk_config)
string(REPLACE "/* __OVERRIDE_DEFINES__ */"
  "#define DUK_USE_INTERRUPT_COUNTER\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) velmora_duktape_timed_out(udata)\n#if defined(__cplusplus)\nextern \"C\" int velmora_duktape_timed_out(void *udata);\n#else\nextern int velmora_duktape_timed_out(void *udata);\n#endif\n"
  velmora_duk_config "${velmora_duk_config}")
if(NOT velmora_duk_config MATCHES "velmora_duktape_timed_out")
  message(FATAL_ERROR "duk_config.h has no override marker; cannot enable the execution-time check")
endif()
set(velmora_duk_config_file "${velmora_duktape_dir}/duk_config.h")
set(velmora_duk_config_old "")
if(EXISTS "${velmora_duk_config_file}")
  file(READ "${velmora_duk_config_file}" velmora_duk_config_old)
endif()
if(NOT velmora_duk_config_old STREQUAL velmora_duk_config)
  file(WRITE "${velmora_duk_config_file}" "${velmora_duk_config}")
endif()

add_library(velmora_duktape STATIC "${velmora_duktape_dir}/duktape.c")
target_include_directories(velmora_duktape SYSTEM PUBLIC "${velmora_duktape_dir}")
# Third-party C: its own warnings are not ours to fix.
target_compile_options(velmora_duktape PRIVATE -w)
# The engine relies on behaviour UBSan flags (tagged values, function pointer casts); AddressSanitizer
# still checks its memory.
if(VELMORA_SANITIZE STREQUAL "address")
  target_compile_options(velmora_duktape PRIVATE -fno-sanitize=undefined)
endif()
target_link_libraries(velmora_duktape PUBLIC m)
