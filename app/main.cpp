#include "app/ConnectionControl.h"
#include "core/ErrorReport.h"
#include "core/IniFile.h"
#include "core/SettingsPath.h"
#include "plc/PlcLink.h"
#include "remote/RemotePort.h"
#include "speech/VoiceHolder.h"
#include "ui/QtDialogs.h"
#include "ui/TForm4.h"
#include "ui/TerminationSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));

    orvanel::QtDialogs dialogs;
    std::unique_ptr<orvanel::PlcAccess> plc;
    orvanel::runGuarded(
        dialogs, [&] { plc = orvanel::createPlcAccess(orvanel::IniFile(orvanel::settingsFilePath())); });
    if (!plc)
        return 1;

    // Declared before the window so that the voice, the port and what opens the links are
    // released after it is destroyed.
    const orvanel::VoiceRelease releaseVoiceAfterWindow;
    orvanel::RemotePort port;
    orvanel::ConnectionControl links(*plc, port, dialogs);
    orvanel::TForm4 form(
        *plc, port, links, dialogs, orvanel::SettingsLocation([] { return orvanel::settingsFilePath(); }));
    dialogs.setWindow(&form);
    orvanel::closeOnTerminationSignals(&form);
    form.show();
    return application.exec();
}
