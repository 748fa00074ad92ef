# The seven language files ship at the top of the resource directory, where the
# game opens them by file name.
set(quobs_lang_files
  lng_eng.json lng_es.json lng_chino.json lng_ruso.json
  lng_aleman.json lng_brasil.json lng_frances.json)

set(quobs_lang_outputs)
foreach(f ${quobs_lang_files})
  add_custom_command(
    OUTPUT ${QUOBS_RESOURCE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${CMAKE_CURRENT_LIST_DIR}/lang/${f} ${QUOBS_RESOURCE_DIR}/${f}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lang/${f}
    COMMENT "Language file ${f}")
  list(APPEND quobs_lang_outputs ${QUOBS_RESOURCE_DIR}/${f})
endforeach()

add_custom_target(quobs_lang DEPENDS ${quobs_lang_outputs})
quobs_add_resource_target(quobs_lang)
