#pragma once

#include "platform/failure.h"

#include <string>

namespace vexa::test {

// The message of the failure that `call` raises, or "(nothing raised)".
template <class Call>
std::string raisedMessage(Call&& call) {
    try {
        call();
    } catch (const platform::Exception& failure) {
        return failure.message();
    }
    return "(nothing raised)";
}

} // namespace vexa::test
