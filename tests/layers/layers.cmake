# Each engine module sees only the headers of the modules below it: an include of a higher
# module's header from a lower module does not compile. Probed here with the modules' own
# include roots (the same ones their libraries build with).
set(layer_probes
  "core:engine/reflect/registry.h"
  "core:engine/assets/asset_library.h"
  "reflect:engine/assets/asset_library.h"
  "assets:engine/storage/settings_store.h"
  "render:engine/platform/platform_module.h"
  "ui:engine/anim/animator.h"
  "harness:engine/ui/canvas.h"
  "services:engine/reflect/registry.h"
  "storage:engine/services/services.h"
  "platform:engine/app/app.h"
  "ui:engine/overlay/overlay_module.h"
  "services:engine/overlay/overlay_module.h"
  "overlay:engine/platform/platform_module.h")
foreach(probe ${layer_probes})
  string(REPLACE ":" ";" parts ${probe})
  list(GET parts 0 module)
  list(GET parts 1 header)
  string(MAKE_C_IDENTIFIER "${header}" id)
  add_test(NAME layers_${module}_cannot_include_${id}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -x c++ -I${CMAKE_BINARY_DIR}/module-include/${module}
            "-DLAYER_PROBE_HEADER=\"${header}\"" ${CMAKE_CURRENT_LIST_DIR}/upward_include.probe)
  set_tests_properties(layers_${module}_cannot_include_${id} PROPERTIES
    PASS_REGULAR_EXPRESSION "${header}: No such file or directory" TIMEOUT 60)
endforeach()
# The probe itself works: a module can include its own headers.
add_test(NAME layers_a_module_includes_its_own_headers
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -x c++ -I${CMAKE_BINARY_DIR}/module-include/core
          "-DLAYER_PROBE_HEADER=\"engine/core/time.h\"" ${CMAKE_CURRENT_LIST_DIR}/upward_include.probe)
set_tests_properties(layers_a_module_includes_its_own_headers PROPERTIES TIMEOUT 60)
