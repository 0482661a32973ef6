# Helpers shared by every folder: one static library per folder from the sources it holds.

add_library(engine_options INTERFACE)
target_include_directories(engine_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(engine_options INTERFACE -Wall -Wextra)
if(SANITIZE)
  target_compile_options(engine_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(engine_options INTERFACE -fsanitize=address,undefined)
endif()
# Stack traces of unhandled exceptions name our own routines.
target_link_options(engine_options INTERFACE -rdynamic)

set_property(GLOBAL PROPERTY ENGINE_LIBRARIES "")

# engine_library(NAME [DEPENDS libs...]): a static library of every .cpp in the calling folder
# (and the given subfolders), registered for engine_link.
function(engine_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC engine_options ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY ENGINE_LIBRARIES ${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE engine_options ${ARG_DEPENDS})
  endif()
endfunction()

# The subsystems call each other both ways (the loader calls the game loop, the game loop reads
# streams), so executables link all engine libraries as one group.
function(engine_link target)
  get_property(libs GLOBAL PROPERTY ENGINE_LIBRARIES)
  string(JOIN "," group ${libs})
  target_link_libraries(${target} PRIVATE engine_options "$<LINK_GROUP:RESCAN,${group}>")
  foreach(lib ${libs})
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      target_link_libraries(${target} PRIVATE ${deps})
    endif()
  endforeach()
endfunction()
