# The application's folders, one library each. A folder sees the platform's API, the
# build's switches and resource ids, its own headers and those of the folders below it,
# and nothing else: it compiles against an include folder of links to exactly those, so
# an include that points up or sideways fails to compile.
set(GLIDER_LAYERS util ui browser net stats forms app)
set(GLIDER_LAYER_USES_util "")
set(GLIDER_LAYER_USES_ui util)
set(GLIDER_LAYER_USES_browser util)
set(GLIDER_LAYER_USES_net util)
set(GLIDER_LAYER_USES_stats util net)
# The module owns the windows and the windows reach the module: one layer in two folders.
set(GLIDER_LAYER_USES_forms app ui browser net stats util)
set(GLIDER_LAYER_USES_app forms ui browser net stats util)
# Below every folder.
set(GLIDER_LAYER_BASE lib res)
# System libraries a folder uses itself, beyond the platform's.
set(GLIDER_LAYER_LIBS_ui PkgConfig::ZLIB)

# The include folder a layer compiles against.
function(glider_layer_view layer out)
  set(view ${PROJECT_BINARY_DIR}/layers/${layer})
  foreach(folder ${layer} ${GLIDER_LAYER_USES_${layer}} ${GLIDER_LAYER_BASE})
    if(NOT EXISTS ${view}/${folder})
      file(MAKE_DIRECTORY ${view})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# One build of the client's folders: <prefix>_<layer> for each, and <prefix> linking them all.
function(glider_app_layers prefix define)
  add_library(${prefix} INTERFACE)
  target_include_directories(${prefix} INTERFACE ${PROJECT_SOURCE_DIR})
  foreach(layer ${GLIDER_LAYERS})
    set(target ${prefix}_${layer})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer}/*.cpp)
    list(FILTER sources EXCLUDE REGEX ".*/app/main\\.cpp$")
    add_library(${target} STATIC ${sources})
    glider_layer_view(${layer} view)
    target_include_directories(${target} PRIVATE ${view})
    target_link_libraries(${target} PUBLIC glider_platform_core PkgConfig::JSONCPP PkgConfig::SODIUM Threads::Threads)
    target_link_libraries(${target} PRIVATE ${GLIDER_LAYER_LIBS_${layer}})
    foreach(used ${GLIDER_LAYER_USES_${layer}})
      target_link_libraries(${target} PUBLIC ${prefix}_${used})
    endforeach()
    target_compile_definitions(${target} PUBLIC ${define})
    glider_warnings(${target})
    glider_endpoints(${target})
    target_link_libraries(${prefix} INTERFACE ${target})
  endforeach()
endfunction()
