// The comment tab's handlers on the real main window: file commands, the start-up
// question, the generator button and the table's keys.
#include "comments/CommentFile.h"
#include "core/AnsiCodePage.h"
#include "core/IniFile.h"
#include "plc/SimulatedPlc.h"
#include "support/PeakMemory.h"
#include "support/Printers.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"
#include "ui/DeviceNumberDialog.h"
#include "ui/ListImporter.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanel {
namespace {

// Gives each test a fresh window on a simulated PLC, with recorded dialogs and a settings file in
// the test's own folder. The dialogs play the user: a test queues file names and answers before
// the click that needs them, then reads what was asked or reported.
class CommentTabTest : public test::FileTest {
protected:
    CommentTable &table() { return form.commentTable(); }

    // Selects table rows top to bottom in the given columns of commentGrid.
    void select(int left, int top, int right, int bottom)
    {
        // Table rows count from 1, as row 0 of the CommentTable is its heading, while model rows
        // count from 0. select(0, 3, 1, 4) therefore takes model rows 2 and 3 in both columns,
        // four cells.
        QAbstractItemModel *model = form.ui.commentGrid->model();
        // NoUpdate moves the current cell without touching the selection; the call below then
        // replaces the whole selection.
        form.ui.commentGrid->selectionModel()->setCurrentIndex(
            model->index(top - 1, left), QItemSelectionModel::NoUpdate);
        form.ui.commentGrid->selectionModel()->select(
            QItemSelection(model->index(top - 1, left), model->index(bottom - 1, right)),
            QItemSelectionModel::ClearAndSelect);
    }

    // Sends a key to the widget; whether it was consumed.
    static bool pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        // sendEvent delivers the key before it returns, so the caller can check the table on its
        // next line. Both the delivery and the accepted flag have to hold.
        return QApplication::sendEvent(widget, &press) && press.isAccepted();
    }

    // A window whose settings name the comment file of the previous run, shown for the
    // first time with the given answers ready.
    std::unique_ptr<test::TestWindow> showWindowAfterRunWith(
        const QString &commentFile, std::deque<bool> answers)
    {
        // The file is written anew on each call, before the window reads it. A window stores its
        // comment file name when it is destroyed, so an earlier one may have changed these
        // settings.
        const QString settings = path(QStringLiteral("last-run.ini"));
        test::writeBytes(settings, "[Ports]\n[Comment]\nFileName=" + commentFile.toUtf8() + "\n");
        auto window = std::make_unique<test::TestWindow>(plc, dialogs, settings);
        // Cleared before the window is shown, so that the list then holds just the questions of
        // this start and not those of an earlier window.
        dialogs.questions.clear();
        dialogs.answers = std::move(answers);
        window->show();
        return window;
    }

    // The PLC and the dialogs are declared before the window that works on them, so they are built
    // first and destroyed last.
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    test::TestWindow form { plc, dialogs, dir.filePath(QStringLiteral("orvanel.ini")) };
};

TEST_F(CommentTabTest, LoadCommandPutsTheNameInEdit5AndReadsTheFile)
{
    // Eight code page bytes after the comma, two for each of the four characters expected below.
    const QString fileName
        = writeFile(QStringLiteral("list.csv"), "0500,\x83\x82\x81\x5B\x83\x5E\x81\x5B\r\n");
    // Only the folder of this name matters: the file dialog has to open there, as the recorded
    // folder shows.
    form.ui.commentFileEdit->setText(path(QStringLiteral("previous.csv")));
    // One queued name serves one dialog. The first click uses it up, and the second finds none
    // left.
    dialogs.chosenFiles.push_back(fileName);

    form.ui.loadCommentsButton->click();
    EXPECT_EQ(dialogs.fileDialogFolders, QStringList { dir.path() + u'/' });
    EXPECT_EQ(form.ui.commentFileEdit->text(), fileName);
    // The file says 0500 and the lookup 500: a relay is found by its number, not by the spelling
    // of its cell.
    EXPECT_EQ(form.commentTable().commentOf(QStringLiteral("500")), "モーター");
    // The heading and the single line of the file; the four empty rows of a new table are gone.
    EXPECT_EQ(table().rowCount(), 2);
    EXPECT_TRUE(dialogs.nothingShown());

    form.ui.loadCommentsButton->click(); // cancelled
    EXPECT_EQ(form.ui.commentFileEdit->text(), fileName);
}

TEST_F(CommentTabTest, AFailedLoadReportsTheFileAndKeepsTheTableButNotTheOldName)
{
    // Column 1 is the comment and row 1 the first row under the heading.
    table().setCell(1, 1, QStringLiteral("keep"));
    const QString missing = path(QStringLiteral("gone.csv"));
    dialogs.chosenFiles.push_back(missing);

    form.ui.loadCommentsButton->click();
    EXPECT_EQ(form.ui.commentFileEdit->text(), missing);
    EXPECT_EQ(dialogs.errors,
        QStringList { QStringLiteral("ファイル ") + missing
            + QStringLiteral(" は開けません。 No such file or directory ") });
    EXPECT_EQ(table().cell(1, 1), "keep");
    // Still the size of a new table: the heading and four rows.
    EXPECT_EQ(table().rowCount(), 5);
}

// A named pipe whose writer stays open would hold the window until the writer ends.
TEST_F(CommentTabTest, ANamedPipeIsRefusedAtOnceByLoadAndSave)
{
    const QString pipe = path(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opened for both reading and writing, a pipe on Linux does not wait for another process, so
    // the test is not held here. While this descriptor is open, a reader of the pipe would see no
    // end of file.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // Saving does nothing while row 1 has no device, so the number is needed for the save to get
    // as far as the pipe.
    table().setCell(0, 1, QStringLiteral("0500"));
    table().setCell(1, 1, QStringLiteral("keep"));
    // One name for the load and one for the save.
    dialogs.chosenFiles = { pipe, pipe };

    form.ui.loadCommentsButton->click();
    form.ui.saveCommentsButton->click();
    ::close(writer);
    EXPECT_EQ(dialogs.errors,
        (QStringList { QStringLiteral("ファイル ") + pipe
                + QStringLiteral(" は開けません。 通常のファイルではありません "),
            QStringLiteral("ファイル \"") + pipe
                + QStringLiteral("\" を作成できません。 通常のファイルではありません.") }));
    EXPECT_EQ(table().cell(1, 1), "keep");
    // The path is looked up again after the save, because a save that put a new file in its place
    // would leave a regular file here.
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
}

// One 16 MB line as comment: laid out whole, it held the tab for half a minute and took
// gigabytes. Shown cut, opening the tab costs little, and the file saves back unchanged.
TEST_F(CommentTabTest, AHugeOneLineCommentOpensTheTabInLittleMemoryAndSavesBackWhole)
{
    // 16777216 / 6 gives 2796202 repeats, which is 16777212 bytes of comment or 8388606 characters
    // of two bytes each.
    const QByteArray bytes
        = "0500," + QByteArray("\x83\x82\x81\x5b\x83\x5e").repeated(16 * 1024 * 1024 / 6) + "\r\n";
    const QString fileName = writeFile(QStringLiteral("huge.csv"), bytes);
    readCommentFile(form.commentTable(), fileName);
    // The window is shown and settled before the measurement, so that the memory of its first
    // appearance is not counted as the tab's.
    form.show();
    QApplication::processEvents();

    // The peak is reset first and then read as the base. The difference at the end is how far the
    // peak rose in between, even if the memory was given back meanwhile.
    test::PeakMemory::reset();
    const qint64 before = test::PeakMemory::bytes();
    form.ui.tabs->setCurrentWidget(form.ui.commentTab);
    // repaint draws at once, unlike update, so the cost of drawing falls between the two readings.
    form.ui.commentGrid->viewport()->repaint();
    form.run().state().showLastChangeComment(form.commentTable().commentOf(QStringLiteral("0500")));
    form.ui.lastCommentEdit->repaint();
    const qint64 added = test::PeakMemory::bytes() - before;
    EXPECT_LT(added, 16 * 1024 * 1024) << "opening the tab took " << added / 1024 / 1024 << " MB";
    // The whole comment was handed over, yet only 1001 characters reach the line edit.
    EXPECT_EQ(form.ui.lastCommentEdit->text().size(), 1001);

    const QString saved = path(QStringLiteral("saved.csv"));
    saveCommentFile(form.commentTable(), saved);
    // Compared inside EXPECT_TRUE, so that a difference does not print two arrays of 16 MB, as
    // EXPECT_EQ would.
    EXPECT_TRUE(fileBytes(saved) == bytes);
}

// A line edit holds at most 32767 characters: the cell's editor, closed unchanged, must
// not write its cut copy back.
TEST_F(CommentTabTest, AnEditorClosedUnchangedKeepsALongCellWhole)
{
    // About three times what a line edit can hold, so the editor is sure to have a shortened copy.
    const QString longText(100000, u'x');
    table().setCell(1, 1, longText);
    QAbstractItemDelegate *delegate = form.ui.commentGrid->itemDelegate();
    const QModelIndex index = form.ui.commentGrid->model()->index(0, 1);
    // The delegate is called directly, in the order a view uses: create, fill, write back. The
    // editor belongs to the test here and is deleted at its end, before the viewport that is its
    // parent.
    std::unique_ptr<QWidget> editor(delegate->createEditor(form.ui.commentGrid->viewport(), {}, index));
    delegate->setEditorData(editor.get(), index);

    delegate->setModelData(editor.get(), form.ui.commentGrid->model(), index);
    EXPECT_EQ(table().cell(1, 1), longText);

    auto *edit = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("typed"));
    // setText clears the modified flag, so it is set by hand to make the text look typed. Without
    // it the delegate would take the editor for unchanged and leave the cell alone.
    edit->setModified(true);
    delegate->setModelData(editor.get(), form.ui.commentGrid->model(), index);
    EXPECT_EQ(table().cell(1, 1), "typed");
}

TEST_F(CommentTabTest, SaveCommandAppendsCsvAsksBeforeOverwritingAndRemembersTheName)
{
    form.ui.saveCommentsButton->click(); // row 1 has no device: nothing happens
    EXPECT_TRUE(dialogs.fileDialogFolders.isEmpty());

    table().setCell(0, 1, QStringLiteral("0500"));
    table().setCell(1, 1, QStringLiteral("a,b"));
    const QString list = path(QStringLiteral("list"));
    const QString csv = list + QStringLiteral(".csv");
    // The name is given without an ending; the file is then expected under list.csv.
    dialogs.chosenFiles.push_back(list);
    form.ui.saveCommentsButton->click();
    EXPECT_TRUE(dialogs.questions.isEmpty());
    // The comma inside the comment is written as it is, without quotes. The three empty rows below
    // are written too, each as a lone comma.
    EXPECT_EQ(fileBytes(csv), "0500,a,b\r\n,\r\n,\r\n,\r\n");
    EXPECT_EQ(form.ui.commentFileEdit->text(), csv);

    // The overwrite question is asked for the final name; No writes nothing.
    form.ui.commentFileEdit->setText(QStringLiteral("/elsewhere/x.csv"));
    table().setCell(1, 1, QStringLiteral("changed"));
    dialogs.chosenFiles.push_back(list);
    dialogs.answers.push_back(false);
    form.ui.saveCommentsButton->click();
    EXPECT_EQ(dialogs.questions, QStringList { "すでにファイルが存在します．上書きしますか？" });
    EXPECT_EQ(dialogs.fileDialogFolders.last(), "/elsewhere/");
    EXPECT_EQ(fileBytes(csv), "0500,a,b\r\n,\r\n,\r\n,\r\n");
    EXPECT_EQ(form.ui.commentFileEdit->text(), "/elsewhere/x.csv");

    // A name that already ends in .csv is kept: the same file is written, not list.csv.csv.
    dialogs.chosenFiles.push_back(csv);
    dialogs.answers.push_back(true);
    form.ui.saveCommentsButton->click();
    EXPECT_EQ(fileBytes(csv), "0500,changed\r\n,\r\n,\r\n,\r\n");
    EXPECT_EQ(form.ui.commentFileEdit->text(), csv);
    EXPECT_TRUE(dialogs.nothingShown());
}

TEST_F(CommentTabTest, AFailedSaveKeepsEdit5AndTheOldFile)
{
    table().setCell(0, 1, QStringLiteral("0500"));
    // A path below a regular file cannot be created by any user, not even by root, so the failure
    // does not depend on permissions.
    const QString notAFolder = writeFile(QStringLiteral("plain"), "x");
    form.ui.commentFileEdit->setText(QStringLiteral("/kept.csv"));
    dialogs.chosenFiles.push_back(notAFolder + QStringLiteral("/list.csv"));

    form.ui.saveCommentsButton->click();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().startsWith(QStringLiteral("ファイル \"") + notAFolder));
    EXPECT_TRUE(dialogs.errors.front().endsWith(QStringLiteral("Not a directory.")));
    EXPECT_EQ(form.ui.commentFileEdit->text(), "/kept.csv");
    EXPECT_EQ(fileBytes(notAFolder), "x");
}

// After Ctrl+Z has taken a load back, the file named for the next start is the one
// before that load.
TEST_F(CommentTabTest, UndoingALoadGivesBackTheFileNameBeforeIt)
{
    const QString settings = path(QStringLiteral("undo.ini"));
    // A window of its own on the heap, so that the test can destroy it and then read the settings
    // it leaves behind.
    auto window = std::make_unique<test::TestWindow>(plc, dialogs, settings);
    const QString previous = writeFile(QStringLiteral("previous.csv"), "0500,motor\r\n");
    // The file is only named here, not loaded. The table is still empty before the first load,
    // which is why cell (0, 1) has to be empty again after the second undo.
    window->ui.commentFileEdit->setText(previous);
    // The first click loads wrong.csv. The second fails on missing.csv but still puts that name in
    // the edit, so there are two steps to undo.
    dialogs.chosenFiles
        = { writeFile(QStringLiteral("wrong.csv"), "0600,belt\r\n"), path(QStringLiteral("missing.csv")) };
    window->ui.loadCommentsButton->click();
    window->ui.loadCommentsButton->click();
    ASSERT_EQ(dialogs.errors.size(), 1);

    EXPECT_TRUE(pressKey(window->ui.commentGrid, Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(window->ui.commentFileEdit->text(), path(QStringLiteral("wrong.csv")))
        << "the failed load, which changed only the name, is taken back first";
    EXPECT_TRUE(pressKey(window->ui.commentGrid, Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(window->ui.commentFileEdit->text(), previous);
    EXPECT_EQ(window->commentTable().cell(0, 1), "");
    // The file name reaches the settings when the window is destroyed, so the file is read only
    // after this.
    window.reset();
    EXPECT_EQ(
        IniFile(settings).readString(QStringLiteral("Comment"), QStringLiteral("FileName"), {}), previous);
}

TEST_F(CommentTabTest, StartupQuestionLoadsOrForgetsThePreviousFile)
{
    const QString fileName = writeFile(QStringLiteral("last.csv"), "0100,start\r\n");

    const QString vanished = path(QStringLiteral("vanished.csv"));
    // No answer is queued: for a file that no longer exists nothing is asked, and its name stays
    // in the edit.
    auto window = showWindowAfterRunWith(vanished, {});
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(window->ui.commentFileEdit->text(), vanished);

    // The new window is built and shown before the assignment destroys the old one, so for a
    // moment both exist on the same PLC and dialogs.
    window = showWindowAfterRunWith(fileName, { true });
    EXPECT_EQ(dialogs.questions,
        QStringList { QStringLiteral("前回終了時のコメントファイル\r") + fileName
            + QStringLiteral("\rを、読み込みますか？") });
    EXPECT_EQ(window->commentTable().commentOf(QStringLiteral("0100")), "start");

    // The first No declines the load and brings the second question; the second No keeps the name,
    // so the next start can ask again.
    window = showWindowAfterRunWith(fileName, { false, false });
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(dialogs.questions.last(),
        QStringLiteral("前回終了時のコメントファイル名\r") + fileName
            + QStringLiteral("\rを、削除しますか？"));
    EXPECT_EQ(window->ui.commentFileEdit->text(), fileName);
    EXPECT_EQ(window->commentTable().commentOf(QStringLiteral("0100")), "");

    // No to loading, then Yes to deleting: this forgets the name in the edit and leaves the file
    // on disk.
    window = showWindowAfterRunWith(fileName, { false, true });
    EXPECT_EQ(window->ui.commentFileEdit->text(), "");
    EXPECT_TRUE(QFile::exists(fileName));
}

TEST_F(CommentTabTest, GeneratorButtonRunsTheDialogAndItKeepsItsFields)
{
    // The click below does not come back until the dialog closes, so what the user does in it is
    // queued first and runs from the dialog's event loop.
    QTimer::singleShot(0, form.ui.numberDialog, [this] {
        form.ui.numberDialog->end1Edit->setText(QStringLiteral("100"));
        form.ui.numberDialog->firstRangeButton->click();
    });
    form.ui.generateNumbersButton->click();
    // The heading and 32 relays. An end of 0 gives 16 numbers and an end of 100 gives 32, up to
    // 0115 in row 32.
    EXPECT_EQ(table().rowCount(), 33);
    EXPECT_EQ(table().cell(0, 32), "0115");
    // The model leaves out the heading, hence one row fewer than the table.
    EXPECT_EQ(form.ui.commentGrid->model()->rowCount(), 32);

    QTimer::singleShot(0, form.ui.numberDialog, [this] {
        form.ui.numberDialog->end2Edit->setText(QStringLiteral("x"));
        form.ui.numberDialog->bothRangesButton->click();
    });
    form.ui.generateNumbersButton->click();
    EXPECT_EQ(dialogs.errors, QStringList { "'x' は整数ではありません." });
    // The end typed in the first run is still there after the second, since the same dialog object
    // serves both.
    EXPECT_EQ(form.ui.numberDialog->rangeTexts().end1, "100");
}

TEST_F(CommentTabTest, ClipboardKeysActOnTheSelectedCells)
{
    table().setRowCount(11);
    // One column of five rows against a block of two by two. The block repeats down the selection,
    // so column 0 becomes a, c, a, c, a, and its second column goes beyond the selection into
    // column 1.
    select(0, 1, 0, 5);
    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
    EXPECT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(table().cell(0, 5), "a");
    EXPECT_EQ(table().cell(1, 4), "d");
    // Model row 4 is table row 5, the start of the third repeat.
    EXPECT_EQ(form.ui.commentGrid->model()->index(4, 0).data().toString(), "a");
    EXPECT_EQ(form.commentTable().commentOf(QStringLiteral("0000")), "") << "a row of \"a\" names no relay";

    // Row 3 holds a and b, row 4 holds c and d, so the cut puts the same text on the clipboard
    // that was pasted before.
    select(0, 3, 1, 4);
    EXPECT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(QApplication::clipboard()->text(), "a\tb\r\nc\td\r\n");
    EXPECT_EQ(table().cell(0, 3), "");
    // The four emptied cells stay selected after the cut.
    EXPECT_EQ(form.ui.commentGrid->selectionModel()->selectedIndexes().size(), 4);

    select(0, 1, 0, 1);
    pressKey(form.ui.commentGrid, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(table().cell(0, 1), "a"); // a single cell is left to its editor
    // With more than one cell selected, Delete belongs to the table and empties them all.
    select(0, 1, 1, 2);
    EXPECT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(table().cell(0, 1), "");
    EXPECT_EQ(table().cell(1, 2), "");
}

// A list pasted at the last row, as a Linux spreadsheet copies it, grows the table; the
// file gets every line, and Ctrl+Z takes the paste back.
TEST_F(CommentTabTest, APasteAtTheLastRowGrowsTheTableAndUndoesAsOneStep)
{
    // Row 4 is the last of a new table. Its one selected cell marks only where the paste starts:
    // the two lines go to rows 4 and 5, and the row count rises from 5 to 6.
    select(0, 4, 0, 4);
    QApplication::clipboard()->setText(QStringLiteral("0600\tバルブ1\n0601\tバルブ2\n"));
    EXPECT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(table().rowCount(), 6);
    EXPECT_EQ(form.ui.commentGrid->model()->index(4, 1).data().toString(), "バルブ2");
    // Rows 1 to 3 are empty and give lone commas before the two pasted lines.
    EXPECT_EQ(encodeCommentFile(table()), toAnsi(u",\r\n,\r\n,\r\n0600,バルブ1\r\n0601,バルブ2\r\n"));

    EXPECT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_Z, Qt::ControlModifier));
    // The row added by the paste goes away together with its text, in one step.
    EXPECT_EQ(table().rowCount(), 5);
    EXPECT_EQ(table().cell(0, 4), "");
    EXPECT_TRUE(dialogs.nothingShown());
}

// A 40-row I/O list: its last row can be scrolled into the tab's view at the window's
// first size and at a screen's size, and the table keeps its place and column widths.
TEST_F(CommentTabTest, EveryRowOfALongTableCanBeScrolledIntoView)
{
    table().setRowCount(41);
    form.show();
    form.ui.tabs->setCurrentWidget(form.ui.commentTab);
    QTableView *grid = form.ui.commentGrid;
    // Row 40 of the table, the last one, as 41 rows include the heading.
    const QModelIndex lastRow = grid->model()->index(39, 1);
    for (const QSize size : { QSize(828, 728), QSize(1920, 1050) }) {
        form.resize(size);
        // Lets the resize reach the tab and the grid before anything is measured.
        QApplication::processEvents();
        grid->scrollTo(lastRow);
        // visualRect counts from the grid's viewport, so its corner is mapped to the tab before
        // the two are compared.
        const QRect shown(grid->viewport()->mapTo(form.ui.commentTab, grid->visualRect(lastRow).topLeft()),
            grid->visualRect(lastRow).size());
        EXPECT_TRUE(form.ui.commentTab->rect().contains(shown)) << size.height();
        EXPECT_TRUE(form.ui.commentTab->rect().contains(grid->geometry())) << size.height();
        EXPECT_EQ(grid->pos(), QPoint(3, 72));
        EXPECT_EQ(grid->columnWidth(0), 64);
        EXPECT_EQ(grid->columnWidth(1), 250);
    }
}

TEST_F(CommentTabTest, ACellBeingEditedTakesTheClipboardKeysItself)
{
    table().setCell(0, 1, QStringLiteral("0500"));
    form.show();
    select(0, 1, 0, 1);
    form.ui.commentGrid->edit(form.ui.commentGrid->model()->index(0, 0));
    // The view puts the editor of an open cell under its viewport, so it is found there and the
    // key can go straight to it.
    auto *editor = form.ui.commentGrid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("x\r\ny\r\n"));

    pressKey(editor, Qt::Key_V, Qt::ControlModifier);
    // The whole clipboard text, line ends included, lands in the one editor. The table would have
    // spread it over two rows.
    EXPECT_EQ(editor->text(), "x\r\ny\r\n");
    EXPECT_EQ(table().cell(0, 2), "");
    // The cell keeps its old value because the editor has not been closed yet.
    EXPECT_EQ(table().cell(0, 1), "0500");
}

TEST_F(CommentTabTest, NeitherAHeaderClickNorCtrlASelectsTheWholeTable)
{
    form.show();
    select(0, 2, 0, 2);
    QHeaderView *header = form.ui.commentGrid->horizontalHeader();
    for (const int column : { 0, 1 }) {
        // Ten pixels into the column and halfway down, clear of the edge where a drag would resize
        // it.
        const QPoint onHeader(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onHeader);
        EXPECT_EQ(form.ui.commentGrid->selectionModel()->selectedIndexes().size(), 1) << column;
    }
    // The key is consumed, yet the selection stays at one cell.
    EXPECT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(form.ui.commentGrid->selectionModel()->selectedIndexes().size(), 1);
}

// Every table command is one step back: a delete, a paste, a cut, the generator, a load.
TEST_F(CommentTabTest, CtrlZUndoesTheTableCommandsOneByOne)
{
    // These cells are set on the table directly, which leaves no undo step; the last undo below
    // finds nothing to take back.
    table().setCell(0, 1, QStringLiteral("0500"));
    table().setCell(1, 1, QStringLiteral("motor"));
    table().setCell(0, 2, QStringLiteral("0501"));
    table().setCell(1, 2, QStringLiteral("pump"));

    dialogs.chosenFiles.push_back(writeFile(QStringLiteral("list.csv"), "0600,belt\r\n"));
    form.ui.loadCommentsButton->click();
    // The load shrinks the table to one row but leaves the cells of row 2 in place beyond its end,
    // which the checks for 0501 and pump below rely on.
    ASSERT_EQ(table().rowCount(), 2);
    QTimer::singleShot(0, form.ui.numberDialog, [this] {
        form.ui.numberDialog->end1Edit->setText(QStringLiteral("0"));
        form.ui.numberDialog->firstRangeButton->click();
    });
    form.ui.generateNumbersButton->click();
    // The heading and the 16 relays from 0000. Only the number column is written, so belt stays in
    // row 1 and pump comes back into the table in row 2.
    ASSERT_EQ(table().rowCount(), 17);
    select(1, 1, 1, 2);
    ASSERT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_X, Qt::ControlModifier));
    QApplication::clipboard()->setText(QStringLiteral("x\r\n"));
    select(1, 3, 1, 3);
    ASSERT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_V, Qt::ControlModifier));
    // The fifth command. From here the undos run backwards: delete, paste, cut, generator, load.
    select(0, 1, 1, 4);
    ASSERT_TRUE(pressKey(form.ui.commentGrid, Qt::Key_Delete, Qt::NoModifier));
    ASSERT_EQ(table().cell(0, 1), "");

    const auto undo = [this] { return pressKey(form.ui.commentGrid, Qt::Key_Z, Qt::ControlModifier); };
    EXPECT_TRUE(undo());
    EXPECT_EQ(table().cell(0, 1), "0000");
    EXPECT_EQ(table().cell(1, 3), "x");
    EXPECT_TRUE(undo());
    EXPECT_EQ(table().cell(1, 3), "");
    EXPECT_TRUE(undo());
    // With the cut undone both comments are back, but the numbers are still the generator's.
    EXPECT_EQ(table().cell(1, 1), "belt");
    EXPECT_EQ(table().cell(1, 2), "pump");
    EXPECT_TRUE(undo());
    EXPECT_EQ(table().rowCount(), 2);
    EXPECT_EQ(table().cell(0, 1), "0600");
    EXPECT_EQ(table().cell(0, 2), "0501");
    EXPECT_TRUE(undo());
    // The load is undone last and gives back the row count of 5 along with the cells.
    EXPECT_EQ(table().rowCount(), 5);
    EXPECT_EQ(table().cell(0, 1), "0500");
    EXPECT_EQ(table().cell(1, 1), "motor");
    EXPECT_EQ(form.ui.commentGrid->model()->index(0, 1).data().toString(), "motor");
    EXPECT_EQ(form.commentTable().commentOf(QStringLiteral("500")), "motor");

    EXPECT_TRUE(undo()) << "with nothing left to undo the key still does nothing else";
    EXPECT_EQ(table().cell(1, 1), "motor");
    EXPECT_TRUE(dialogs.nothingShown());
}

// Takes the mapping proposed and applies every revision.
class TakeEverything : public ListImportDialogs {
public:
    std::optional<ListMapping> chooseMapping(
        const QString &, const ListWorkbook &, const ListMapping &proposed) override
    {
        return proposed;
    }
    bool confirmRevision(const QString &, std::span<const ListChange>, std::span<const RelayNumber>) override
    {
        // Counted so that a test can tell whether a difference was put to the user at all.
        ++revisions;
        return true;
    }
    int revisions = 0;
};

TEST_F(CommentTabTest, TheImportButtonInTheTopRowsFreeRoomAndADropImportAList)
{
    // The top row as it was, the button in the room between the save button and "Text Scale".
    EXPECT_EQ(form.ui.loadCommentsButton->geometry(), QRect(3, 11, 153, 25));
    EXPECT_EQ(form.ui.saveCommentsButton->geometry(), QRect(162, 11, 151, 25));
    // Six pixels after the save button, 162 + 151 + 6 = 319, and it ends at 469, well before the
    // label at 561.
    EXPECT_EQ(form.ui.importListButton->geometry(), QRect(319, 11, 150, 25));
    EXPECT_EQ(form.ui.textScaleLabel->pos(), QPoint(561, 16));
    EXPECT_EQ(form.ui.textScaleEdit->geometry(), QRect(625, 13, 42, 22));
    EXPECT_EQ(form.ui.importListButton->text(), "I/Oリスト読み込み…");

    TakeEverything questions;
    // The importer asks this very object, whose count is read at the end, so it has to live until
    // both imports are done.
    form.listImporter().askWith(questions);
    // The import goes on after the click returns. The spy is connected beforehand, and each wait
    // runs the event loop until the next finished signal or ten seconds have passed.
    QSignalSpy finished(&form.listImporter(), &ListImporter::finished);
    dialogs.chosenFiles.push_back(writeFile(
        QStringLiteral("io.csv"), "デバイス,信号名,端子\r\n0500,搬送モーター,X1-3\r\nX10F,原点,X1-4\r\n"));
    form.ui.importListButton->click();
    ASSERT_TRUE(finished.wait(10000));
    // X10F becomes 1015: the last digit is hexadecimal, F for 15, and the 10 before it stays.
    EXPECT_EQ(table().cell(0, 2), "1015");
    // The run takes its list of relays from the table here, before the two checks below read it.
    form.refreshIoList();
    EXPECT_EQ(form.run().listedRelays(), (std::vector<RelayNumber> { 500, 1015 }));
    EXPECT_EQ(form.history().checklist().state().device(500)->details.terminal, "X1-3");

    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(
        writeFile(QStringLiteral("io-rev2.csv"), "デバイス,信号名\r\n0600,非常停止\r\n")) });
    // The drag is played by two events sent to the tab, entering and dropping, at the same point
    // and with the same data, which has to outlive both.
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.ui.commentTab, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.ui.commentTab, &drop);
    ASSERT_TRUE(finished.wait(10000));
    // One question for two imports: the first, into an empty table, asked for no confirmation.
    EXPECT_EQ(questions.revisions, 1) << "the difference shown first";
    EXPECT_EQ(table().cell(0, 1), "0600");
    EXPECT_TRUE(dialogs.nothingShown());
}

} // namespace
} // namespace orvanel
