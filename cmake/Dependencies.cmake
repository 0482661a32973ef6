# Libraries from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# On X: whether a window manager is there to take a window to full screen, keys sent through
# XTest and the server's key state, the desktop's display configuration through RandR.
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xtst OR NOT TARGET X11::Xrandr)
  message(FATAL_ERROR "libxtst-dev and libxrandr-dev are needed (scripts/setup.sh installs them)")
endif()
# Glyphs for font atlases and typefaces by family name.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# GLX for the driver's vertical-blank wait.
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# headers_of(NAME TARGET): NAME compiles with the include folders and flags of TARGET without
# linking its library, which the program opens when it first needs it (platform/sharedlib).
function(headers_of name target)
  add_library(${name} INTERFACE)
  foreach(property INCLUDE_DIRECTORIES SYSTEM_INCLUDE_DIRECTORIES COMPILE_OPTIONS
          COMPILE_DEFINITIONS)
    set_property(TARGET ${name} PROPERTY INTERFACE_${property}
                 $<TARGET_PROPERTY:${target},INTERFACE_${property}>)
  endforeach()
endfunction()

# The runner's own windows draw with Dear ImGui on SDL2 and OpenGL.
add_library(imgui_sdl_gl INTERFACE)
target_link_libraries(imgui_sdl_gl INTERFACE PkgConfig::IMGUI PkgConfig::SDL2 OpenGL::GL)

# Picture decoding: PNG, JPEG and GIF files.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
# Windows metafiles, and the picture packs' formats (Targa, TIFF, PCX, the portable maps, ...).
pkg_check_modules(WMF REQUIRED IMPORTED_TARGET libwmf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
# SDL_image reads TIFF through libtiff, whose messages are silenced.
find_package(TIFF REQUIRED)
# Enhanced metafiles: libemf2svg makes a drawing of their records, librsvg draws it on cairo,
# all opened when the first metafile is decoded.
find_path(EMF2SVG_INCLUDE_DIR emf2svg.h REQUIRED)
add_library(emf2svg_headers INTERFACE)
target_include_directories(emf2svg_headers SYSTEM INTERFACE ${EMF2SVG_INCLUDE_DIR})
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
headers_of(rsvg_headers PkgConfig::RSVG)
# X pixmaps: libXpm reads them; the names of their colours are looked up in Pango's table. Both
# are opened when the first pixmap is decoded.
pkg_check_modules(XPM REQUIRED IMPORTED_TARGET xpm pango)
headers_of(xpm_headers PkgConfig::XPM)
# The debugger's Print: the system's print service, its library opened when first printing.
find_package(Cups REQUIRED)
headers_of(cups_headers Cups::Cups)
find_package(nlohmann_json REQUIRED)
# INI files: SimpleIni is header-only.
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)
# Outside-library calls: libffi builds the calls.
pkg_check_modules(FFI REQUIRED IMPORTED_TARGET libffi)
# Sound: OpenAL Soft (with EFX) plays; libsndfile, libmpg123 and FluidSynth decode, FluidSynth's
# library opened when the first MIDI synthesiser is made.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
headers_of(fluidsynth_headers PkgConfig::FLUIDSYNTH)
# Videos: FFmpeg's libraries decode them, opened when the first video is.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale
                  libswresample)
headers_of(libav_headers PkgConfig::LIBAV)
# Web pages in the splash window: WebKitGTK, opened when the first page is shown.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
headers_of(webkit_headers PkgConfig::WEBKIT)
