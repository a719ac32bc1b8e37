# Shared precompiled headers. Most of a file's compile time here goes into
# parsing the same system headers (the standard library, Qt Widgets,
# GoogleTest); each kind below is precompiled once per build tree by a small
# carrier library and reused by every target of that kind.
#
# GCC uses a precompiled header only when the file is compiled with the same
# code-generation options (-fPIC included) and at least the definitions the
# header was made with; otherwise -Winvalid-pch (which CMake adds) fails the
# build under -Werror. So each carrier links exactly what its users share:
#   std    - the core libraries, tools and plain test programs (no Qt, no -fPIC)
#   gtest  - GoogleTest programs without Qt
#   qt     - targets that link Qt Widgets and PrintSupport (-fPIC)
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns it all off (to check that every
# file includes what it uses).

set(VELMAR_PCH_STD
  <algorithm> <array> <chrono> <cstddef> <cstdint> <cstdlib> <filesystem> <fstream> <functional>
  <map> <memory> <optional> <set> <stdexcept> <string> <string_view> <system_error> <utility>
  <vector>)
set(VELMAR_PCH_QT
  <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QLabel> <QObject> <QPainter>
  <QPointer> <QPrinter> <QPushButton> <QScreen> <QString> <QStringList> <QTimer> <QVBoxLayout>
  <QWidget>)

set(velmar_pch_source ${CMAKE_BINARY_DIR}/velmar_pch.cpp)
file(CONFIGURE OUTPUT ${velmar_pch_source} CONTENT "// Carrier of a precompiled header.\n")

# velmar_pch_carrier(KIND HEADERS ... LIBS ...)
function(velmar_pch_carrier kind)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  add_library(velmar_pch_${kind} OBJECT ${velmar_pch_source})
  set_target_properties(velmar_pch_${kind} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(velmar_pch_${kind} PRIVATE velmar_settings ${ARG_LIBS})
  target_precompile_headers(velmar_pch_${kind} PRIVATE ${ARG_HEADERS})
endfunction()

# velmar_use_pch(KIND TARGET ...): the targets reuse that kind's header (when
# that kind exists in this build).
function(velmar_use_pch kind)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR NOT TARGET velmar_pch_${kind})
    return()
  endif()
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_precompile_headers(${target} REUSE_FROM velmar_pch_${kind})
    endif()
  endforeach()
endfunction()

# velmar_pch_kind_for(OUT LIBS ...): the kind for a program that links LIBS.
function(velmar_pch_kind_for out)
  set(kind std)
  foreach(lib ${ARGN})
    if(lib MATCHES "^(velmar_widgets|velmar_views|velmar_app)$")
      set(kind qt)
      break()
    elseif(lib MATCHES "^Qt6::")
      # Qt without Widgets: other definitions, nothing to share.
      set(kind none)
    endif()
  endforeach()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

velmar_pch_carrier(std HEADERS ${VELMAR_PCH_STD})
