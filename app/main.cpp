#include "app/ErrorReport.h"
#include "app/IniFile.h"
#include "app/QtDialogs.h"
#include "app/SettingsPath.h"
#include "app/TForm4.h"
#include "app/TerminationSignals.h"
#include "plc/PlcLink.h"
#include "speech/VoiceHolder.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));

    orvanel::QtDialogs dialogs;
    std::unique_ptr<orvanel::PlcAccess> plc;
    orvanel::runGuarded(dialogs, [&] {
        plc = orvanel::createPlcAccess(orvanel::IniFile(orvanel::settingsFilePath()));
    });
    if (!plc)
        return 1;

    // Declared before the window so that the voice is released after it is destroyed.
    const orvanel::VoiceRelease releaseVoiceAfterWindow;
    orvanel::TForm4 form(*plc, dialogs,
                        orvanel::SettingsLocation([] { return orvanel::settingsFilePath(); }));
    dialogs.setWindow(&form);
    orvanel::closeOnTerminationSignals(&form);
    form.show();
    return application.exec();
}
