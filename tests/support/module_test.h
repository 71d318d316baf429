// Assertions shared by the module tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pak.h"

// The call failed with exactly this identifier and message.
inline ::testing::AssertionResult failedWith(const pak::CallResult& r, const std::string& identifier,
                                             const std::string& message) {
    // Tested first, so an unexpected success is reported as such and not as a mismatch of error
    // texts.
    if (r.ok) return ::testing::AssertionFailure() << "call succeeded, expected " << identifier;
    // Both texts must match exactly: "Out of memory" without its final period fails against "Out
    // of memory."
    if (r.identifier != identifier || r.message != message)
        return ::testing::AssertionFailure() << "got " << r.identifier << " \"" << r.message << "\", expected "
                                             << identifier << " \"" << message << "\"";
    return ::testing::AssertionSuccess();
}

// The call failed with this identifier (any message).
inline ::testing::AssertionResult failedWithId(const pak::CallResult& r, const std::string& identifier) {
    if (r.ok) return ::testing::AssertionFailure() << "call succeeded, expected " << identifier;
    // The message is not compared, only printed, so a wrong identifier still shows what the call
    // complained about.
    if (r.identifier != identifier)
        return ::testing::AssertionFailure()
               << "got " << r.identifier << " \"" << r.message << "\", expected " << identifier;
    return ::testing::AssertionSuccess();
}

// Returns an AssertionResult, not a bool, so EXPECT_TRUE prints the streamed call result when the
// call failed.
inline ::testing::AssertionResult succeeded(const pak::CallResult& r) {
    if (!r.ok) return ::testing::AssertionFailure() << r;
    return ::testing::AssertionSuccess();
}
