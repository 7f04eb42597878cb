# Builds velmora_platform, velmora_core, velmora_postgres and velmora_windows
# from the folder lists in CMakeLists.txt: every .cpp and .h of a folder goes to
# that folder's library. Each library sees only the Qt modules it links; the
# platform and core libraries also find the headers in cmake/windowless first,
# so that a widget or printer header included there stops the build even when
# written as <QtWidgets/...>.

set(velmora_library_folders ${VELMORA_PLATFORM_FOLDERS} ${VELMORA_CORE_FOLDERS}
    ${VELMORA_POSTGRES_FOLDERS} ${VELMORA_WINDOW_FOLDERS})
set(velmora_distinct_folders ${velmora_library_folders})
list(REMOVE_DUPLICATES velmora_distinct_folders)
if(NOT velmora_library_folders STREQUAL velmora_distinct_folders)
  message(FATAL_ERROR "A folder is in two library lists: ${velmora_library_folders}")
endif()
# A folder of sources outside these lists would be built by nobody.
set(velmora_other_folders tests bench fuzz tools cmake packaging scripts)
file(GLOB velmora_top_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
foreach(source ${velmora_top_sources})
  get_filename_component(folder ${source} DIRECTORY)
  if(NOT folder IN_LIST velmora_library_folders AND NOT folder IN_LIST velmora_other_folders
     AND NOT folder MATCHES "^(build|dist)")
    message(FATAL_ERROR "${source}: its folder is in no library list of CMakeLists.txt")
  endif()
endforeach()

# Every .cpp and .h of the folders, but main.cpp.
function(velmora_folder_files result)
  set(files)
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "No folder ${folder}/ for its library list")
    endif()
    file(GLOB folder_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(FILTER folder_files EXCLUDE REGEX ".*/main\\.cpp$")
    list(APPEND files ${folder_files})
  endforeach()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

velmora_folder_files(platform_sources ${VELMORA_PLATFORM_FOLDERS})
velmora_folder_files(core_sources ${VELMORA_CORE_FOLDERS})
velmora_folder_files(postgres_sources ${VELMORA_POSTGRES_FOLDERS})
velmora_folder_files(window_sources ${VELMORA_WINDOW_FOLDERS})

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
# The pictures of the window folders, as :/<folder>/images/<file>.
set(window_images)
foreach(folder ${VELMORA_WINDOW_FOLDERS})
  file(GLOB folder_images CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${folder}/images/*.svg ${folder}/images/*.png ${folder}/images/*.jpg)
  list(APPEND window_images ${folder_images})
endforeach()
qt_add_resources(velmora_windows "velmora_images" PREFIX "/" FILES ${window_images})
