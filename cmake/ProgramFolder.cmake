# The program folder: `cmake --install build --prefix dist/Velmora` lays out a
# folder that runs on any Linux desktop, with Qt, its plugins, Qt's Italian
# texts and the fonts inside it. What a user made there (archives, their .ini
# files, Logo_Ditta, the password file) is never touched.

# The executable finds its libraries in lib/ beside it.
set_target_properties(velmora PROPERTIES INSTALL_RPATH "$ORIGIN/lib")
install(TARGETS velmora RUNTIME DESTINATION .)

# Platforms (a desktop, and offscreen for headless runs), OpenGL on X11,
# composed keys, printing through CUPS, JPEG, GIF and SVG pictures (PNG and BMP
# are built into Qt), SVG icons.
set(velmora_plugins
  platforms/libqxcb.so platforms/libqoffscreen.so
  xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so
  printsupport/libcupsprintersupport.so
  imageformats/libqjpeg.so imageformats/libqgif.so imageformats/libqsvg.so
  iconengines/libqsvgicon.so)

# Arial and Courier New are drawn with their metric twins, Verdana and Tahoma
# with DejaVu Sans, as fontconfig does on Debian.
set(velmora_fonts
  LiberationSans-Regular.ttf LiberationSans-Bold.ttf
  LiberationSans-Italic.ttf LiberationSans-BoldItalic.ttf
  LiberationMono-Regular.ttf LiberationMono-Bold.ttf
  LiberationMono-Italic.ttf LiberationMono-BoldItalic.ttf
  DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf DejaVuSans-BoldOblique.ttf)

find_program(VELMORA_PATCHELF patchelf)
install(CODE "
  set(VELMORA_EXECUTABLE \"$<TARGET_FILE:velmora>\")
  set(VELMORA_QT_PLUGINS \"${velmora_plugins}\")
  set(VELMORA_QTPATHS \"$<TARGET_FILE:Qt6::qtpaths>\")
  set(VELMORA_FONT_FILES \"${velmora_fonts}\")
  set(VELMORA_PATCHELF \"${VELMORA_PATCHELF}\")")
install(SCRIPT cmake/InstallRuntime.cmake)

# The guide is the program's own and always replaced; the password file only
# when the folder has none.
if(TARGET velmora_guide)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Guida.pdf DESTINATION .)
endif()
if(TARGET velmora_password_file)
  install(CODE "
    if(NOT EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/unins000.dll\")
      file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/unins000.dll\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
    endif()")
endif()

# A menu entry for the desktop, installed by the user with installa-menu.sh.
install(FILES packaging/velmora.desktop DESTINATION .)
install(FILES app/images/icona.svg DESTINATION . RENAME velmora.svg)
install(PROGRAMS packaging/installa-menu.sh DESTINATION .)
