# Lays out the application bundle the way macOS does:
#   Velmora.app/Contents/{Info.plist, MacOS/, Resources/, Frameworks/Velmora.framework/}
set(VELMORA_APP_CONTENTS "${CMAKE_BINARY_DIR}/Velmora.app/Contents")
set(VELMORA_FRAMEWORK_DIR "${VELMORA_APP_CONTENTS}/Frameworks/Velmora.framework")
set(VELMORA_FRAMEWORK_RESOURCES "${VELMORA_FRAMEWORK_DIR}/Resources")

configure_file("${PROJECT_SOURCE_DIR}/cmake/templates/App-Info.plist.in"
               "${VELMORA_APP_CONTENTS}/Info.plist" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/cmake/templates/Framework-Info.plist.in"
               "${VELMORA_FRAMEWORK_DIR}/Info.plist" @ONLY)

# Resources are copied on every build (cheap; keeps edits visible without reconfiguring).
add_custom_target(velmora_bundle_resources ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VELMORA_FRAMEWORK_RESOURCES}" "${VELMORA_APP_CONTENTS}/Resources"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/framework/resources" "${VELMORA_FRAMEWORK_RESOURCES}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/app/Resources" "${VELMORA_APP_CONTENTS}/Resources"
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${VELMORA_FRAMEWORK_RESOURCES}/autorevision.txt
          -P "${PROJECT_SOURCE_DIR}/cmake/WriteRevision.cmake"
  VERBATIM)
