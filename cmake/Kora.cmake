# Helpers shared by every folder's CMakeLists.txt.

# Folders of the system root, as the Folder Manager stand-in maps them.
set(KORA_LOCAL_LIBRARY "${KORA_ROOT_DIR}/Library")
set(KORA_USER_LIBRARY "${KORA_ROOT_DIR}/User/Library")
set(KORA_FRAMEWORKS_DIR "${KORA_LOCAL_LIBRARY}/Frameworks")
set(KORA_DATASOURCES_DIR "${KORA_LOCAL_LIBRARY}/Image Capture/TWAIN Data Sources")

# kora_module(name SOURCES ... [LINK ...] [INCLUDE ...])
# A static library that the deliverables and the unit tests link.
function(kora_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LINK;INCLUDE" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${M_INCLUDE})
  if(M_LINK)
    target_link_libraries(${name} PUBLIC ${M_LINK})
  endif()
endfunction()

# kora_resources(target SOURCES a.r b.r ... OUTPUT file.rsrc)
# Compiles readable resource descriptions into one resource file at build time.
function(kora_resources target)
  cmake_parse_arguments(R "" "OUTPUT" "SOURCES" ${ARGN})
  get_filename_component(outdir "${R_OUTPUT}" DIRECTORY)
  add_custom_command(OUTPUT "${R_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${outdir}"
    COMMAND rescomp "${R_OUTPUT}" ${R_SOURCES}
    DEPENDS rescomp ${R_SOURCES}
    COMMENT "Resources ${R_OUTPUT}" VERBATIM)
  add_custom_target(${target} DEPENDS "${R_OUTPUT}")
endfunction()

# kora_bundle(target DIR bundle-folder EXECUTABLE name IDENTIFIER id
#             [EXPORTS symbol...] [RESOURCES a.r...] [INFO key=value...] SOURCES ... LINK ...)
# A shared library laid out as a bundle: DIR/Contents/{Info,MacOS/<exe>,Resources/<exe>.rsrc}.
function(kora_bundle target)
  cmake_parse_arguments(B "" "DIR;EXECUTABLE;IDENTIFIER" "RESOURCES;EXPORTS;INFO;SOURCES;LINK" ${ARGN})
  add_library(${target} SHARED ${B_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${B_EXECUTABLE}"
    LIBRARY_OUTPUT_DIRECTORY "${B_DIR}/Contents/MacOS")
  target_link_libraries(${target} PRIVATE ${B_LINK})
  if(B_EXPORTS)
    set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
    list(JOIN B_EXPORTS "; " syms)
    file(WRITE "${map}" "{ global: ${syms}; local: *; };\n")
    target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
    # Exports may live in the module libraries: make the linker take their objects.
    foreach(sym IN LISTS B_EXPORTS)
      target_link_options(${target} PRIVATE "-Wl,--undefined=${sym}")
    endforeach()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
  endif()
  target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  set(info "CFBundleIdentifier = ${B_IDENTIFIER}\nCFBundleExecutable = ${B_EXECUTABLE}\n")
  foreach(line IN LISTS B_INFO)
    string(REPLACE "=" " = " line "${line}")
    string(APPEND info "${line}\n")
  endforeach()
  file(GENERATE OUTPUT "${B_DIR}/Contents/Info" CONTENT "${info}")
  if(B_RESOURCES)
    kora_resources(${target}_rsrc SOURCES ${B_RESOURCES}
      OUTPUT "${B_DIR}/Contents/Resources/${B_EXECUTABLE}.rsrc")
    add_dependencies(${target} ${target}_rsrc)
  endif()
endfunction()

# kora_test(name SOURCES ... LINK ...): one GoogleTest executable a module.
function(kora_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LINK} kora_testsupport GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "KORA_BUILD_ROOT=${KORA_ROOT_DIR}"
    TIMEOUT 300)
endfunction()
