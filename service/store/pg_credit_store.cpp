/*
 * Appends an account's credit uses to one table and reads them back for a span of time, with one
 * statement per call and no totals or cached state.
 */
#include "store/pg_database.h"
#include "store/pg_stores.h"

namespace zandel::service {

namespace {

class PgCreditStore final : public CreditStore {
public:
    explicit PgCreditStore(PgDatabase& database) : database_(database) {}

    void recordUse(const std::string& accountId, const CreditUse& use) override {
        database_.read([&](PgConnection& connection) {
            connection
                .prepare("INSERT INTO credit_usage (account_id, used_at, credits, feature) "
                         "VALUES ($1, $2, $3, $4)")
                .bindAll(accountId, use.usedAt, use.credits, use.feature)
                .run();
        });
    }

    // The span includes from and excludes to, so neighbouring spans share no use: with 100 to 200
    // and 200 to 300, a use at 200 falls only in the second. A span without uses, or with to not
    // above from, gives an empty list.
    std::vector<CreditUse> usesBetween(const std::string& accountId, std::int64_t from,
                                       std::int64_t to) override {
        return database_.read([&](PgConnection& connection) {
            // Uses of the same moment in the order they were recorded, as SQLite gives them.
            PgStatement query = connection.prepare(
                "SELECT used_at, credits, feature FROM credit_usage WHERE account_id = $1 "
                "AND used_at >= $2 AND used_at < $3 ORDER BY used_at, id");
            query.bindAll(accountId, from, to);
            std::vector<CreditUse> uses;
            while (query.step()) {
                uses.push_back({query.columnInt(0), query.columnDouble(1), query.columnText(2)});
            }
            return uses;
        });
    }

private:
    PgDatabase& database_;
};

} // namespace

std::unique_ptr<CreditStore> makePgCreditStore(PgDatabase& database) {
    return std::make_unique<PgCreditStore>(database);
}

} // namespace zandel::service
