#pragma once
// The PostgreSQL twin of migrations.h: the same ordered schema steps in
// PostgreSQL types, with the applied versions kept in a table.
#include <string>
#include <vector>

namespace zandel::service {

class PgConnection;

struct PgMigration {
    int version;     // the schema version after this step (same numbers as SQLite's)
    std::string sql; // statements run inside one transaction
};

// Every schema step, oldest first. Append new steps at the end (and to the SQLite
// list in migrations.cpp); never edit a step that has shipped.
const std::vector<PgMigration>& pgSchemaMigrations();

// The version the newest step produces.
int latestPgSchemaVersion();

// Brings the database's schema up to date in one transaction, holding an advisory
// lock so instances starting together apply each step once and the others wait.
// Refuses a database whose version is newer than this program knows.
void applyPgMigrations(PgConnection& connection);

// The schema version the database is at (0 when no step was applied).
int pgSchemaVersion(PgConnection& connection);

} // namespace zandel::service
