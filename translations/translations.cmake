# The program's translations. The texts in the code are Chinese; each
# kvzelmo_<lang>.ts here holds their translation. lrelease compiles them into
# .qm files that go into the program's resources under ":/i18n/".
#
#   cmake --build build --target update_translations   # after changing texts
#
# adds new texts to the .ts files (and drops gone ones); translate them there
# (Qt Linguist or any editor) and commit. The test "translations_complete"
# fails while a text is untranslated or a .ts file is out of date.
find_package(Qt5 5.12 REQUIRED COMPONENTS LinguistTools)

# Every directory whose sources show texts to the user; lupdate scans them
# recursively. Add a new one here.
set(KVZELMO_TRANSLATED_DIRS app ui util)
set(KVZELMO_TS_FILES ${CMAKE_CURRENT_LIST_DIR}/kvzelmo_en.ts)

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

# The same lupdate call serves the update target and the completeness test.
get_target_property(KVZELMO_LUPDATE Qt5::lupdate IMPORTED_LOCATION)
set(KVZELMO_LUPDATE_ARGS -I ${CMAKE_SOURCE_DIR} -locations none -no-ui-lines -source-language zh_CN
    ${KVZELMO_TRANSLATED_DIRS})
add_custom_target(update_translations
  COMMAND ${KVZELMO_LUPDATE} ${KVZELMO_LUPDATE_ARGS} -no-obsolete -ts ${KVZELMO_TS_FILES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Bringing the .ts files up to date with the sources"
  VERBATIM)
