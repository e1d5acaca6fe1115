// Runs an operation that must fail with an input/output error and hands the
// error back for its number, text and location to be checked.
#pragma once

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace pelvaro::testing {

template <class Operation>
EInOutError InOutErrorOf(Operation operation) {
    try {
        operation();
    } catch (const EInOutError& e) {
        return e;
    }
    ADD_FAILURE() << "no EInOutError was raised";
    return EInOutError(0);
}

}  // namespace pelvaro::testing
