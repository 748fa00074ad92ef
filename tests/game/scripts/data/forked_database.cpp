/*
 * Runs work on a Database in a forked child that leaves through _exit, so no destructor closes the
 * connection. A trigger calling the SQL function die can end the process in mid-statement.
 */
#include "forked_database.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_dir.h"

namespace quobs::test {

namespace {

void die(sqlite3_context*, int, sqlite3_value**) { _exit(0); }

}  // namespace

int exitCodeInChild(const std::filesystem::path& documents, const std::function<int(Database&)>& work) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Opened after the fork, because an SQLite connection must not be carried from parent to
    // child.
    Database db(resourceDir(), documents, [](std::string_view) {});
    db.getGlobal();
    _exit(work(db));
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool dieOn(Database& db, const std::string& trigger) {
  if (sqlite3_create_function(db.getDB(), "die", 0, SQLITE_UTF8, nullptr, die, nullptr, nullptr) != SQLITE_OK)
    return false;
  const std::string sql = "CREATE TEMP TRIGGER kill " + trigger + " BEGIN SELECT die(); END";
  return sqlite3_exec(db.getDB(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace quobs::test
