# The asset formatter, and the shipped assets kept in its form.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME tools_format_assets
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/format_assets_test.py)
add_test(NAME assets_are_formatted
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/format_assets.py --check
    ${CMAKE_SOURCE_DIR}/assets)
