/*
 * Records the credits an account spends as rows with a time, an amount and a feature, and reads
 * them back for a span of time. Uses are added as separate rows and not summed here, so totals are
 * left to the caller.
 */
#include "store/database.h"
#include "store/sqlite_stores.h"

namespace zandel::service {

namespace {

class SqliteCreditStore final : public CreditStore {
public:
    explicit SqliteCreditStore(Database& database) : database_(database) {}

    void recordUse(const std::string& accountId, const CreditUse& use) override {
        database_.read([&](Connection& connection) {
            connection
                .prepare("INSERT INTO credit_usage (account_id, used_at, credits, feature) "
                         "VALUES (?, ?, ?, ?)")
                .bindAll(accountId, use.usedAt, use.credits, use.feature)
                .run();
        });
    }

    // The range includes from and excludes to, so adjoining ranges share no use: one at 100
    // belongs to 100–200 and not to 0–100. The result is empty when nothing matches.
    std::vector<CreditUse> usesBetween(const std::string& accountId, std::int64_t from,
                                       std::int64_t to) override {
        return database_.read([&](Connection& connection) {
            Statement query = connection.prepare(
                "SELECT used_at, credits, feature FROM credit_usage "
                "WHERE account_id = ? AND used_at >= ? AND used_at < ? ORDER BY used_at");
            query.bindAll(accountId, from, to);
            std::vector<CreditUse> uses;
            while (query.step()) {
                // The braces fill CreditUse by position, so the selected columns must keep the
                // order of its fields.
                uses.push_back({query.columnInt(0), query.columnDouble(1), query.columnText(2)});
            }
            return uses;
        });
    }

private:
    Database& database_;
};

} // namespace

std::unique_ptr<CreditStore> makeSqliteCreditStore(Database& database) {
    return std::make_unique<SqliteCreditStore>(database);
}

} // namespace zandel::service
