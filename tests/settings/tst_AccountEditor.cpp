#include "Account.h"
#include "AccountEditorController.h"
#include "Folder.h"
#include "Keychain.h"
#include "MailStore.h"
#include "MemoryKeychainBackend.h"
#include "Palette.h"
#include "QmlWarnings.h"
#include "SenderPhotos.h"
#include "SettingsViewFixture.h"
#include "TestPaths.h"
#include "ViewGrab.h"

#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The account editor: the working copy and its fields, the folder roles, the picture, Save with its
// keychain write (a failing one, one outlived by the account) on an in-memory keychain, and the
// editor window driven offscreen from the Accounts pane.
class tst_AccountEditor : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<MemoryKeychainBackend> m_keychain;
    std::unique_ptr<SettingsController> m_frame;
    std::unique_ptr<AccountEditorController> m_editor;
    int m_roots = 0;

    static Account own(AuthKind auth, ProviderKind provider)
    {
        Account account;
        account.id = u"acc-own"_qs;
        account.name = u"Home"_qs;
        account.email = u"ann@example.test"_qs;
        account.auth = auth;
        account.provider = provider;
        account.imap = ServerConfig{u"imap.example.test"_qs, 993};
        account.smtp = ServerConfig{u"smtp.example.test"_qs, 465};
        account.username = account.email;
        return account;
    }
    // The account beside the samples, and an editor open on it.
    void edit(const Account &account)
    {
        m_store->setAccounts(QList<Account>{account} + m_store->accounts());
        reopen();
    }
    void reopen()
    {
        m_editor = std::make_unique<AccountEditorController>();
        m_editor->setAccountID(u"acc-own"_qs);
        m_editor->setFrame(m_frame.get());
    }
    const Account &stored() const { return *m_store->account(u"acc-own"); }
    QString keychainPassword() const
    {
        return QString::fromUtf8(m_keychain->items.value({Keychain::appService(), u"password:acc-own"_qs}).data);
    }
    bool keychainHasPassword() const
    {
        return m_keychain->items.contains({Keychain::appService(), u"password:acc-own"_qs});
    }
    // Save, and the wait for the editor to go.
    bool saved()
    {
        QSignalSpy finished(m_editor.get(), &AccountEditorController::finished);
        m_editor->save();
        return finished.size() == 1 || finished.wait(5000);
    }
    QVariantMap role(const QString &name) const
    {
        for (const QVariant &each : m_editor->roles()) {
            if (each.toMap().value(u"role"_qs) == name)
                return each.toMap();
        }
        return {};
    }
    // The editor window while it is shown.
    static QQuickWindow *editorWindow()
    {
        for (QWindow *each : QGuiApplication::topLevelWindows()) {
            if (each->objectName() == u"accountEditor" && each->isVisible())
                return qobject_cast<QQuickWindow *>(each);
        }
        return nullptr;
    }
    // The named control holding the editor's focus, and whether it shows the focus ring.
    static QString focusedIn(QQuickWindow *window, bool *ring)
    {
        *ring = false;
        for (QQuickItem *at = window->activeFocusItem(); at; at = at->parentItem()) {
            for (QQuickItem *child : at->childItems()) {
                if (child->objectName() == u"focusRing" && child->isVisible())
                    *ring = true;
            }
            if (!at->objectName().isEmpty())
                return at->objectName();
        }
        return {};
    }
    QString picturePath(const QString &name, QColor colour) const
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_root.path() + u'/' + name;
        image.save(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::watch();
        m_keychain = std::make_shared<MemoryKeychainBackend>();
        Keychain::setBackend(m_keychain);
    }
    void init()
    {
        // One keychain for the whole run, emptied before each function.
        Keychain::resetForTesting();
        m_keychain->items.clear();
        m_keychain->writes = 0;
        m_keychain->failWrites = KeychainStatus::success;
        SenderPhotos::shared().setLoginPictureFile(m_root.path() + u"/no-face"_qs);
        // A data root of its own: Save writes the accounts, which the next store would read back.
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs + QString::number(++m_roots));
        m_frame = std::make_unique<SettingsController>(*m_store);
    }
    void cleanup()
    {
        m_keychain->hangs = false;
        m_keychain->releaseHung();
        m_editor.reset();
        m_frame.reset();
        m_store.reset();
        QVERIFY_NO_QML_WARNINGS();
    }

    // A named and a bare address come back as typed after Save and reopening; a piece that is no
    // address goes.
    void aliasRoundTrip()
    {
        Account account = own(AuthKind::password, ProviderKind::imap);
        account.aliases = {MailAddress{u"Ann Work"_qs, u"ann@work.test"_qs}};
        edit(account);
        QCOMPARE(m_editor->aliases(), u"Ann Work <ann@work.test>"_qs);
        m_editor->setAliases(u"Ann Work <ann@work.test>, not an address, ann@alt.test"_qs);
        QVERIFY(saved());
        const QList<MailAddress> expected{{u"Ann Work"_qs, u"ann@work.test"_qs}, {QString(), u"ann@alt.test"_qs}};
        QCOMPARE(stored().aliases, expected);
        reopen();
        QCOMPARE(m_editor->aliases(), u"Ann Work <ann@work.test>, ann@alt.test"_qs);
    }

    // Each role shows its override, else the folder the store uses, else "None"; a stored path the
    // account does not have is offered under its raw path. Choosing "None" stores an empty override,
    // which the store passes over, and the editor shows "None" again.
    void roleChoices()
    {
        Account account = own(AuthKind::password, ProviderKind::imap);
        account.roleOverrides.insert(u"trash"_qs, u"Old/Bin"_qs);
        const QList<Folder> folders{
            {account.id, u"INBOX"_qs, u"Inbox"_qs, u"/"_qs, FolderRole::inbox},
            {account.id, u"Sent Items"_qs, u"Sent Items"_qs, u"/"_qs, FolderRole::sent},
            {account.id, u"Arch&AOQ-"_qs, u"Archä"_qs, u"/"_qs, FolderRole::archive},
        };
        m_store->accountDirectory().setFolderList(account.id, folders);
        edit(account);
        const QVariantList paths{QString(), u"INBOX"_qs, u"Sent Items"_qs, u"Arch&AOQ-"_qs};
        QCOMPARE(role(u"sent"_qs).value(u"choices"_qs).toList(), paths);
        QCOMPARE(role(u"sent"_qs).value(u"selection"_qs).toString(), u"Sent Items"_qs);
        QCOMPARE(role(u"drafts"_qs).value(u"selection"_qs).toString(), QString());
        QCOMPARE(role(u"archive"_qs).value(u"selection"_qs).toString(), u"Arch&AOQ-"_qs);
        QCOMPARE(role(u"trash"_qs).value(u"selection"_qs).toString(), u"Old/Bin"_qs);
        QCOMPARE(role(u"trash"_qs).value(u"choices"_qs).toList(), paths + QVariantList{u"Old/Bin"_qs});
        QCOMPARE(m_editor->folderTitle(QString()), u"None"_qs);
        QCOMPARE(m_editor->folderTitle(u"Arch&AOQ-"_qs), u"Archä"_qs);
        QCOMPARE(m_editor->folderTitle(u"Old/Bin"_qs), u"Old/Bin"_qs);

        m_editor->setRole(u"archive"_qs, QString());
        QVERIFY(saved());
        QCOMPARE(stored().roleOverrides.value(u"archive"_qs, u"missing"_qs), QString());
        QCOMPARE(m_store->folder(account.id, FolderRole::archive)->rawPath, u"Arch&AOQ-"_qs);
        reopen();
        QCOMPARE(role(u"archive"_qs).value(u"selection"_qs).toString(), QString());
    }

    // A signature chosen and then "Default" leaves none; unknown ids read "Default".
    void signature()
    {
        m_store->userCollections().setSignatures(
            {Signature{u"sig-1"_qs, u"Work"_qs, u"--"_qs}, Signature{u"sig-1"_qs, u"Twin"_qs, u"--"_qs}});
        edit(own(AuthKind::password, ProviderKind::imap));
        QCOMPARE(m_editor->signatureChoices(), (QVariantList{QString(), u"sig-1"_qs, u"sig-1"_qs}));
        QCOMPARE(m_editor->signatureTitle(u"sig-1"_qs), u"Work"_qs);
        QCOMPARE(m_editor->signatureTitle(u"gone"_qs), u"Default"_qs);
        QCOMPARE(m_editor->signatureTitle(QString()), u"Default"_qs);
        m_editor->setSignature(u"sig-1"_qs);
        m_editor->setSignature(QString());
        QVERIFY(saved());
        QCOMPARE(stored().signatureID, std::nullopt);
    }

    // Hosts of an OAuth account stay as they are; ports take 1 to 65535 only.
    void serverFields_data()
    {
        QTest::addColumn<AuthKind>("auth");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("storedPort");
        QTest::addColumn<QString>("storedHost");
        QTest::newRow("password account") << AuthKind::password << 143 << u"mail.other.test"_qs << 143 << u"mail.other.test"_qs;
        QTest::newRow("OAuth account") << AuthKind::oauth2 << 143 << u"mail.other.test"_qs << 143 << u"imap.example.test"_qs;
        QTest::newRow("port 1") << AuthKind::password << 1 << u"h"_qs << 1 << u"h"_qs;
        QTest::newRow("port 65535") << AuthKind::password << 65535 << u"h"_qs << 65535 << u"h"_qs;
        QTest::newRow("port 0") << AuthKind::password << 0 << u"h"_qs << 993 << u"h"_qs;
        QTest::newRow("port 65536") << AuthKind::password << 65536 << u"h"_qs << 993 << u"h"_qs;
        QTest::newRow("port -1") << AuthKind::password << -1 << u"h"_qs << 993 << u"h"_qs;
    }
    void serverFields()
    {
        QFETCH(AuthKind, auth);
        QFETCH(int, port);
        QFETCH(QString, host);
        QFETCH(int, storedPort);
        QFETCH(QString, storedHost);
        edit(own(auth, ProviderKind::gmail));
        m_editor->setImapHost(host);
        m_editor->setSmtpHost(host);
        m_editor->setImapPort(port);
        m_editor->setSmtpPort(port == storedPort ? port : 0);
        QVERIFY(saved());
        QCOMPARE(stored().imap.host, storedHost);
        QCOMPARE(stored().imap.port, storedPort);
        QCOMPARE(stored().smtp.host, auth == AuthKind::oauth2 ? u"smtp.example.test"_qs : host);
        QCOMPARE(stored().smtp.port, port == storedPort ? port : 465);
        QCOMPARE(m_editor->oauth(), auth == AuthKind::oauth2);
        QCOMPARE(m_editor->oauthLine(), auth == AuthKind::oauth2 ? u"Signs in with Google: use Sign In Again in the list."_qs
                                                                 : QString());
    }

    // What the keychain gets from the password field, and when the editor refuses it.
    void password_data()
    {
        QTest::addColumn<AuthKind>("auth");
        QTest::addColumn<ProviderKind>("provider");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("error");
        const QString spaced = u"abcd efgh\tijkl mnop"_qs;
        QTest::newRow("Gmail drops whitespace") << AuthKind::password << ProviderKind::gmail << spaced
                                                << u"abcdefghijklmnop"_qs << QString();
        QTest::newRow("another provider keeps it") << AuthKind::password << ProviderKind::imap << spaced << spaced
                                                   << QString();
        QTest::newRow("Gmail password of spaces") << AuthKind::password << ProviderKind::gmail << u"   "_qs << QString()
                                                  << u"Enter the new app password or clear the field to keep the saved one."_qs;
        QTest::newRow("OAuth never writes") << AuthKind::oauth2 << ProviderKind::gmail << spaced << QString() << QString();
        QTest::newRow("empty keeps the saved one") << AuthKind::password << ProviderKind::imap << QString() << QString()
                                                   << QString();
    }
    void password()
    {
        QFETCH(AuthKind, auth);
        QFETCH(ProviderKind, provider);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, error);
        edit(own(auth, provider));
        m_editor->setName(u"Renamed"_qs);
        m_editor->setPassword(typed);
        QCOMPARE(saved(), error.isEmpty());
        QCOMPARE(m_editor->error(), error);
        QCOMPARE(keychainHasPassword(), !written.isEmpty());
        QCOMPARE(keychainPassword(), written);
        QCOMPARE(stored().name, error.isEmpty() ? u"Renamed"_qs : u"Home"_qs);
    }

    // A failed write leaves the record alone and the editor open with the keychain's sentence; the
    // next Save stores both. Save waits for the write and cannot be started twice meanwhile.
    void failingKeychain()
    {
        edit(own(AuthKind::password, ProviderKind::imap));
        m_editor->setName(u"Renamed"_qs);
        m_editor->setPassword(u"new secret"_qs);
        m_keychain->failWrites = KeychainStatus::authFailed;
        QVERIFY(!saved());
        QTRY_VERIFY(!m_editor->saving());
        QVERIFY(m_editor->error().startsWith(u"Couldn't save to the keyring: "_qs));
        QCOMPARE(stored().name, u"Home"_qs);
        QVERIFY(!keychainHasPassword());

        m_keychain->failWrites = KeychainStatus::success;
        m_keychain->hangs = true;
        QSignalSpy finished(m_editor.get(), &AccountEditorController::finished);
        m_editor->save();
        QVERIFY(m_editor->saving());
        m_editor->save();
        QCOMPARE(stored().name, u"Home"_qs);
        m_keychain->hangs = false;
        m_keychain->releaseHung();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_keychain->writes, 2);
        QCOMPARE(stored().name, u"Renamed"_qs);
        QCOMPARE(keychainPassword(), u"new secret"_qs);
    }

    // An account removed before Save, or while its password was being written: nothing is stored and
    // the written password goes again.
    void removedAccount_data()
    {
        QTest::addColumn<bool>("duringWrite");
        QTest::newRow("before Save") << false;
        QTest::newRow("while the keychain writes") << true;
    }
    void removedAccount()
    {
        QFETCH(bool, duringWrite);
        edit(own(AuthKind::password, ProviderKind::imap));
        m_editor->setName(u"Renamed"_qs);
        m_editor->setPassword(u"removed secret"_qs);
        const QList<Account> others = m_store->accounts().mid(1);
        QSignalSpy finished(m_editor.get(), &AccountEditorController::finished);
        if (duringWrite)
            m_keychain->hangs = true;
        else
            m_store->setAccounts(others);
        m_editor->save();
        if (duringWrite) {
            QVERIFY(m_editor->saving());
            // As another window would: the record goes, the keychain is not touched.
            m_store->setAccounts(others);
            m_keychain->hangs = false;
            m_keychain->releaseHung();
        }
        QTRY_COMPARE(finished.size(), 1);
        QTRY_VERIFY(!keychainHasPassword());
        QCOMPARE(m_store->accounts(), others);
    }

    // The picture line: the person symbol with nothing, the login picture with its tip, the chosen
    // picture over both; a file that is no picture says so and keeps the old one. Only Save stores it.
    void photo()
    {
        edit(own(AuthKind::password, ProviderKind::imap));
        QVERIFY(m_editor->photo().isEmpty());
        QVERIFY(!m_editor->hasPhoto());
        SenderPhotos::shared().setLoginPictureFile(picturePath(u"face.png"_qs, Qt::blue));
        QVERIFY(!m_editor->photo().isEmpty());
        QCOMPARE(m_editor->photoTip(), u"Your login picture. Choose another to use it only for this account."_qs);

        QFile notPicture(m_root.path() + u"/notes.png"_qs);
        QVERIFY(notPicture.open(QIODevice::WriteOnly));
        notPicture.write("not a picture");
        notPicture.close();
        m_editor->choosePhoto(QUrl::fromLocalFile(notPicture.fileName()));
        QCOMPARE(m_editor->error(), u"This image couldn’t be opened. Choose another photo."_qs);
        QVERIFY(!m_editor->hasPhoto());

        m_editor->choosePhoto(QUrl::fromLocalFile(picturePath(u"own.png"_qs, Qt::red)));
        QVERIFY(m_editor->error().isEmpty());
        QVERIFY(m_editor->hasPhoto());
        QVERIFY(m_editor->photoTip().isEmpty());
        QVERIFY(!stored().profilePhoto);
        // Round: the corner is clear, the middle is the picture.
        const QString url = m_editor->photo();
        const QImage shown = QImage::fromData(QByteArray::fromBase64(url.mid(url.indexOf(u',') + 1).toLatin1()));
        QCOMPARE(shown.size(), QSize(AccountEditorController::photoSide, AccountEditorController::photoSide));
        QCOMPARE(shown.pixelColor(1, 1).alpha(), 0);
        QVERIFY(ViewGrab::near(shown.pixelColor(38, 38), Qt::red, 4));
        QVERIFY(saved());
        QVERIFY(stored().profilePhoto);

        reopen();
        m_editor->removePhoto();
        QVERIFY(!m_editor->hasPhoto());
        QVERIFY(!m_editor->photoTip().isEmpty());
        QVERIFY(saved());
        QVERIFY(!stored().profilePhoto);
    }

    // From the Accounts pane: "Edit…" opens the modal editor of 520 × 600 over the settings window;
    // typing and Return store the copy, Escape leaves the account as it was.
    void editorDriven()
    {
        SettingsViewFixture view;
        view.store().setAccounts(QList<Account>{own(AuthKind::password, ProviderKind::imap)} + view.store().accounts());
        QVERIFY(view.open(u"Accounts"_qs));
        QVERIFY(view.tabTo(u"edit"));
        QVERIFY(view.ringShown());
        view.press(Qt::Key_Space);
        QTRY_VERIFY(editorWindow());
        QQuickWindow *editor = editorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(editor->size(), QSize(520, 600));
        QCOMPARE(editor->modality(), Qt::ApplicationModal);
        // Every control in reading order, each with its ring.
        const QStringList stops{u"choosePhoto"_qs, u"editorName:field"_qs, u"editorSenderName:field"_qs,
                                u"editorAliases:field"_qs, u"switch:Show in All Inboxes"_qs, u"picker:Signature"_qs,
                                u"role:sent"_qs, u"role:drafts"_qs, u"role:archive"_qs, u"role:spam"_qs,
                                u"role:trash"_qs, u"imapHost:field"_qs, u"imapPort:field"_qs, u"smtpHost:field"_qs,
                                u"smtpPort:field"_qs, u"editorUsername:field"_qs, u"editorPassword:field"_qs,
                                u"editorCancel"_qs, u"editorSave"_qs};
        QStringList walked;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QTest::keyClick(editor, Qt::Key_Tab);
            bool ring = false;
            walked.append(focusedIn(editor, &ring));
            QVERIFY2(ring, qPrintable(walked.constLast()));
        }
        QCOMPARE(walked, stops);
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_End);
        for (const QChar c : u" Mail"_qs)
            QTest::keyClick(editor, c.toLatin1());
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editorWindow());
        QCOMPARE(view.store().account(u"acc-own")->name, u"Home"_qs);

        QVERIFY(view.click(u"edit"));
        QTRY_VERIFY(editorWindow());
        editor = editorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_End);
        for (const QChar c : u" Mail"_qs)
            QTest::keyClick(editor, c.toLatin1());
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!editorWindow());
        QCOMPARE(view.store().account(u"acc-own")->name, u"Home Mail"_qs);
    }

    // A failed sign-in asks for the password: the Accounts pane comes, with the account's editor
    // open, its new-password field focused and scrolled into view above the buttons, and what is
    // typed there and saved is the account's password.
    void passwordAfterAFailedSignIn()
    {
        SettingsViewFixture view;
        view.store().setAccounts(QList<Account>{own(AuthKind::password, ProviderKind::imap)} + view.store().accounts());
        QVERIFY(view.open(u"General"_qs));
        view.settings().controller().requestPassword(u"acc-own"_qs);
        QCOMPARE(view.settings().controller().pane(), u"Accounts"_qs);
        QTRY_VERIFY(editorWindow());
        QQuickWindow *editor = editorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->requestActivate();
        bool ring = false;
        QTRY_COMPARE(focusedIn(editor, &ring), u"editorPassword:field"_qs);
        const QQuickItem *field = editor->activeFocusItem();
        const QQuickItem *save = editor->findChild<QQuickItem *>(u"editorSave"_qs);
        QVERIFY(field && save);
        const QRectF shown = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        QVERIFY2(shown.top() >= 0 && shown.bottom() <= save->mapToScene(QPointF(0, 0)).y(),
                     qPrintable(QString::number(shown.top())));
        for (const QChar c : u"s3cret"_qs)
            QTest::keyClick(editor, c.toLatin1());
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!editorWindow());
        QTRY_COMPARE(keychainPassword(), u"s3cret"_qs);
        // Asked once: the pane made again opens no editor.
        QCOMPARE(view.settings().controller().takePasswordRequest(), QString());
    }

    void pictures_data()
    {
        addLooks();
    }
    // The editor of a password account with aliases, a signature and a role override, and of an
    // OAuth account with its read-only hosts, kept as accountEditor-<kind>.<look>.png.
    void pictures()
    {
        QFETCH(bool, dark);
        SettingsViewFixture view;
        Account account = own(AuthKind::password, ProviderKind::imap);
        account.aliases = {MailAddress{u"Ann Work"_qs, u"ann@work.test"_qs}};
        view.store().userCollections().setSignatures({Signature{u"sig-1"_qs, u"Work"_qs, u"--"_qs}});
        account.signatureID = u"sig-1"_qs;
        Account google = own(AuthKind::oauth2, ProviderKind::gmail);
        google.id = u"acc-google"_qs;
        google.email = u"ann@gmail.test"_qs;
        google.imap.host = u"imap.gmail.com"_qs;
        view.store().setAccounts(QList<Account>{account, google} + view.store().accounts());
        view.store().accountDirectory().setFolderList(
            account.id, {{account.id, u"INBOX"_qs, u"Inbox"_qs, u"/"_qs, FolderRole::inbox},
                         {account.id, u"Sent"_qs, u"Sent"_qs, u"/"_qs, FolderRole::sent}});
        QVERIFY(view.open(u"Accounts"_qs, dark));
        for (const QString &id : {account.id, google.id}) {
            QQuickItem *row = view.item(u"account:"_qs + id);
            QVERIFY(row);
            QQuickItem *edit = ViewGrab::named(row, u"edit");
            QVERIFY(edit);
            QTest::mouseClick(&view.window(), Qt::LeftButton, {}, edit->mapToScene(QPointF(8, edit->height() / 2)).toPoint());
            QTRY_VERIFY(editorWindow());
            QQuickWindow *editor = editorWindow();
            QVERIFY(QTest::qWaitForWindowExposed(editor));
            const QImage picture = ViewGrab::settled(*editor);
            picture.save(TestSupport::buildFolder() + u"/accountEditor-"_qs + (id == google.id ? u"oauth"_qs : u"password"_qs)
                         + (dark ? u".dark.png"_qs : u".light.png"_qs));
            QCOMPARE(picture.size(), QSize(520, 600) * editor->devicePixelRatio());
            // The window's ground is the card colour of its look.
            const Palette &palette = dark ? Palette::dark() : Palette::light();
            QVERIFY(ViewGrab::near(picture.pixelColor(4, 4), palette.card));
            QTest::keyClick(editor, Qt::Key_Escape);
            QTRY_VERIFY(!editor->isVisible() || !QGuiApplication::topLevelWindows().contains(editor));
        }
    }
};

QTEST_MAIN(tst_AccountEditor)
#include "tst_AccountEditor.moc"
