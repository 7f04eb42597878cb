# The program folder: `cmake --install build --prefix dist/Velmora` lays out a
# folder that runs on any Linux desktop, with Qt, its plugins, Qt's Italian
# texts and the fonts inside it. Nothing a user makes there (archives, their
# .ini files, logos, backups, the key, the password file) is ever installed, so
# unpacking a newer folder over an installed one leaves them as they are.

# The executable finds its libraries in lib/ beside it.
set_target_properties(velmora PROPERTIES INSTALL_RPATH "$ORIGIN/lib")
install(TARGETS velmora RUNTIME DESTINATION .)

# The X11 desktop platform (not the offscreen one, of no use to a user),
# OpenGL on X11, composed keys, printing through CUPS, JPEG, GIF and SVG pictures (PNG and BMP
# are built into Qt), SVG icons.
set(velmora_plugins
  platforms/libqxcb.so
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
  set(VELMORA_PATCHELF \"${VELMORA_PATCHELF}\")
  set(VELMORA_OBJCOPY \"${CMAKE_OBJCOPY}\")
  set(VELMORA_SOURCE_DIR \"${CMAKE_CURRENT_SOURCE_DIR}\")")
install(SCRIPT cmake/InstallRuntime.cmake)

# The guide is the program's own and always replaced. The initial password
# goes under another name: a folder unpacked over an installed one must keep
# the user's password file, which the program makes from this one at its
# first start (program/PrimoAvvio).
if(TARGET velmora_guide)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Guida.pdf DESTINATION .)
endif()
if(TARGET velmora_password_file)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/unins000.dll DESTINATION . RENAME unins000.iniziale)
endif()

# A menu entry for the desktop, installed by the user with installa-menu.sh.
install(FILES packaging/velmora.desktop DESTINATION .)
install(FILES app/images/icona.svg DESTINATION . RENAME velmora.svg)
install(PROGRAMS packaging/installa-menu.sh DESTINATION .)
