// Makes one allocation of the test program fail, as when memory runs out at that moment. A
// test walks it over every allocation a load makes, so that running out at any of them is
// seen. Only the programs linked with failing_allocation.cpp have it.
#pragma once

namespace zanto::testing {

class FailingAllocation {
public:
    // While it lasts, the allocation after `allocations_first` more succeed finds no memory,
    // as when malloc fails: it throws std::bad_alloc, or calls the new-handler when one is set
    // and tries again. Every other allocation succeeds.
    explicit FailingAllocation(long allocations_first);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation &) = delete;
    FailingAllocation &operator=(const FailingAllocation &) = delete;

    // Whether the allocation that fails has been reached.
    bool failed() const;
};

} // namespace zanto::testing
