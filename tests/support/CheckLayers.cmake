# Checks the layering by the #include lines of the sources:
#   - no file under platform/ includes a clinic/ or calculator/ header;
#   - the clinic's shared folders (clinic/common, clinic/db) include no header
#     of the clinic's feature folders, which all stand on them;
#   - the line component (clinic/lines) stands below the prescriptions and
#     the library: it includes neither, and neither includes the other;
#   - no operations file (the clinic_ops sources and calculator/core) includes
#     a widget: a Qt Widgets header, platform/widgets, or a clinic window.
#
#   cmake -DSOURCE_DIR=… -DOPS_SOURCES="a|b|…" -DWINDOW_SOURCES="a|b|…"
#         -DWIDGETS_INCLUDES="dir|dir|…" -P CheckLayers.cmake
# Lists are joined with "|" so that they survive the command line.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" ops_sources "${OPS_SOURCES}")
string(REPLACE "|" ";" window_sources "${WINDOW_SOURCES}")
string(REPLACE "|" ";" widgets_includes "${WIDGETS_INCLUDES}")

# The headers of Qt Widgets, by the names one includes them with.
set(widget_headers "")
foreach(dir IN LISTS widgets_includes)
  if(dir MATCHES "QtWidgets/?$" AND IS_DIRECTORY "${dir}")
    file(GLOB names RELATIVE "${dir}" "${dir}/Q*")
    list(APPEND widget_headers ${names} QtWidgets)
  endif()
endforeach()
if(NOT widget_headers)
  message(FATAL_ERROR "the Qt Widgets include folder was not found in: ${WIDGETS_INCLUDES}")
endif()

# Window headers, as included ("clinic/catalog/U_goods.h").
set(window_headers "")
foreach(file IN LISTS window_sources)
  if(file MATCHES "\\.h$")
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
    list(APPEND window_headers "${rel}")
  endif()
endforeach()

set(problems "")

function(includes_of file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(result "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" name "${line}")
    list(APPEND result "${name}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE platform_files "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp")
foreach(file IN LISTS platform_files)
  includes_of("${file}" names)
  foreach(name IN LISTS names)
    if(name MATCHES "^(clinic|calculator)/")
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
      list(APPEND problems "${rel} includes ${name}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE shared_clinic_files "${SOURCE_DIR}/clinic/common/*.h" "${SOURCE_DIR}/clinic/common/*.cpp"
     "${SOURCE_DIR}/clinic/db/*.h" "${SOURCE_DIR}/clinic/db/*.cpp")
foreach(file IN LISTS shared_clinic_files)
  includes_of("${file}" names)
  foreach(name IN LISTS names)
    if(name MATCHES "^clinic/" AND NOT name MATCHES "^clinic/(common|db)/")
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
      list(APPEND problems "${rel} (shared by every clinic folder) includes ${name}")
    endif()
  endforeach()
endforeach()

# The line component and the two folders that build on it.
set(line_rules "lines:prescription|library" "library:prescription" "prescription:library")
foreach(rule IN LISTS line_rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE folder_files "${SOURCE_DIR}/clinic/${folder}/*.h" "${SOURCE_DIR}/clinic/${folder}/*.cpp")
  foreach(file IN LISTS folder_files)
    includes_of("${file}" names)
    foreach(name IN LISTS names)
      if(name MATCHES "^clinic/(${forbidden})/")
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        list(APPEND problems "${rel} includes ${name}")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE core_files "${SOURCE_DIR}/calculator/core/*.h" "${SOURCE_DIR}/calculator/core/*.cpp")
set(ops_files ${core_files})
foreach(file IN LISTS ops_sources)
  if(file MATCHES "\\.(h|cpp)$")
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${SOURCE_DIR}/${file}")
    endif()
    list(APPEND ops_files "${file}")
  endif()
endforeach()
list(LENGTH ops_files count)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} operations files found; the source lists did not arrive")
endif()
foreach(file IN LISTS ops_files)
  includes_of("${file}" names)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  foreach(name IN LISTS names)
    get_filename_component(base "${name}" NAME)
    if(name MATCHES "^platform/widgets/" OR name MATCHES "^QtWidgets/"
       OR (name STREQUAL base AND base IN_LIST widget_headers)
       OR name IN_LIST window_headers)
      list(APPEND problems "${rel} (an operation) includes ${name}")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "layering broken:\n  ${text}")
endif()
message(STATUS "layering: ${count} operations files, the platform folder and the clinic's shared folders include nothing above them")
