/*
 * Checks a store of paired browsers: how a value handed out by pair() is looked up, how pairings
 * are kept in a file and read back, and how they are named, replaced and revoked. Changes take
 * effect in memory at once, while the file is written on another thread, so a test calls
 * waitSaved() before it looks at the file or opens a second store on it. That second store stands
 * for a restart and shares only the file with the first. Times are passed in as plain
 * milliseconds, so no test depends on the clock. The last tests cover the file's path and the
 * device word taken from a user agent.
 */
#include "serve/PairingStore.h"
#include "support/TempFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace orvanel {
namespace {

class Pairings : public test::FileTest {
protected:
    QString file() const { return path(QStringLiteral("data/orvanel/phone-pairings-8080.json")); }

    // Gives only the permission bits. A file that cannot be examined gives 0, so a comparison with
    // 0600 also fails when the file was never written.
    static mode_t modeOf(const QString &fileName)
    {
        struct stat info { };
        return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }
};

TEST_F(Pairings, EachBrowserHasAValueOfItsOwnThatFindsIt)
{
    PairingStore store;
    const QByteArray phone = store.pair(QStringLiteral("Android"), 1000).value;
    const QByteArray tablet = store.pair(QStringLiteral("iPad"), 2000).value;
    EXPECT_EQ(phone.size(), 32);
    EXPECT_NE(phone, tablet);
    ASSERT_NE(store.find(phone), nullptr);
    EXPECT_EQ(store.find(phone)->device, "Android");
    EXPECT_EQ(store.find(tablet)->pairedAt, 2000);
    // Only the exact value finds a pairing: not an empty one, not 31 or 33 bytes, and not the
    // stored digest, so reading the file does not give a value that works.
    for (const QByteArray &wrong : { QByteArray(), phone.chopped(1), phone + '0', store.find(phone)->digest })
        EXPECT_EQ(store.find(wrong), nullptr) << wrong.toStdString();
}

TEST_F(Pairings, AKeptPairingOutlivesTheStoreInAFileForItsOwnerOnly)
{
    QByteArray value;
    {
        PairingStore store;
        ASSERT_FALSE(store.keepIn(file())) << "no file yet: no pairing, and no complaint";
        value = store.pair(QStringLiteral("iPhone"), 1000).value;
        // 5000 is in the same minute as 1000, so this alone asks for no write; the changes after
        // it carry the new time into the file.
        store.seen(store.find(value)->digest, 5000);
        EXPECT_TRUE(store.setName(store.find(value)->digest, QStringLiteral(" 山田 ")));
        // A name is refused when it is empty, only spaces, 41 characters long or broken over
        // lines. The name set before must survive these calls, which is checked after the restart.
        for (const QString &wrong :
            { QString(), QStringLiteral("   "), QString(41, u'x'), QStringLiteral("山\n田") })
            EXPECT_FALSE(store.setName(store.find(value)->digest, wrong)) << wrong.toStdString();
        EXPECT_FALSE(store.setName(QByteArray(64, '0'), QStringLiteral("田中"))) << "no such pairing";
        store.pair(QStringLiteral("Android"), 2000);
        store.waitSaved();
        EXPECT_TRUE(store.saveError().isEmpty());
    }
    EXPECT_EQ(modeOf(file()), 0600U);
    const QByteArray bytes = test::readBytes(file());
    EXPECT_FALSE(bytes.contains(value)) << "only a digest of the value is kept";
    EXPECT_TRUE(bytes.contains(QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex()));

    PairingStore restarted;
    ASSERT_FALSE(restarted.keepIn(file()));
    ASSERT_EQ(restarted.browsers().size(), 2U);
    const PairedBrowser *phone = restarted.find(value);
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->device, "iPhone");
    EXPECT_EQ(phone->pairedAt, 1000);
    EXPECT_EQ(phone->lastSeen, 5000);
    EXPECT_EQ(phone->name, "山田") << "the phone's name is kept with its pairing";

    // The pointer from find() is used here for the last time, since this call drops the pairing it
    // points to.
    EXPECT_TRUE(restarted.revoke(phone->digest));
    EXPECT_FALSE(restarted.revoke(QByteArray(64, '0')));
    restarted.waitSaved();
    PairingStore afterRevoking;
    ASSERT_FALSE(afterRevoking.keepIn(file()));
    EXPECT_EQ(afterRevoking.find(value), nullptr);
    EXPECT_EQ(afterRevoking.browsers().size(), 1U);
}

TEST_F(Pairings, AFileOthersCouldReadIsMadeTheOwnersAgain)
{
    PairingStore store;
    ASSERT_FALSE(store.keepIn(file()));
    store.pair(QStringLiteral("Android"), 1000);
    store.waitSaved();
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0644), 0);
    PairingStore reading;
    ASSERT_FALSE(reading.keepIn(file()));
    // No waitSaved() comes before this check: keepIn() itself must have narrowed the mode from
    // 0644 by the time it returns.
    EXPECT_EQ(modeOf(file()), 0600U);
}

TEST_F(Pairings, ANewPairingBeyondTheBoundReplacesTheOneSeenLongestAgo)
{
    PairingStore store(3);
    ASSERT_FALSE(store.keepIn(file()));
    const QByteArray first = store.pair(QStringLiteral("a"), 1000).value;
    const QByteArray second = store.pair(QStringLiteral("b"), 2000).value;
    const QByteArray third = store.pair(QStringLiteral("c"), 3000).value;
    // Taken now, because find(second) gives null once the pairing has been replaced.
    const QByteArray secondDigest = store.find(second)->digest;
    // Last seen is now 4000 for the first, 2000 for the second and 3000 for the third, so the
    // oldest pairing stays and the second has to go.
    store.seen(store.find(first)->digest, 4000);
    EXPECT_EQ(store.pair(QStringLiteral("d"), 5000).replaced, secondDigest)
        << "named, so its pages can close";
    EXPECT_EQ(store.browsers().size(), 3U);
    EXPECT_EQ(store.find(second), nullptr);
    EXPECT_NE(store.find(first), nullptr);
    EXPECT_NE(store.find(third), nullptr);

    store.waitSaved();
    // The file holds pairings last seen at 4000, 3000 and 5000; with room for two, the one at 3000
    // is dropped on reading.
    PairingStore fewer(2);
    ASSERT_FALSE(fewer.keepIn(file()));
    EXPECT_EQ(fewer.browsers().size(), 2U) << "a file with more is read within the bound";
    EXPECT_EQ(fewer.find(third), nullptr);
}

TEST_F(Pairings, AFileThatCannotBeReadLeavesNoPairingAndSaysWhy)
{
    // Cut short, no object, too large to be the store's.
    for (const QByteArray &bytes :
        { QByteArray("{\"pairings\": ["), QByteArray("[1, 2]"), QByteArray(300 * 1024, ' ') }) {
        test::writeBytes(path(QStringLiteral("bad.json")), bytes);
        PairingStore store;
        const std::optional<QString> problem = store.keepIn(path(QStringLiteral("bad.json")));
        ASSERT_TRUE(problem.has_value()) << bytes.left(20).toStdString();
        EXPECT_TRUE(problem->contains(path(QStringLiteral("bad.json"))));
        EXPECT_TRUE(store.browsers().empty());
    }

    // Entries that are not whole are left out, the rest is read.
    test::writeBytes(path(QStringLiteral("mixed.json")),
        "{\"pairings\": [{\"digest\": \"xyz\"}, 7, {\"digest\": \"" + QByteArray(64, 'a')
            + "\", \"device\": \"Android\", \"paired\": 1, \"seen\": 2}]}");
    PairingStore mixed;
    // Unlike a file that is broken as a whole, bad entries are no problem to report: "xyz" and 7
    // are passed over and the third entry is kept.
    EXPECT_FALSE(mixed.keepIn(path(QStringLiteral("mixed.json"))));
    ASSERT_EQ(mixed.browsers().size(), 1U);
    EXPECT_EQ(mixed.browsers().front().device, "Android");
}

TEST_F(Pairings, AFailedSaveIsToldAndThePairingStillHoldsForTheRun)
{
    // With a plain file at "data", the folder for the pairings cannot be made, so the write fails
    // whatever rights the test runs with.
    test::writeBytes(path(QStringLiteral("data")), "a file where the folder should be");
    PairingStore store;
    ASSERT_FALSE(store.keepIn(file()));
    // The spy counts only signals sent after it is made, so it has to exist before pair(). A
    // failed save sends the signal too.
    const QSignalSpy saved(&store, &PairingStore::saved);
    const QByteArray value = store.pair(QStringLiteral("Android"), 1000).value;
    store.waitSaved();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(store.saveError().contains(file())) << store.saveError().toStdString();
    EXPECT_NE(store.find(value), nullptr);
}

// The file is written on a thread of its own: while the disk holds a write, changes return
// at once and wait together for the next write; a name given again writes nothing.
TEST_F(Pairings, ChangesAreWrittenOffTheCallersThreadTogetherAndOnlyWhenNew)
{
    // The promises, flags and counter are declared before the store because its writer uses them
    // by reference; they are destroyed only after it.
    std::promise<void> diskFree;
    std::promise<void> diskBusy;
    const std::shared_future<void> freed = diskFree.get_future().share();
    std::atomic<int> writes = 0;
    std::atomic<bool> onCallersThread = false;
    const std::thread::id caller = std::this_thread::get_id();
    PairingStore store;
    ASSERT_FALSE(store.keepIn(file(), [&](const QString &name, const QByteArray &bytes) {
        // Once true it stays true, so a single write on the caller's thread is enough to fail the
        // test.
        onCallersThread = onCallersThread || std::this_thread::get_id() == caller;
        // Only the first write is held. A second set_value() on the same promise would throw.
        if (++writes == 1) {
            diskBusy.set_value();
            // The limit lets the writer finish even when the test stops early and never frees the
            // disk.
            freed.wait_for(std::chrono::seconds(10)); // a disk that takes its time
        }
        return saveOwnerOnly(name, bytes);
    }));
    const QByteArray digest = store.find(store.pair(QStringLiteral("Android"), 1000).value)->digest;
    // The first write must have begun before the names change; otherwise they could join it and
    // the count would be 1, not 2.
    ASSERT_EQ(diskBusy.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(store.setName(digest, QStringLiteral("名前%1").arg(i)));
    EXPECT_FALSE(store.seen(digest, 2000)) << "the same minute: nothing new to show or write";
    diskFree.set_value();
    store.waitSaved();
    EXPECT_EQ(writes, 2) << "the pairing, then every name at once";
    EXPECT_FALSE(onCallersThread);
    EXPECT_TRUE(test::readBytes(file()).contains("名前99"));

    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(store.setName(digest, QStringLiteral("名前99")));
    store.waitSaved();
    EXPECT_EQ(writes, 2) << "a name given again is not written";
    // 61'000 lies in the next minute after 1000 and 2000, so this time the change is reported and
    // written.
    EXPECT_TRUE(store.seen(digest, 61'000));
    store.waitSaved();
    EXPECT_EQ(writes, 3) << "seen in a new minute";
}

TEST(PairingFile, LiesInTheDataFolderAndIsNamedWithThePort)
{
    EXPECT_EQ(pairingFileFor(QStringLiteral("/data/orvanel"), 8080),
        QStringLiteral("/data/orvanel/phone-pairings-8080.json"));
}

TEST(PairingFile, TheDeviceIsOneWordOfTheUserAgent)
{
    // The samples overlap on purpose: the Android one also contains "Linux", so the more telling
    // word has to win. An empty user agent gets the general word for a browser.
    const struct {
        const char *userAgent;
        const char *device;
    } cases[] = {
        { "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15", "iPhone" },
        { "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120 Mobile", "Android" },
        { "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows" },
        { "Mozilla/5.0 (X11; Linux x86_64)", "Linux" },
        { "", "ブラウザー" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(deviceOf(c.userAgent), QString::fromUtf8(c.device)) << c.userAgent;
}

} // namespace
} // namespace orvanel
