# Builds velmora_platform, velmora_core and velmora_windows from the lists in
# CMakeLists.txt. Each library sees only the Qt modules it links; the
# platform and core libraries also find the headers in cmake/windowless first,
# so that a widget or printer header included there stops the build even when
# written as <QtWidgets/...>.

# Existing .cpp and .h files of the named stems (folder/Name).
function(velmora_stem_files result)
  set(files)
  foreach(stem ${ARGN})
    foreach(ext cpp h)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}.${ext})
        list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${stem}.${ext})
      endif()
    endforeach()
  endforeach()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# Every .cpp and .h of the folders, but main.cpp.
function(velmora_folder_files result)
  set(files)
  foreach(folder ${ARGN})
    file(GLOB folder_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(FILTER folder_files EXCLUDE REGEX ".*/main\\.cpp$")
    list(APPEND files ${folder_files})
  endforeach()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

velmora_stem_files(platform_sources ${VELMORA_PLATFORM_FILES})
velmora_stem_files(core_sources ${VELMORA_CORE_FILES})
velmora_folder_files(core_folder_sources ${VELMORA_CORE_FOLDERS})
list(APPEND core_sources ${core_folder_sources})
velmora_stem_files(postgres_sources ${VELMORA_POSTGRES_FILES})
if(postgres_sources)
  list(REMOVE_ITEM core_sources ${postgres_sources})
endif()
velmora_folder_files(window_sources ${VELMORA_WINDOW_FOLDERS})
list(REMOVE_ITEM window_sources ${platform_sources} ${core_sources})

set(windowless_headers ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windowless)

add_library(velmora_platform STATIC ${platform_sources})
target_include_directories(velmora_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(velmora_platform BEFORE PRIVATE ${windowless_headers})
target_link_libraries(velmora_platform PUBLIC Qt6::Core Qt6::Gui Cups::Cups PkgConfig::LIBZIP)

add_library(velmora_core STATIC ${core_sources})
target_include_directories(velmora_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                           ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_include_directories(velmora_core BEFORE PRIVATE ${windowless_headers})
target_link_libraries(velmora_core PUBLIC velmora_platform Qt6::Core Qt6::Gui PkgConfig::XLSXWRITER)

if(postgres_sources)
  add_library(velmora_postgres STATIC ${postgres_sources})
  target_include_directories(velmora_postgres BEFORE PRIVATE ${windowless_headers})
  target_link_libraries(velmora_postgres PUBLIC velmora_core PkgConfig::LIBPQ)
  # What links it may choose the server store (app/DepositoScelto).
  target_compile_definitions(velmora_postgres PUBLIC VELMORA_POSTGRES)
endif()

add_library(velmora_windows STATIC ${window_sources})
target_link_libraries(velmora_windows PUBLIC velmora_core Qt6::Widgets Qt6::PrintSupport Qt6::Svg)
# The program keeps its archives on a server when Velmora.cfg says so.
if(TARGET velmora_postgres)
  target_link_libraries(velmora_windows PUBLIC velmora_postgres)
endif()
# The pictures of every folder, as :/<folder>/images/<file>.
set(window_images)
foreach(folder ${VELMORA_WINDOW_FOLDERS} ${VELMORA_CORE_FOLDERS})
  file(GLOB folder_images CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${folder}/images/*.svg ${folder}/images/*.png ${folder}/images/*.jpg)
  list(APPEND window_images ${folder_images})
endforeach()
qt_add_resources(velmora_windows "velmora_images" PREFIX "/" FILES ${window_images})
