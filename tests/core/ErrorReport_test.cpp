/*
 * Checks how exceptions become texts for the user: one guard reports the message as an error
 * closed by a full stop, the other shows the class name and the bare message as information.
 * Recording dialogs keep the two kinds apart.
 */
#include "core/ErrorReport.h"
#include "support/RecordingDialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace orvanel {
namespace {

TEST(GeneralErrorText, AddsAFullStopAfterCharactersAboveIt)
{
    // The last character is compared by code with the full stop: "/" (0x2F) lies just above it and
    // gets one, "-" (0x2D) and the blank lie below and do not.
    EXPECT_EQ(generalErrorText("'x' は整数ではありません"), "'x' は整数ではありません.");
    EXPECT_EQ(generalErrorText("ends with a stop."), "ends with a stop.");
    EXPECT_EQ(generalErrorText("ends with a blank "), "ends with a blank ");
    EXPECT_EQ(generalErrorText("ends with a dash -"), "ends with a dash -");
    EXPECT_EQ(generalErrorText("path /"), "path /.");
    EXPECT_EQ(generalErrorText(""), "");
}

TEST(Guards, GeneralGuardReportsTheMessage)
{
    test::RecordingDialogs dialogs;
    runGuarded(dialogs, [] { throw ConvertError("'a' は整数ではありません"); });
    runGuarded(dialogs, [] { throw std::runtime_error("plain"); });
    // Something that is no std::exception must be caught and reported too.
    runGuarded(dialogs, [] { throw 42; });
    ASSERT_EQ(dialogs.errors.size(), 3);
    EXPECT_EQ(dialogs.errors[0], "'a' は整数ではありません.");
    EXPECT_EQ(dialogs.errors[1], "plain.");
    EXPECT_TRUE(dialogs.information.isEmpty());
}

TEST(Guards, InformationGuardShowsClassNameAndMessage)
{
    test::RecordingDialogs dialogs;
    runInformationGuarded(dialogs, [] { throw PlcError("PLC と接続されていません"); });
    runInformationGuarded(dialogs, [] { throw std::out_of_range("slot"); });
    ASSERT_EQ(dialogs.information.size(), 2);
    EXPECT_EQ(dialogs.information[0], "PlcError\r\nPLC と接続されていません");
    EXPECT_EQ(dialogs.information[1], "std::out_of_range\r\nslot");
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

} // namespace
} // namespace orvanel
