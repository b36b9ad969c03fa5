#pragma once
#include <string>
#include <vector>

namespace zandel::service {

class Connection;

struct Migration {
    int version;     // the schema version after this step (PRAGMA user_version)
    std::string sql; // statements run inside one transaction
};

// Every schema step, oldest first. Append new steps at the end; never edit a
// step that has shipped.
const std::vector<Migration>& schemaMigrations();

// Brings the file's schema up to the newest version in one transaction. Refuses a
// file whose version is newer than this program knows.
void applyMigrations(Connection& connection);

// The version the newest migration produces.
int latestSchemaVersion();

} // namespace zandel::service
