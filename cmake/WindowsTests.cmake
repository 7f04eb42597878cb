# The tests a Windows build runs under Wine (tests/windows/run_wine.sh): the
# core's records, archive file, journal, locks, atomic writes, INI files,
# Windows-1252, money, list lines and export writers, and the archive store
# on a PostgreSQL server (libpq.dll) against a server run_wine.sh starts, with
# the cases every archive store runs (archive/ContrattoArchivi) on the files
# and on that server. Tests that need Linux
# itself (small tmpfs disks, file-size limits, signals, a private CUPS) stay
# Linux-only. Included from tests/CMakeLists.txt, whose folder is the root.
set(velmora_wine_core_tests
  access/tst_crypt access/tst_passwordstore
  archive/tst_archivio archive/tst_badfiles archive/tst_concurrency archive/tst_faults
  archive/tst_logostore archive/tst_scheda
  core/tst_importo core/tst_regolescheda core/tst_valore
  export/tst_RecordsModel
  platform/tst_badini platform/tst_cp1252 platform/tst_iniprofile platform/tst_textrules
  platform/tst_recordcopyfile platform/tst_zipverifier
  search/tst_rigaelenco
  windows/tst_errortexts windows/tst_openreads windows/tst_serverarchive windows/tst_sharedarchive
  workstation/tst_datibuono)
set(velmora_wine_window_tests export/tst_SpreadsheetWriter export/tst_WorkbookWriter)
set(velmora_wine_helpers archive/helper_appender verifica/helper_riscrivi workstation/helper_datibuono)

add_library(velmora_testsupport_core STATIC support/SchedeProva.cpp support/ArchiviInMemoria.cpp)
target_include_directories(velmora_testsupport_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(velmora_testsupport_core BEFORE PRIVATE ${windowless_headers})
target_link_libraries(velmora_testsupport_core PUBLIC velmora_core Qt6::Test)
target_compile_options(velmora_testsupport_core PUBLIC -Wno-missing-field-initializers)
# The server store, for the test that meets a PostgreSQL server.
target_link_libraries(velmora_testsupport_core PUBLIC velmora_postgres)

set(velmora_wine_targets)
foreach(stem ${velmora_wine_core_tests} ${velmora_wine_window_tests} ${velmora_wine_helpers})
  get_filename_component(name ${stem} NAME)
  get_filename_component(folder ${stem} DIRECTORY)
  if(name MATCHES "^helper_")
    set(target ${name})
  else()
    set(target ${folder}_${name})
  endif()
  add_executable(${target} ${stem}.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE velmora_testsupport_core)
  if(stem IN_LIST velmora_wine_window_tests)
    target_link_libraries(${target} PRIVATE velmora_windows)
  else()
    target_include_directories(${target} BEFORE PRIVATE ${windowless_headers})
  endif()
  list(APPEND velmora_wine_targets ${target})
endforeach()
# The cases every archive store runs, the same source as the Linux suite's.
add_library(velmora_contratto_archivi STATIC archive/ContrattoArchivi.cpp)
target_link_libraries(velmora_contratto_archivi PUBLIC velmora_testsupport_core)
target_include_directories(velmora_contratto_archivi BEFORE PRIVATE ${windowless_headers})
target_link_libraries(windows_tst_serverarchive PRIVATE velmora_contratto_archivi)
# Everything run_wine.sh runs, built at once.
add_custom_target(velmora_wine_tests DEPENDS ${velmora_wine_targets})
