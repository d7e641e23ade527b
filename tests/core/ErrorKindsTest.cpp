/*
 * Pins down how each error type is classified: its ErrorKind, the exit status the command line
 * gives it and the type name written in a failure log line. A table of throwing lambdas drives the
 * checks. The same table shows that readingArguments passes every error through except
 * CellTextError, which it turns into a usage error with the same message, and that it hands back a
 * returned reference unchanged. reportFailure is checked to print the message with a newline and
 * to return the status.
 */
#include "assets/AssetsErrors.h"
#include "cli/Failures.h"
#include "import/FailureLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnwick;
using tarnwick::cli::exitStatusOf;
using tarnwick::cli::readingArguments;
using tarnwick::cli::reportFailure;
using tarnwick::cli::UsageError;

namespace {

// One error as it is thrown, with what each front end makes of it.
struct ErrorCase {
    std::string name;
    // Throws the error when called; if it returns instead, the test records a failure.
    std::function<void()> raise;
    ErrorKind kind;
    int exitStatus;
    std::string logTypeName;
};

std::vector<ErrorCase> errorCases() {
    return {
        {"damaged", [] { throw DamagedFileError("bad count"); }, ErrorKind::damagedFile, 1,
         "DamagedFileError"},
        {"cell", [] { throw CellTextError("bad cell"); }, ErrorKind::cellText, 1, "CellTextError"},
        {"io", [] { throw FileIoError("cannot read"); }, ErrorKind::fileIo, 1, "FileIoError"},
        {"unsupported", [] { throw UnsupportedFormatError("format 99"); },
         ErrorKind::unsupportedFormat, 1, "UnsupportedFormatError"},
        {"usage", [] { throw UsageError("no such entry"); }, ErrorKind::usage, 2, "Exception"},
        {"runtime", [] { throw std::runtime_error("plain"); }, ErrorKind::other, 1, "Exception"},
        {"memory", [] { throw std::bad_alloc(); }, ErrorKind::other, 1, "Exception"},
    };
}

TEST(ErrorKinds, EachErrorHasItsKindExitStatusAndLogName) {
    for (const ErrorCase& each : errorCases()) {
        try {
            each.raise();
            ADD_FAILURE() << each.name << " threw nothing";
        } catch (const std::exception& error) {
            EXPECT_EQ(errorKindOf(error), each.kind) << each.name;
            EXPECT_EQ(exitStatusOf(error), each.exitStatus) << each.name;
            // The status taken from the exception and the status taken from its kind must agree.
            EXPECT_EQ(exitStatusOf(errorKindOf(error)), each.exitStatus) << each.name;
            EXPECT_EQ(failureTypeName(error), each.logTypeName) << each.name;
        }
    }
}

TEST(ErrorKinds, OurErrorsKeepTheirMessageAndAreRuntimeErrors) {
    try {
        // Caught as std::runtime_error, so this asset error derives from it and keeps the text it
        // was built with.
        throw FileIoError("Cannot open file \"x\"");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot open file \"x\"");
        EXPECT_EQ(failureLogLine(error),
                  "FileIoError" + std::string(failureLineSeparator) + "Cannot open file \"x\"");
    }
}

TEST(ErrorKinds, ReadingArgumentsTurnsACellTextErrorIntoAUsageError) {
    try {
        readingArguments([]() -> int { throw CellTextError("'x' is not a valid integer value"); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::exception& error) {
        EXPECT_EQ(errorKindOf(error), ErrorKind::usage);
        EXPECT_EQ(exitStatusOf(error), 2);
        EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
    }
}

TEST(ErrorKinds, ReadingArgumentsLeavesOtherErrorsAndResultsAlone) {
    for (const ErrorCase& each : errorCases()) {
        // A CellTextError comes out of readingArguments as a usage error, covered by the previous
        // test, so its table kind would not match here.
        if (each.kind == ErrorKind::cellText)
            continue;
        try {
            readingArguments([&]() -> int {
                each.raise();
                return 0;
            });
            ADD_FAILURE() << each.name << " threw nothing";
        } catch (const std::exception& error) {
            EXPECT_EQ(errorKindOf(error), each.kind) << each.name;
        }
    }
    const std::vector<int> rows{4, 5};
    // The callable returns a reference into rows and the same address comes back, so
    // readingArguments passes a reference result through without copying it.
    const int& second = readingArguments([&]() -> const int& { return rows[1]; });
    EXPECT_EQ(&second, &rows[1]);
}

TEST(ErrorKinds, AReportedFailurePrintsItsMessageAndGivesItsStatus) {
    std::ostringstream err;
    EXPECT_EQ(reportFailure(err, FileIoError("Cannot create \"a/b\"")), 1);
    EXPECT_EQ(reportFailure(err, UsageError("entry 3 is not in the list (2 entries)")), 2);
    // Both messages go to the one stream, each ended by a newline, in call order.
    EXPECT_EQ(err.str(), "Cannot create \"a/b\"\nentry 3 is not in the list (2 entries)\n");
}

} // namespace
