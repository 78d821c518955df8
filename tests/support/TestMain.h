#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanel::test {

// The main of a test program, around an application of the given kind: QCoreApplication
// for the plain rooms, QApplication (offscreen unless told otherwise) for the window's.
template <class Application> int runTests(int argc, char *argv[])
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The record of every window a test opens goes to a scratch folder, never to the
    // user's own.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    const Application application(argc, argv);
    Application::setApplicationName(QStringLiteral("Orvanel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace orvanel::test
