#pragma once

#include "remote/RemoteProtocol.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orvanel {

class CommentLookup;
class RemotePort;

// The remote commands' view of the main window: the model list, the head device, the
// last change, the command line's label, the comment table and the serial port.
class RemoteControls : public RemoteView {
public:
    struct Controls {
        QComboBox *modelList; // modelList
        QLineEdit *head; // headEdit
        QLineEdit *lastRelay; // lastRelayEdit
        QLabel *commandLine; // remoteLineLabel
        const CommentLookup *comments; // commentGrid
        RemotePort *port; // remotePort
    };

    explicit RemoteControls(const Controls &controls)
        : controls_(controls)
    {
    }

    QString modelListText() const override;
    QString headText() const override;
    void setHeadText(const QString &text) override;
    QString lastChangeText() const override;
    void showCommandLine(const QString &text) override;
    QString deviceComment(const QString &devStr) const override;
    void sendReply(const QByteArray &bytes) override;

private:
    Controls controls_;
};

} // namespace orvanel
