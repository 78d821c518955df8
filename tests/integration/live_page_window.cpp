// The real main window and its phone view on the simulated PLC, with a model chosen and
// OPEN pressed, for tests and screenshots that drive a real browser against it.
//
// Prints "serving URL" and then "ready" on standard output, and takes lines on standard
// input: "on RELAY" and "off RELAY" set a relay of the PLC, "toggle RELAY COUNT" flips it at
// each of the next COUNT monitor cycles (a chattering contact), "drop" drops the PLC's link
// as a PLC that vanished, "relink" connects it again behind the window's back, "quit" ends.
// Each answers "ok". "mark RELAY" answers the device's result, mark, note and who in the
// checklist, with "|" between them ("保留|保留|後で|山田").
// "outputs NAME RANGES" enables the output tests under the inspector's name with the output
// ranges of a list without types; "get RELAY" answers the relay's value in the PLC, "force
// RELAY 0|1" holds it as a running PLC program would, "release RELAY" lets it go.
// --comments FILE loads a comment file first; --comment DEVICE=TEXT adds a row. --port PORT
// serves on that port and --data FOLDER keeps the data (the pairings among it) there, so
// that a second run can follow the first.
#include "app/LiveView.h"
#include "comments/CommentFile.h"
#include "history/HistoryRecorder.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

using namespace orvanel;

void answer(const char *text)
{
    std::cout << text << std::endl;
}

// What the checklist holds of a device.
void answerMark(const Checklist &checklist, RelayNumber relay)
{
    const DeviceCheck *device = checklist.state().device(relay);
    if (device == nullptr) {
        answer("no such device");
        return;
    }
    const QStringList fields { resultText(device->result()), markText(device->mark.kind), device->mark.note,
        device->mark.who };
    answer(fields.join(u'|').toStdString().c_str());
}

// A relay flipped at each monitor cycle, as fast as the monitor can see it change.
struct Chatter {
    RelayNumber relay = 0;
    int flipsLeft = 0;
    bool on = false;

    void cycleCompleted(SimulatedPlc &plc)
    {
        if (flipsLeft == 0)
            return;
        --flipsLeft;
        on = !on;
        plc.setRelay(relay, on ? 1 : 0);
    }
};

// One command of standard input.
void obey(const std::string &line, SimulatedPlc &plc, const Checklist &checklist, Chatter &chatter)
{
    const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
    if (words.size() == 3 && words[0] == u"toggle") {
        chatter = { words[1].toLongLong(), words[2].toInt(), false };
        answer("ok");
    } else if (words.size() == 2 && (words[0] == u"on" || words[0] == u"off")) {
        plc.setRelay(words[1].toLongLong(), words[0] == u"on" ? 1 : 0);
        answer("ok");
    } else if (words.size() == 2 && words[0] == u"mark") {
        answerMark(checklist, words[1].toLongLong());
    } else if (words.value(0) == u"drop") {
        plc.dropLink();
        answer("ok");
    } else if (words.value(0) == u"relink") {
        plc.connect();
        answer("ok");
    } else if (words.value(0) == u"quit") {
        answer("ok");
        QCoreApplication::quit();
    } else {
        answer("unknown command");
    }
}

// The output tests' commands; false for a line that is none of them.
bool obeyOutputs(const std::string &line, Run &run, SimulatedPlc &plc)
{
    const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
    if (words.size() == 3 && words[0] == u"outputs") {
        run.outputTests().setDeclaredRanges(outputRangesOf(words[2]).value_or(std::vector<RelayRange> {}));
        answer(run.outputTests().enable(words[1]) ? "ok" : "not enabled");
    } else if (words.size() == 2 && words[0] == u"get") {
        answer(std::to_string(plc.relay(words[1].toLongLong())).c_str());
    } else if (words.size() == 3 && words[0] == u"force") {
        plc.force(words[1].toLongLong(), words[2].toInt());
        answer("ok");
    } else if (words.size() == 2 && words[0] == u"release") {
        plc.release(words[1].toLongLong());
        answer("ok");
    } else {
        return false;
    }
    return true;
}

// Into the first free row of the comment table.
void addComment(CommentTable &table, const QString &row)
{
    int free = 1;
    while (free < table.rowCount() && !table.cell(0, free).isEmpty())
        ++free;
    if (free == table.rowCount())
        table.setRowCount(free + 1);
    table.setCell(0, free, row.section(u'=', 0, 0));
    table.setCell(1, free, row.section(u'=', 1));
}

// The value of an option given as "--name VALUE"; empty when absent.
QString optionValue(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString dataFolder = optionValue(arguments, QStringLiteral("--data"));

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("orvanel.ini"));
    test::writeBytes(settings, "[Ports]\nCOM1=/nonexistent/orvanel-port\n");
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    test::TestWindow form(plc, dialogs, settings);
    for (qsizetype at = 1; at + 1 < arguments.size(); ++at) {
        if (arguments[at] == u"--comments")
            readCommentFile(form.commentTable(), arguments[at + 1]);
        if (arguments[at] == u"--comment")
            addComment(form.commentTable(), arguments[at + 1]);
    }

    QTextStream out(stdout);
    const auto port = quint16(optionValue(arguments, QStringLiteral("--port")).toUInt());
    // The window keeps its record and checks in a folder of its own; the phone view's
    // pairings go to the folder asked for, so that they outlive a restart.
    LiveView view(form.run(), form, dialogs, { QHostAddress(QHostAddress::LocalHost), port },
        dataFolder.isEmpty() ? form.dataFolder() : dataFolder, out);
    form.ui.modelList->setCurrentIndex(0);
    form.ui.openButton->click();
    if (!plc.isActive()) {
        std::cerr << "OPEN did not connect the simulated PLC: "
                  << (dialogs.information + dialogs.errors).join(u'\n').toStdString() << std::endl;
        return 1;
    }
    answer("ready");

    Chatter chatter;
    QObject::connect(&form.run(), &Run::cycleCompleted, [&] { chatter.cycleCompleted(plc); });
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        if (!obeyOutputs(line, form.run(), plc))
            obey(line, plc, form.history().checklist(), chatter);
    });
    return QApplication::exec();
}
