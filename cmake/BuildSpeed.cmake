# Build-time savings that change no compiled behaviour: precompiled Qt headers
# and a faster linker. A CI machine has two cores; without these the suite's
# hundred-odd executables take most of its time to compile and link.

# Precompiled Qt headers. Each library gets its own (the platform and core
# ones see no widget header, so theirs holds none); the test programs and
# their helpers reuse the one of the support library they link, built with
# the same flags. Off for the Windows cross build.
option(VELMORA_PCH "Precompile the Qt headers" ON)
if(WIN32)
  set(VELMORA_PCH OFF)
endif()

set(velmora_pch_core
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QMap> <QObject> <QSet> <QString> <QStringList> <QVector>
  <QColor> <QImage> <QPainter>)
set(velmora_pch_windows ${velmora_pch_core}
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame> <QGridLayout> <QHBoxLayout>
  <QKeyEvent> <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget>)
set(velmora_pch_test <QProcess> <QTemporaryDir> <QTest>)

# Precompiles the headers for a library; kind is core or windows.
function(velmora_library_pch target kind)
  if(VELMORA_PCH)
    target_precompile_headers(${target} PRIVATE ${velmora_pch_${kind}})
  endif()
endfunction()

# The support libraries of the tests precompile what the tests include most;
# kind is core or windows.
function(velmora_test_support_pch target kind)
  if(VELMORA_PCH)
    target_precompile_headers(${target} PRIVATE ${velmora_pch_${kind}} ${velmora_pch_test})
  endif()
endfunction()

# A test program or helper reuses the headers of the support library it links.
function(velmora_reuse_pch target support)
  if(VELMORA_PCH)
    target_precompile_headers(${target} REUSE_FROM ${support})
  endif()
endfunction()

# Linking: gold (part of binutils, so always there with g++) links the test
# programs against the static libraries and Qt several times faster than the
# default ld. VELMORA_LINKER=default keeps the compiler's own choice.
set(VELMORA_LINKER "gold" CACHE STRING "Linker passed to -fuse-ld= (gold, lld, mold or default)")
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT VELMORA_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${VELMORA_LINKER}" velmora_have_linker_${VELMORA_LINKER})
  if(velmora_have_linker_${VELMORA_LINKER})
    add_link_options(-fuse-ld=${VELMORA_LINKER})
  else()
    message(STATUS "Linker ${VELMORA_LINKER} not usable; linking with the default one")
  endif()
endif()
