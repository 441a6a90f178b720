# Collects the .cpp/.c sources below each named folder of the source tree.
# New files are picked up at build time (CONFIGURE_DEPENDS), so adding a
# module file needs no edit here.
function(dravex_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
      list(APPEND result ${found})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
