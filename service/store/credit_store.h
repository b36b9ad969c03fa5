#pragma once
// Credits used by AI requests.
#include <cstdint>
#include <string>
#include <vector>

namespace zandel::service {

struct CreditUse {
    std::int64_t usedAt = 0;
    double credits = 0;
    std::string feature;
};

class CreditStore {
public:
    virtual ~CreditStore() = default;
    virtual void recordUse(const std::string& accountId, const CreditUse& use) = 0;
    // Uses with from <= usedAt < to, oldest first.
    virtual std::vector<CreditUse> usesBetween(const std::string& accountId, std::int64_t from,
                                               std::int64_t to) = 0;
};

} // namespace zandel::service
