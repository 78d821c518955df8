#include "speech/VoiceHolder.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));
    // No window a test builds reaches the sound card; speech tests put their own voice in place.
    orvanel::setVoiceMaker({});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
