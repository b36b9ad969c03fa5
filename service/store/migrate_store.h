#pragma once
// zandel-service migrate-store: copies a single-machine SQLite database into a
// PostgreSQL database, ids included, so an installation can move to several
// instances on one server without losing anything.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace zandel::service {

// A table the copy knows, parents before the tables that reference them. `keys`
// identify a row (a row whose keys are in the target already is skipped); empty
// for a table without a key, whose rows are then compared whole.
struct CopiedTableSpec {
    std::string name;
    std::vector<std::string> keys;
};
const std::vector<CopiedTableSpec>& copiedTables();

struct CopiedTableResult {
    std::string name;
    long long copied = 0;     // rows inserted by this run
    long long sourceRows = 0; // rows in the SQLite table
    long long targetRows = 0; // rows in the PostgreSQL table after the copy
};

// Copies every table in one PostgreSQL transaction, bringing the target's schema
// up to date first. Throws (and commits nothing) when a table of the source is not
// known to the copy or a table's row counts differ afterwards.
std::vector<CopiedTableResult> migrateStore(const std::filesystem::path& sqliteFile,
                                            const std::string& postgresUrl);

// The command: `migrate-store --from FILE --to URL`; prints per table what it
// copied. Returns the exit status.
int migrateStoreMain(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

} // namespace zandel::service
