#include "speech/VoiceHolder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The record of every window a test opens goes to a scratch folder, never to the
    // user's own.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));
    // No window a test builds reaches the sound card; speech tests put their own voice in place.
    orvanel::setVoiceMaker({});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
