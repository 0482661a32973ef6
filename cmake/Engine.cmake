# The engine's libraries are its layers, bottom to top. Each layer links the one below it and the
# platform layers it uses, so a call upward does not link; an include upward, or of a platform
# library's header outside platform/, stops the configuration. Folders are the subsystems; a
# subsystem that spans layers holds one folder per layer, and its CMakeLists.txt gives each folder
# to its layer (engine_layer).
set(ENGINE_LAYERS foundation device script media world windows builtins application)

add_library(engine_options INTERFACE)
target_include_directories(engine_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(engine_options INTERFACE -Wall -Wextra -Wshadow)
if(SANITIZE)
  target_compile_options(engine_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(engine_options INTERFACE -fsanitize=address,undefined)
  # clang does not announce AddressSanitizer the way gcc does; the code that steps aside under it
  # tests gcc's macro.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_definitions(engine_options INTERFACE __SANITIZE_ADDRESS__=1)
    # The sanitizers' reports need only files and lines: that much debug information builds a
    # fifth faster than all of it.
    target_compile_options(engine_options INTERFACE $<$<CONFIG:RelWithDebInfo>:-gline-tables-only>)
  endif()
endif()
# Stack traces of unhandled exceptions name our own routines.
target_link_options(engine_options INTERFACE -rdynamic)

# engine_program(TARGET [LIBS...]): an executable on the given libraries, the whole engine when
# none are given. In a sanitizer build its libraries opened at run time stay loaded, so leaks
# inside drivers keep their library's name and fall under the suppressions.
function(engine_program target)
  set(libs ${ARGN})
  if(NOT libs)
    set(libs application)
  endif()
  target_link_libraries(${target} PRIVATE ${libs})
  if(SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/KeepModulesLoaded.cpp)
  endif()
endfunction()

# engine_library(NAME [DEPENDS libs...]): a platform layer, a static library of every .cpp in the
# calling folder.
function(engine_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC engine_options ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY ENGINE_PLATFORM_LAYERS ${name})
endfunction()

# engine_layer(LAYER [FOLDER sub] [LINKS libs...]): every file of the calling folder, or of its
# subfolder sub, belongs to LAYER; LINKS are the platform layers and libraries they call.
function(engine_layer layer)
  cmake_parse_arguments(ARG "" "FOLDER" "LINKS" ${ARGN})
  if(NOT layer IN_LIST ENGINE_LAYERS)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no layer ${layer}")
  endif()
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_FOLDER)
    set(folder ${folder}/${ARG_FOLDER})
  endif()
  if(NOT IS_DIRECTORY ${folder})
    message(FATAL_ERROR "${folder}: no such folder for layer ${layer}")
  endif()
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  set_property(GLOBAL APPEND PROPERTY ENGINE_FILES_${layer} ${files})
  set_property(GLOBAL APPEND PROPERTY ENGINE_LINKS_${layer} ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY ENGINE_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Makes the layer libraries, each on the one below, then checks the includes of every file.
function(engine_define_layers)
  set(below "")
  foreach(layer ${ENGINE_LAYERS})
    get_property(files GLOBAL PROPERTY ENGINE_FILES_${layer})
    get_property(links GLOBAL PROPERTY ENGINE_LINKS_${layer})
    list(FILTER files INCLUDE REGEX "\\.cpp$")
    if(files)
      add_library(${layer} STATIC ${files})
      target_link_libraries(${layer} PUBLIC engine_options ${below} ${links})
    else()
      add_library(${layer} INTERFACE)
      target_link_libraries(${layer} INTERFACE engine_options ${below} ${links})
    endif()
    set(below ${layer})
  endforeach()
  engine_check_layers()
endfunction()

# Every file of a layer includes only files of its own layer, of the layers below or of the
# platform layers; only platform layers include the platform libraries' headers.
function(engine_check_layers)
  set(rank 0)
  foreach(layer ${ENGINE_LAYERS})
    math(EXPR rank "${rank} + 1")
    get_property(files GLOBAL PROPERTY ENGINE_FILES_${layer})
    foreach(file ${files})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
      set("rank_of_${rel}" ${rank})
      set("layer_of_${rel}" ${layer})
    endforeach()
  endforeach()
  file(GLOB_RECURSE platform_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.cpp
       ${PROJECT_SOURCE_DIR}/platform/*.h)
  foreach(file ${platform_files})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
    set("rank_of_${rel}" 0)
    set("layer_of_${rel}" platform)
  endforeach()

  set(problems "")
  get_property(folders GLOBAL PROPERTY ENGINE_FOLDERS)
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    foreach(file ${files})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
      if(NOT DEFINED "rank_of_${rel}")
        list(APPEND problems "${rel} lies in a folder that no layer was given")
      endif()
    endforeach()
  endforeach()

  set(platform_headers "^(SDL|GL/|GLES|EGL/|AL/|imgui|backends/|ft2build|freetype|fontconfig|sndfile|mpg123|fluidsynth|ffi|libwmf/|cups/|tiff|libav|libsw|webkit2/|gtk/|glib|cairo)")
  foreach(layer platform ${ENGINE_LAYERS})
    if(layer STREQUAL platform)
      set(files ${platform_files})
    else()
      get_property(files GLOBAL PROPERTY ENGINE_FILES_${layer})
    endif()
    foreach(file ${files})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
      set(own ${rank_of_${rel}})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" included "${line}")
        if(line MATCHES "include[ \t]*<")
          if(NOT layer STREQUAL platform AND included MATCHES "${platform_headers}")
            list(APPEND problems "${rel} (${layer}) includes <${included}>, a platform library's header")
          endif()
        elseif(NOT DEFINED "rank_of_${included}")
          list(APPEND problems "${rel} (${layer}) includes ${included}, which belongs to no layer")
        elseif(${rank_of_${included}} GREATER own)
          list(APPEND problems
               "${rel} (${layer}) includes ${included}, of the higher layer ${layer_of_${included}}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layering broken:\n  ${text}")
  endif()
endfunction()
