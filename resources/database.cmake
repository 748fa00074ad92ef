# The seed game database, built from the reviewed SQL script.
set(QUOBS_SEED_DATABASE ${QUOBS_RESOURCE_DIR}/database.db)
add_custom_command(
  OUTPUT ${QUOBS_SEED_DATABASE}
  COMMAND seeddb ${CMAKE_CURRENT_LIST_DIR}/database.sql ${QUOBS_SEED_DATABASE}
  DEPENDS seeddb ${CMAKE_CURRENT_LIST_DIR}/database.sql
  COMMENT "Building the seed database.db"
  VERBATIM)
add_custom_target(seed_database DEPENDS ${QUOBS_SEED_DATABASE})
quobs_add_resource_target(seed_database)
