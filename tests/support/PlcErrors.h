#pragma once

#include "core/Errors.h"

#include <gtest/gtest.h>
#include <string>

namespace orvanel::test {

// The message of the PlcError that the call throws; a failure of the test when it throws none.
template <class Call> std::string plcErrorOf(Call &&call)
{
    try {
        call();
    } catch (const PlcError &error) {
        return error.message().toStdString();
    }
    ADD_FAILURE() << "no PlcError";
    return {};
}

} // namespace orvanel::test
