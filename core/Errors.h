#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace orvanel {

// Every failure the program reports is one of these. The class name is shown in the
// "情報" box of the handlers that expect the PLC to fail.
class AppError : public std::exception {
public:
    explicit AppError(QString message);
    const QString &message() const { return message_; }
    virtual QString className() const = 0;
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Name is a class name, not an expression.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ORVANEL_ERROR_CLASS(Name)                                                                            \
    class Name : public AppError {                                                                           \
    public:                                                                                                  \
        using AppError::AppError;                                                                            \
        QString className() const override { return QStringLiteral(#Name); }                                 \
    }

// A PLC access call failed: no link, a refused device, a silent or vanished PLC.
ORVANEL_ERROR_CLASS(PlcError);
// A text is not the integer a field must hold.
ORVANEL_ERROR_CLASS(ConvertError);
// A file cannot be opened or read.
ORVANEL_ERROR_CLASS(FileOpenError);
// A file cannot be created or written.
ORVANEL_ERROR_CLASS(FileCreateError);
// The clipboard cannot be read or written.
ORVANEL_ERROR_CLASS(ClipboardError);
// The settings file cannot be written.
ORVANEL_ERROR_CLASS(SettingsWriteError);
// The serial port cannot be opened.
ORVANEL_ERROR_CLASS(ComPortError);
// The speech voice failed while speaking.
ORVANEL_ERROR_CLASS(SpeechError);
// An input exceeds a bound the program sets to protect its memory.
ORVANEL_ERROR_CLASS(LimitError);
// A file to import as an I/O list cannot be read as one: damaged, of another kind, or
// without the headings of its columns.
ORVANEL_ERROR_CLASS(ImportError);
// The phone view cannot be served: a wrong address or port, or one that cannot be opened.
ORVANEL_ERROR_CLASS(ServeError);

#undef ORVANEL_ERROR_CLASS
// NOLINTEND(bugprone-macro-parentheses)

// The PLC refused a device as past its last one ("E0"): a request for devices it does not
// have, which a caller reading more than it must may leave out and go on.
class PlcRangeError : public PlcError {
public:
    using PlcError::PlcError;
    QString className() const override { return QStringLiteral("PlcRangeError"); }
};

// A call to the PLC was given up while it waited on the link: CLOSE or the end of the run
// interrupted it. Nothing to report: whoever interrupted knows.
class PlcInterrupted : public PlcError {
public:
    using PlcError::PlcError;
    QString className() const override { return QStringLiteral("PlcInterrupted"); }
};

// The class name of any exception, for the "情報" box.
QString exceptionClassName(const std::exception &error);
// The message of any exception.
QString exceptionMessage(const std::exception &error);

} // namespace orvanel
