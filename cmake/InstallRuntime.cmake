# Run by `cmake --install`: makes the program folder self-contained. Copies the
# Qt plugins the program needs, the libraries the executable and those plugins
# load (except the host's own, listed below) into lib/, points every copied
# file's run path at lib/, writes qt.conf, and copies Qt's Italian texts and
# the fonts the windows and printed pages are laid out with.
#
# Set by the install(CODE) before this script:
#   VELMORA_EXECUTABLE  the executable as built
#   VELMORA_QT_PLUGINS  plugins, as paths inside Qt's plugin folder
#   VELMORA_QTPATHS     Qt's qtpaths tool, to find Qt's plugins and translations
#   VELMORA_FONT_FILES  font file names, looked for under /usr/share/fonts
#   VELMORA_PATCHELF    the patchelf tool

set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# Libraries every desktop supplies and that must match the host: the C and C++
# runtimes, the X11 and xcb client libraries, OpenGL, fontconfig and freetype,
# zlib, the D-Bus client and CUPS (both speak to the host's own services; with
# no CUPS, printing to a PDF file still works). Their own dependencies are not
# followed.
set(host_libraries
  ld-linux-x86-64 libc libm libdl libpthread librt libresolv libutil
  "libstdc\\+\\+" libgcc_s
  "libX[^/]*" "libxcb[^/]*" libSM libICE
  "libGL[^/]*" libOpenGL libEGL
  libfontconfig libfreetype libz
  libdbus-1 libsystemd libcups)
list(JOIN host_libraries "|" host_alternatives)
set(host_regex "/(${host_alternatives})\\.so[^/]*$")

if(NOT VELMORA_PATCHELF)
  message(FATAL_ERROR "patchelf is needed to lay out the program folder (Debian package patchelf)")
endif()

# Copies source to the folder's subfolder as name, replacing an earlier copy.
function(place source subfolder name)
  file(MAKE_DIRECTORY "${folder}/${subfolder}")
  message(STATUS "Installing: ${folder}/${subfolder}/${name}")
  file(COPY_FILE "${source}" "${folder}/${subfolder}/${name}")
endfunction()

function(set_run_path file run_path)
  execute_process(COMMAND "${VELMORA_PATCHELF}" --set-rpath "${run_path}" "${file}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "patchelf could not set the run path of ${file}")
  endif()
endfunction()

function(qt_path name result)
  execute_process(COMMAND "${VELMORA_QTPATHS}" --query ${name}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT value)
    message(FATAL_ERROR "${VELMORA_QTPATHS} does not tell ${name}")
  endif()
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

# Plugins, in the same subfolders as in Qt's plugin folder.
qt_path(QT_INSTALL_PLUGINS qt_plugins)
set(plugin_files)
foreach(plugin ${VELMORA_QT_PLUGINS})
  if(NOT EXISTS "${qt_plugins}/${plugin}")
    message(FATAL_ERROR "Qt plugin ${qt_plugins}/${plugin} is missing")
  endif()
  get_filename_component(kind "${plugin}" DIRECTORY)
  get_filename_component(name "${plugin}" NAME)
  place("${qt_plugins}/${plugin}" "plugins/${kind}" "${name}")
  set_run_path("${folder}/plugins/${plugin}" "$ORIGIN/../../lib")
  list(APPEND plugin_files "${qt_plugins}/${plugin}")
endforeach()

# Libraries, from the executable as built and the host's plugins.
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${VELMORA_EXECUTABLE}"
  MODULES ${plugin_files}
  RESOLVED_DEPENDENCIES_VAR libraries
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  POST_EXCLUDE_REGEXES "${host_regex}")
if(unresolved)
  message(FATAL_ERROR "Libraries the program needs were not found: ${unresolved}")
endif()
foreach(library ${libraries})
  # Stored under the name the loader asks for, as one plain file.
  get_filename_component(name "${library}" NAME)
  get_filename_component(real "${library}" REALPATH)
  place("${real}" lib "${name}")
  set_run_path("${folder}/lib/${name}" "$ORIGIN")
endforeach()

# Qt finds its plugins and translations beside the executable.
file(WRITE "${folder}/qt.conf"
  "[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n")

qt_path(QT_INSTALL_TRANSLATIONS qt_translations)
set(italian "${qt_translations}/qtbase_it.qm")
if(NOT EXISTS "${italian}")
  message(FATAL_ERROR "Qt's Italian texts ${italian} are missing (Debian package qt6-translations-l10n)")
endif()
place("${italian}" translations qtbase_it.qm)

# Fonts, with the licences they are distributed under.
foreach(font ${VELMORA_FONT_FILES})
  file(GLOB_RECURSE found FOLLOW_SYMLINKS "/usr/share/fonts/${font}")
  if(NOT found)
    message(FATAL_ERROR "Font ${font} is missing (Debian packages fonts-liberation, fonts-dejavu-core, fonts-dejavu-extra)")
  endif()
  list(GET found 0 font_path)
  place("${font_path}" fonts "${font}")
endforeach()
foreach(package fonts-liberation fonts-dejavu-core)
  if(EXISTS "/usr/share/doc/${package}/copyright")
    place("/usr/share/doc/${package}/copyright" fonts "LICENSE-${package}.txt")
  endif()
endforeach()
