// SFTP through the real windows, against OpenSSH's sshd started for the
// suite and a scripted server for a server that dies mid-transfer: logon by
// key and by password, the host-key question, the tree, both transfers and
// the remote operations, exactly as over FTP.

#include "main_window/form1.h"
#include "main_window/ftp_client.h"
#include "main_window/remote_names.h"
#include "main_window/tls_trust_store.h"
#include "support/folder_trees.h"
#include "support/recording_dialogs.h"
#include "support/scripted_sftp_server.h"
#include "support/test_ssh_server.h"
#include "support/window_helpers.h"
#include "transfer/folder_batch.h"
#include "transfer/transfer_test_helpers.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>

#include <filesystem>
#include <map>
#include <fstream>

namespace {

const QString completed = QStringLiteral("Data transfer completed.");
const QByteArray latin1Name("caf\xe9.bin");

std::string readAllOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void logOnSftp(Form1& window, int port, const QString& user, const QString& password, const std::string& sshFolder)
{
    InternetSetDefaultTimeout(std::chrono::milliseconds(3000));
    InternetSetSshFolder(sshFolder);
    window.txtHostName->setText(QStringLiteral("sftp://127.0.0.1"));
    window.txtPort->setText(QString::number(port));
    window.txtUserName->setText(user);
    window.txtPassword->setText(password);
    window.PushButton3_Click();
}

QString padlockTip(const Form1& window)
{
    const auto* padlock = window.Frame2->findChild<QLabel*>(QStringLiteral("imgPadlock"));
    return padlock && !padlock->isHidden() ? padlock->toolTip() : QString();
}

} // namespace

class SftpWindowsTest : public QObject {
    Q_OBJECT

private:
    TestSshServer* server = nullptr;
    std::string otherKeyLine;         // a key the server does not have, for the same server
    std::string otherKeyFingerprint;

    QString rootKey() const { return QString::fromStdString(server->root()) + QLatin1Char('/'); }
    void logOnByKey(Form1& window)
    {
        logOnSftp(window, server->port(), QString::fromStdString(server->user()), QStringLiteral("wrong"),
                  server->clientFolder());
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void logsOnByKeyOrPassword_data();
    void logsOnByKeyOrPassword();
    void hostKeysAreCheckedAsOpenSshDoes_data();
    void hostKeysAreCheckedAsOpenSshDoes();
    void treeFollowsFolderLinks();
    void transfersAreByteExactBothWays();
    void remoteOperationsAndTheirRefusals();
    void serverDyingMidDownloadKeepsTheOldLocalFile();
    void aConfigAliasWithAProtectedKeyAsksItsPassphraseOnceARun();
    void aSecondFactorIsAskedInTheServersWords();
    void aPastedAddressFillsTheFieldsAndOpensItsFolder();
    void renameOntoFileMadeAfterTheListingIsRefused();
    void folderTreeGoesUpAndComesBackByteExact();
    void uploadsAnnouncedButNeverSentLeaveTheServerAsItWas();
};

void SftpWindowsTest::initTestCase()
{
    qunsetenv("SSH_AUTH_SOCK");  // the developer's own agent stays out of it
    server = new TestSshServer();
    const std::string keyFile = server->scratch() + "/other";
    runCommand("ssh-keygen -q -t ed25519 -N '' -f " + keyFile);
    otherKeyLine = "[127.0.0.1]:" + std::to_string(server->port()) + " "
                   + runCommand("cut -d' ' -f1,2 " + keyFile + ".pub");
    otherKeyFingerprint = runCommand("ssh-keygen -l -E sha256 -f " + keyFile + ".pub | cut -d' ' -f2");
    otherKeyFingerprint.pop_back();
}

void SftpWindowsTest::cleanupTestCase() { delete server; }

void SftpWindowsTest::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brannock")).clear();
    QFile::remove(sshHostKeyStoreFile());
    // Known to the user's OpenSSH unless a test says otherwise.
    for (const std::string& folder : {server->clientFolder(), server->emptyClientFolder()})
        writeText(folder + "/known_hosts", server->hostKeyLine() + "\n");
}

void SftpWindowsTest::logsOnByKeyOrPassword_data()
{
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("connected");
    QTest::newRow("key from the default key file") << true << false << true;
    QTest::newRow("password") << false << true << true;
    QTest::newRow("neither") << false << false << false;
}

void SftpWindowsTest::logsOnByKeyOrPassword()
{
    QFETCH(bool, withKey);
    QFETCH(bool, rightPassword);
    QFETCH(bool, connected);
    if (rightPassword && !server->passwordLogon())
        QSKIP("the server takes passwords only when the tests run as root");
    server->writeFile("hello.txt", "hello");
    RecordingDialogs dialogs;
    Form1 window;

    logOnSftp(window, server->port(), QString::fromStdString(server->user()),
              rightPassword ? QString::fromStdString(server->password()) : QStringLiteral("wrong"),
              withKey ? server->clientFolder() : server->emptyClientFolder());

    QCOMPARE(window.session.isConnected(), connected);
    if (!connected) {
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Could not connect.")});
        QCOMPARE(window.lblStatus->text(), QStringLiteral("Could not connect."));
        return;
    }
    QCOMPARE(dialogs.texts(), QStringList());
    QVERIFY(listedFiles(window).contains(QStringLiteral("hello.txt")));
    QCOMPARE(window.session.currentPath, rootKey());
    QVERIFY2(padlockTip(window).contains(QLatin1String("(SSH-2, ")), qPrintable(padlockTip(window)));
    window.PushButton8_Click();
    QVERIFY(padlockTip(window).isEmpty());
}

void SftpWindowsTest::hostKeysAreCheckedAsOpenSshDoes_data()
{
    QTest::addColumn<QString>("knownHosts");  // the user's file: none, plain, hashed or other
    QTest::addColumn<bool>("otherKeyInStore");
    QTest::addColumn<QList<bool>>("answers");   // none: the box's default, No
    QTest::addColumn<QString>("boxSays");       // "": no box
    QTest::addColumn<bool>("connected");

    QTest::newRow("known") << "plain" << false << QList<bool>{} << "" << true;
    QTest::newRow("known, hashed entry") << "hashed" << false << QList<bool>{} << "" << true;
    QTest::newRow("new, Yes: asked once, then remembered")
        << "none" << false << QList<bool>{true} << "is not known yet" << true;
    QTest::newRow("new, default No") << "none" << false << QList<bool>{} << "is not known yet" << false;
    QTest::newRow("changed since our store took it, default No")
        << "none" << true << QList<bool>{} << "has changed" << false;
    QTest::newRow("changed since known_hosts took it, Yes")
        << "other" << false << QList<bool>{true} << "has changed" << true;
}

void SftpWindowsTest::hostKeysAreCheckedAsOpenSshDoes()
{
    QFETCH(QString, knownHosts);
    QFETCH(bool, otherKeyInStore);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, boxSays);
    QFETCH(bool, connected);
    const std::string knownHostsFile = server->clientFolder() + "/known_hosts";
    writeText(knownHostsFile, knownHosts == "other" ? otherKeyLine : knownHosts == "none" ? "" : server->hostKeyLine() + "\n");
    if (knownHosts == "hashed")
        runCommand("ssh-keygen -q -H -f " + knownHostsFile + " 2>/dev/null && rm -f " + knownHostsFile + ".old");
    const std::string userFileBefore = readAllOf(knownHostsFile);
    const std::string store = QFile::encodeName(sshHostKeyStoreFile()).toStdString();
    if (otherKeyInStore) {
        std::filesystem::create_directories(std::filesystem::path(store).parent_path());
        writeText(store, otherKeyLine);
    }
    RecordingDialogs dialogs;
    dialogs.confirmAnswers.assign(answers.cbegin(), answers.cend());
    Form1 window;

    logOnByKey(window);

    QCOMPARE(window.session.isConnected(), connected);
    const QStringList asked = dialogs.texts(RecordedBox::Confirm);
    QCOMPARE(asked.size(), boxSays.isEmpty() ? 0 : 1);
    if (!boxSays.isEmpty()) {
        const QString box = asked.first();
        for (const QString& part : {boxSays, QStringLiteral("127.0.0.1:%1").arg(server->port()),
                                    QStringLiteral("ssh-ed25519"), QString::fromStdString(server->hostKeyFingerprint())})
            QVERIFY2(box.contains(part), qPrintable(box));
        if (boxSays == "has changed")
            QVERIFY2(box.contains(QString::fromStdString(otherKeyFingerprint)), qPrintable(box));
    }
    QCOMPARE(readAllOf(knownHostsFile), userFileBefore);
    const bool stored = readAllOf(store).find(server->hostKeyLine().substr(server->hostKeyLine().find(' ')))
                        != std::string::npos;
    QCOMPARE(stored, !boxSays.isEmpty() && connected);
    if (!connected) {
        QCOMPARE(dialogs.texts(RecordedBox::Message), QStringList{QStringLiteral("Could not connect.")});
        return;
    }

    // The next logon asks nothing.
    window.PushButton8_Click();
    dialogs.clear();
    logOnByKey(window);
    QVERIFY(window.session.isConnected());
    QCOMPARE(dialogs.texts(), QStringList());
}

void SftpWindowsTest::treeFollowsFolderLinks()
{
    server->makeFolder("docs");
    server->writeFile("docs/inside.txt", "12345");
    server->makeLink("docs", "shortcut");
    server->writeFile("hello.txt", "hello");
    server->makeLink("hello.txt", "latest");
    RecordingDialogs dialogs;
    Form1 window;
    logOnByKey(window);

    const QStringList children = childKeys(window.nodeByKey(rootKey()));
    QVERIFY2(children.contains(rootKey() + "docs/"), qPrintable(children.join(',')));
    QVERIFY2(children.contains(rootKey() + "shortcut/"), qPrintable(children.join(',')));
    QVERIFY(row(window, QStringLiteral("latest")));
    QCOMPARE(row(window, QStringLiteral("latest"))->text(2), row(window, QStringLiteral("hello.txt"))->text(2));
    QVERIFY(!row(window, QStringLiteral("shortcut")));

    openFolder(window, rootKey() + "shortcut/");
    QCOMPARE(listedFiles(window), QStringList{QStringLiteral("inside.txt")});
    QCOMPARE(window.session.currentPath, rootKey() + "shortcut/");
}

void SftpWindowsTest::transfersAreByteExactBothWays()
{
    const std::vector<std::pair<QByteArray, std::size_t>> files = {
        {"empty.bin", 0}, {"one.bin", 1}, {"odd.bin", 1025}, {"big.bin", 20u << 20}, {" lead.bin", 10},
        {latin1Name, 7}};
    server->makeFolder("down");
    server->makeFolder("up");
    for (const auto& [name, size] : files)
        server->writePatternFile("down/" + name.toStdString(), size);
    RecordingDialogs dialogs;
    Form1 window;
    logOnByKey(window);
    openFolder(window, rootKey() + "down/");
    QCOMPARE(window.ListView1->topLevelItemCount(), int(files.size()));
    QTemporaryDir local;
    window.dirLocalDir->setPath(local.path());
    window.ListView1->selectAll();

    // A name that is not UTF-8 is kept on the local disk as the list shows it.
    std::map<QByteArray, QString> shownAs;
    for (int index = 0; index < window.ListView1->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* item = window.ListView1->topLevelItem(index);
        shownAs[item->data(0, Form1::RemoteNameRole).toByteArray()] = item->text(0);
    }

    runDialog(window, [&] { window.PushButton4_Click(); }, pressStart);

    QCOMPARE(dialogs.texts(), QStringList{completed});
    for (const auto& [name, size] : files) {
        const std::string path = QFile::encodeName(local.filePath(shownAs[name])).toStdString();
        QVERIFY2(readAllOf(path) == patternBytes(size), name.constData());
    }

    openFolder(window, rootKey() + "up/");
    dialogs.clear();
    QStringList localNames;
    for (const auto& [name, size] : files)
        localNames << shownAs[name];
    selectLocal(window, local.path(), localNames);

    runDialog(window, [&] { window.PushButton1_Click(); }, pressStart);

    QCOMPARE(dialogs.texts(), QStringList{completed});
    for (const auto& [name, size] : files)
        QVERIFY2(server->readFile("up/" + toRemote(shownAs[name])) == patternBytes(size), name.constData());
}

void SftpWindowsTest::remoteOperationsAndTheirRefusals()
{
    server->makeFolder("ops/full");
    server->writeFile("ops/full/keep.txt", "k");
    server->writeFile("ops/gone.txt", "g");
    server->makeFolder("ops/locked");
    server->writeFile("ops/locked/stays.txt", "s");
    std::filesystem::permissions(server->root() + "/ops/locked", std::filesystem::perms(0555));
    RecordingDialogs dialogs;
    Form1 window;
    logOnByKey(window);
    const QString ops = rootKey() + "ops/";
    openFolder(window, ops);

    const auto deleteFile = [&](const QString& name) {
        window.ListView1->clearSelection();
        row(window, name)->setSelected(true);
        window.ListView1->setCurrentItem(row(window, name), 0, QItemSelectionModel::NoUpdate);
        window.PushButton5_Click();
    };
    deleteFile(QStringLiteral("gone.txt"));
    QVERIFY2(!server->exists("ops/gone.txt"), qPrintable(dialogs.texts().join('|') + window.lblStatus->text()));

    dialogs.inputAnswers = {QStringLiteral("made"), QStringLiteral("made")};
    window.PushButton6_Click();
    QVERIFY(server->exists("ops/made"));
    openFolder(window, ops);
    window.PushButton6_Click();  // it is there already

    openFolder(window, ops + "locked/");
    deleteFile(QStringLiteral("stays.txt"));
    QVERIFY(server->exists("ops/locked/stays.txt"));

    openFolder(window, ops + "full/");
    window.PushButton7_Click();
    QVERIFY(server->exists("ops/full/keep.txt"));
    openFolder(window, ops + "made/");
    window.PushButton7_Click();
    QVERIFY(!server->exists("ops/made"));

    QCOMPARE(dialogs.texts(RecordedBox::Message),
             (QStringList{QStringLiteral("An error osccured while creating folder"),
                          QStringLiteral("An error occured while deleting file"),
                          QStringLiteral("An error occured! Make sure that folder contains no files")}));
    std::filesystem::permissions(server->root() + "/ops/locked", std::filesystem::perms(0755));
}

void SftpWindowsTest::serverDyingMidDownloadKeepsTheOldLocalFile()
{
    ScriptedSftpServer dying({"--die-after", "300000"});
    writeText(dying.root() + "/big.bin", patternBytes(3u << 20));
    RecordingDialogs dialogs;
    dialogs.confirmAnswers = {true};  // its host key is new
    Form1 window;
    logOnSftp(window, dying.port(), QStringLiteral("test"), QStringLiteral("secret"), server->emptyClientFolder());
    QVERIFY(window.session.isConnected());
    QTemporaryDir local;
    writeLocal(local.filePath("big.bin"), "the old file");
    window.dirLocalDir->setPath(local.path());
    selectRemote(window, {QStringLiteral("big.bin")});
    dialogs.clear();

    runDialog(window, [&] { window.PushButton4_Click(); }, pressStart);

    QVERIFY(!dialogs.texts().contains(completed));
    QCOMPARE(readLocal(local.filePath("big.bin")), QByteArray("the old file"));
    // Beside it at most the hidden part of the broken download, kept for a later try.
    QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.bin")});
}

void SftpWindowsTest::aConfigAliasWithAProtectedKeyAsksItsPassphraseOnceARun()
{
    const std::string folder = server->scratch() + "/aliased";
    std::filesystem::create_directories(folder);
    runCommand("rm -f " + folder + "/locked*; ssh-keygen -q -t ed25519 -N secret -C locked -f " + folder + "/locked");
    std::string publicLine;
    std::getline(std::ifstream(folder + "/locked.pub"), publicLine);
    server->authorize(publicLine);
    writeText(folder + "/known_hosts", server->hostKeyLine() + "\n");
    writeText(folder + "/config", "Host web\n  HostName 127.0.0.1\n  Port " + std::to_string(server->port()) + "\n  User "
                                      + server->user() + "\n  IdentityFile " + folder + "/locked\n");
    RecordingDialogs dialogs;
    dialogs.inputAnswers = {QStringLiteral("secret")};
    Form1 window;
    InternetSetDefaultTimeout(std::chrono::milliseconds(3000));
    InternetSetSshFolder(folder);
    window.txtHostName->setText(QStringLiteral("sftp://web"));
    window.txtPort->clear();
    window.txtUserName->clear();
    window.txtPassword->clear();

    for (int logon = 1; logon <= 2; ++logon) {
        dialogs.clear();
        dialogs.answerHidden.clear();
        window.PushButton3_Click();
        QVERIFY2(window.session.isConnected(), qPrintable(window.lblStatus->toolTip()));
        QVERIFY2(window.lblStatus->toolTip().contains(QLatin1String("Settings from Host web")),
                 qPrintable(window.lblStatus->toolTip()));
        // Asked the first time only: the passphrase stays in memory for the run.
        const QStringList asked = dialogs.texts(RecordedBox::Input);
        QCOMPARE(asked.size(), logon == 1 ? 1 : 0);
        if (logon == 1) {
            QVERIFY2(asked.front().contains(QString::fromStdString(folder + "/locked")), qPrintable(asked.front()));
            QCOMPARE(dialogs.answerHidden, QList<bool>{true});
        }
        window.PushButton8_Click();
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brannock"));
    for (const QString& key : settings.allKeys())
        QVERIFY2(!settings.value(key).toString().contains(QLatin1String("secret")), qPrintable(key));
}

void SftpWindowsTest::aSecondFactorIsAskedInTheServersWords()
{
    ScriptedSftpServer twoFactor({"--kbdint-second-factor"});
    RecordingDialogs dialogs;
    dialogs.confirmAnswers = {true};  // its host key is new
    dialogs.inputAnswers = {QStringLiteral("123456"), QStringLiteral("corvell")};
    Form1 window;
    logOnSftp(window, twoFactor.port(), QStringLiteral("test"), QStringLiteral("secret"), server->emptyClientFolder());
    QVERIFY2(window.session.isConnected(), qPrintable(window.lblStatus->toolTip()));
    QList<RecordedBox> boxes;
    for (const RecordedBox& box : dialogs.boxes)
        if (box.kind == RecordedBox::Input)
            boxes << box;
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].caption, QStringLiteral("Second factor (127.0.0.1)"));
    QCOMPARE(boxes[0].text, QStringLiteral("Enter the code sent to your phone.\n\nVerification code: "));
    QCOMPARE(boxes[1].text, QStringLiteral("Enter the code sent to your phone.\n\nSite: "));
    QCOMPARE(dialogs.answerHidden, (QList<bool>{true, false}));
    window.PushButton8_Click();

    // Cancel ends the logon with a word of why.
    dialogs.inputAnswers.clear();
    dialogs.confirmAnswers = {true};
    window.PushButton3_Click();
    QVERIFY(!window.session.isConnected());
    QVERIFY2(window.lblStatus->toolTip().contains(QLatin1String("cancelled")), qPrintable(window.lblStatus->toolTip()));
}

void SftpWindowsTest::aPastedAddressFillsTheFieldsAndOpensItsFolder()
{
    server->makeFolder("pasted/deeper");
    server->writeFile("pasted/deeper/here.txt", "here");
    RecordingDialogs dialogs;
    Form1 window;
    InternetSetDefaultTimeout(std::chrono::milliseconds(3000));
    InternetSetSshFolder(server->clientFolder());
    window.txtUserName->clear();
    window.txtPort->setText(QStringLiteral("21"));
    window.txtPassword->setText(QStringLiteral("wrong"));
    window.txtHostName->setText(QStringLiteral("sftp://%1:notkept@127.0.0.1:%2%3/pasted/deeper")
                                    .arg(QString::fromStdString(server->user()))
                                    .arg(server->port())
                                    .arg(rootKey().chopped(1)));
    window.PushButton3_Click();

    QVERIFY2(window.session.isConnected(), qPrintable(window.lblStatus->toolTip()));
    QCOMPARE(window.txtHostName->text(), QStringLiteral("sftp://127.0.0.1"));
    QCOMPARE(window.txtUserName->text(), QString::fromStdString(server->user()));
    QCOMPARE(window.txtPort->text(), QString::number(server->port()));
    QCOMPARE(window.session.currentPath, rootKey() + QStringLiteral("pasted/deeper/"));
    QVERIFY(listedFiles(window).contains(QStringLiteral("here.txt")));
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brannock"));
    for (const QString& key : settings.allKeys())
        QVERIFY2(!settings.value(key).toString().contains(QLatin1String("notkept")), qPrintable(key));
    window.PushButton8_Click();
}

void SftpWindowsTest::renameOntoFileMadeAfterTheListingIsRefused()
{
    server->makeFolder("race");
    server->writeFile("race/a.txt", "from a");
    RecordingDialogs dialogs;
    Form1 window;
    logOnByKey(window);
    openFolder(window, rootKey() + "race/");
    server->writeFile("race/b.txt", "from b");
    window.ListView1->setCurrentItem(row(window, QStringLiteral("a.txt")));

    int cancel = 0;
    window.ListView1_AfterLabelEdit(cancel, QStringLiteral("b.txt"));

    QCOMPARE(cancel, 1);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("More files with the same name in one folder")});
    QCOMPARE(server->readFile("race/b.txt"), std::string("from b"));
    QCOMPARE(server->readFile("race/a.txt"), std::string("from a"));
}

void SftpWindowsTest::folderTreeGoesUpAndComesBackByteExact()
{
    RecordingDialogs dialogs;
    Form1 window;
    window.filLocalFile->setShowHidden(true);
    logOnByKey(window);
    QTemporaryDir local;
    const QMap<QString, QByteArray> tree = sampleTree();
    writeTree(local.filePath("site"), tree);

    runDialog(window, [&] { uploadLocalPaths(window, {local.filePath("site")}); }, pressStart);

    QCOMPARE(dialogs.texts(), QStringList{completed});
    QVERIFY(readTree(QString::fromStdString(server->root()) + "/site") == tree);

    dialogs.clear();
    QTemporaryDir back;
    window.dirLocalDir->setPath(back.path());
    openFolder(window, rootKey());
    QTreeWidgetItem* node = window.nodeByKey(rootKey() + "site/");
    QVERIFY(node);
    runWalkedDialog(window, [&] { downloadRemoteItems(window, {remoteFolderItem(node)}); });

    QCOMPARE(dialogs.texts(), QStringList{completed});
    QVERIFY(readTree(back.filePath("site")) == tree);
}

// Each upload opens the next file of the batch, unemptied, with its own
// close: an older, longer file ends as the new one; one whose local copy is
// gone by its turn stays as it was, and none is left where there was none.
void SftpWindowsTest::uploadsAnnouncedButNeverSentLeaveTheServerAsItWas()
{
    server->makeFolder("announced");
    const std::string old(5000, 'o');
    server->writeFile("announced/b.bin", old);
    server->writeFile("announced/c.bin", old);
    QTemporaryDir local;
    const QStringList names = {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin"};
    for (const QString& name : names)
        writeText(local.filePath(name).toStdString(), std::string(3000, name.at(0).toLatin1()));
    RecordingDialogs dialogs;
    Form1 window;
    logOnByKey(window);
    openFolder(window, rootKey() + "announced/");
    selectLocal(window, local.path(), names);

    runDialog(window, [&] { window.PushButton1_Click(); }, [&](Form2& dialog) {
        QFile::remove(local.filePath("c.bin"));
        QFile::remove(local.filePath("e.bin"));
        pressStart(dialog);
    });

    for (const char* sent : {"a.bin", "b.bin", "d.bin"})
        QVERIFY2(server->readFile(std::string("announced/") + sent) == std::string(3000, sent[0]), sent);
    QVERIFY(server->readFile("announced/c.bin") == old);
    QVERIFY(!server->exists("announced/e.bin"));
}

QTEST_MAIN(SftpWindowsTest)
#include "test_sftp_windows.moc"
