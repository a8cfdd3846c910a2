#pragma once
// How the stepper device reaches the stepper API: the object is created by
// its class id through the class registry (or, in tests, by a factory that
// hands out an object over a simulated card in the same process), and every
// failing member result becomes a PvComError the back-end's boundary catches.

#include <functional>
#include <memory>
#include <stdexcept>

#include "PravoAPI/server/pravo_interface.h"

namespace stepper {

class PvComError : public std::runtime_error {
public:
    PvComError(const char* call, pravo::ComResult result);
    pravo::ComResult result() const { return result_; }

private:
    pravo::ComResult result_;
};

// Throws PvComError for a failing result of `call`.
void pv_check(pravo::ComResult result, const char* call);

using PravoFactory = std::function<std::shared_ptr<pravo::IPravo>()>;
// Null factory: create through the class id of the stepper API.
void set_pravo_factory(PravoFactory factory);
// The API object, or null when it cannot be created.
std::shared_ptr<pravo::IPravo> create_pravo();

}  // namespace stepper
