# Writes the seed's SQL script into a C++ source, so the program can rebuild its seed
# without the resource file: cmake -DSQL=... -DOUT=... -P embed_sql.cmake
file(READ ${SQL} text)
string(FIND "${text}" ")seed_sql\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SQL} contains the raw-string delimiter )seed_sql\"")
endif()
file(WRITE ${OUT}.tmp
  "// Made at build time from resources/database.sql; do not edit.\n"
  "#include \"game/scripts/data/seed_sql.h\"\n\n"
  "namespace quobs {\n\n"
  "std::string_view seedSql() {\n"
  "  return R\"seed_sql(${text})seed_sql\";\n"
  "}\n\n"
  "}  // namespace quobs\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
