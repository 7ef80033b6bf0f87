# The program's translations. Two kinds of text, each written in the code in
# the language it is first meant for:
#   - the panel's texts (windows, menus, dialogs, messages in the panel) in
#     Chinese; translations/kvzelmo_en.ts holds their English;
#   - texts for the terminal (--help, usage errors, start-up failures) in
#     English; translations/kvzelmo_zh_CN.ts holds their Chinese.
# lrelease compiles the .ts files into .qm files that go into the program's
# resources under ":/i18n/".
#
#   cmake --build build --target update_translations   # after changing texts
#
# adds new texts to the .ts files (and drops gone ones); translate them there
# (Qt Linguist or any editor) and commit. The test "translations" fails while
# a text is untranslated or a .ts file is out of date.
find_package(Qt5 5.12 REQUIRED COMPONENTS LinguistTools)

# Every directory whose sources show texts in the panel; a new one goes here.
set(KVZELMO_TRANSLATED_DIRS app display input ports settings ui)
# The files whose texts go to the terminal; a new one goes here.
set(KVZELMO_TERMINAL_TEXT_FILES app/app_entry.cpp app/bus_client.cpp app/command_line.cpp app/system_check.cpp input/touch_check.cpp
    input/touch_input.cpp input/x11_touch_input.cpp)

set(_kv_panel_files)
foreach(_kv_dir ${KVZELMO_TRANSLATED_DIRS})
  file(GLOB_RECURSE _kv_found RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${_kv_dir}/*.cpp ${CMAKE_SOURCE_DIR}/${_kv_dir}/*.h)
  list(APPEND _kv_panel_files ${_kv_found})
endforeach()
list(REMOVE_ITEM _kv_panel_files ${KVZELMO_TERMINAL_TEXT_FILES})
list(SORT _kv_panel_files)

set(_kv_en_ts ${CMAKE_CURRENT_LIST_DIR}/kvzelmo_en.ts)
set(_kv_zh_ts ${CMAKE_CURRENT_LIST_DIR}/kvzelmo_zh_CN.ts)
set(KVZELMO_TS_FILES ${_kv_en_ts} ${_kv_zh_ts})
set(_kv_common -I ${CMAKE_SOURCE_DIR} -locations none -no-ui-lines)
set(_kv_en_args ${_kv_common} -source-language zh_CN -target-language en ${_kv_panel_files})
set(_kv_zh_args ${_kv_common} -source-language en -target-language zh_CN ${KVZELMO_TERMINAL_TEXT_FILES})

qt5_add_translation(KVZELMO_QM_FILES ${KVZELMO_TS_FILES})

set(_kv_qrc_text "<RCC>\n  <qresource prefix=\"/i18n\">\n")
foreach(_kv_qm ${KVZELMO_QM_FILES})
  get_filename_component(_kv_qm_name ${_kv_qm} NAME)
  string(APPEND _kv_qrc_text "    <file alias=\"${_kv_qm_name}\">${_kv_qm}</file>\n")
endforeach()
string(APPEND _kv_qrc_text "  </qresource>\n</RCC>\n")
# Rewritten only when it changes, so that a configure run rebuilds nothing.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc.new "${_kv_qrc_text}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/translations.qrc.new ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc COPYONLY)
qt5_add_resources(KVZELMO_TRANSLATION_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc)
add_library(kvtranslations OBJECT ${KVZELMO_TRANSLATION_SOURCES})
target_link_libraries(kvtranslations PUBLIC Qt5::Core)

# The same lupdate runs serve the update target and the completeness test,
# which reads them from lupdate_runs.txt: one line per .ts file, the file and
# then lupdate's arguments, separated by tabs; run in the source directory.
get_target_property(KVZELMO_LUPDATE Qt5::lupdate IMPORTED_LOCATION)
string(REPLACE ";" "\t" _kv_en_line "${_kv_en_ts};${_kv_en_args}")
string(REPLACE ";" "\t" _kv_zh_line "${_kv_zh_ts};${_kv_zh_args}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lupdate_runs.txt.new "${_kv_en_line}\n${_kv_zh_line}\n")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/lupdate_runs.txt.new ${CMAKE_CURRENT_BINARY_DIR}/lupdate_runs.txt COPYONLY)
set(KVZELMO_LUPDATE_RUNS ${CMAKE_CURRENT_BINARY_DIR}/lupdate_runs.txt)

add_custom_target(update_translations
  COMMAND ${KVZELMO_LUPDATE} ${_kv_en_args} -no-obsolete -ts ${_kv_en_ts}
  COMMAND ${KVZELMO_LUPDATE} ${_kv_zh_args} -no-obsolete -ts ${_kv_zh_ts}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Bringing the .ts files up to date with the sources"
  VERBATIM)
