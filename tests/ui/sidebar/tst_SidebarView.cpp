#include "Dropdown.h"
#include "KitFonts.h"
#include "Looks.h"
#include "MailStore.h"
#include "Palette.h"
#include "SidebarFixture.h"
#include "SidebarModel.h"
#include "ViewDriver.h"
#include "ViewGrab.h"

#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SidebarPlugin)

// The full sidebar driven as a user would, offscreen on the sample mailbox: clicks choose the
// mailbox, the chevron opens an account, messages dragged onto a row move, and pictures of the
// column in light and dark land in the build folder.
class tst_SidebarView : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<SidebarModel> m_model;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // The middle of a row's drawn part (below its gap), in window coordinates.
    QPoint rowCentre(const QString &key) const
    {
        QQuickItem *entry = ViewDriver::item(*m_window, QString(u"entry:"_qs + key));
        if (!entry)
            return {-1, -1};
        const double gap = entry->property("gapAbove").toDouble();
        return entry->mapToScene(QPointF(entry->width() / 2, gap + (entry->height() - gap) / 2)).toPoint();
    }
    void show(bool dark)
    {
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Sidebar
            Window {
                required property SidebarModel model
                property bool dark: false
                width: 260; height: 1500
                color: (dark ? Kit.dark : Kit.light).frame
                Sidebar { anchors.fill: parent; sidebar: model; pal: dark ? Kit.dark : Kit.light }
            })"),
                                       {{u"model"_qs, QVariant::fromValue(m_model.get())}, {u"dark"_qs, dark}});
        QVERIFY(m_window);
    }
    void dropText(const QPoint &at, const QString &text)
    {
        QMimeData mime;
        mime.setText(text);
        ViewDriver::drop(*m_window, at, mime, Qt::CopyAction | Qt::MoveAction);
    }

private slots:
    void initTestCase()
    {
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
    }

    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root-"_qs + QString::number(QRandomGenerator::global()->generate()));
        QVERIFY(!m_store->messages().isEmpty()); // the sample mailbox
        m_model = std::make_unique<SidebarModel>(*m_store, false);
    }

    void cleanup()
    {
        Dropdown::shared().close(false);
        m_window.reset();
        m_model.reset();
        m_store.reset();
    }

    void clicksChooseTheMailbox()
    {
        show(false);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(u"starred"_qs));
        QCOMPARE(m_store->selection(), MailboxSelection::starred());

        const QList<SmartBox> boxes = m_store->mailLists().visibleSmartBoxes();
        QVERIFY(!boxes.isEmpty());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(u"box:"_qs + rawValue(boxes.first())));
        QCOMPARE(m_store->selection(), MailboxSelection::box(boxes.first()));

        m_store->setRail(RailSection::notes);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(u"allTrash"_qs));
        QCOMPARE(m_store->rail(), RailSection::mail);
        QCOMPARE(m_store->selection(), MailboxSelection::allTrash());

        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(u"tool:contacts"_qs));
        QCOMPARE(m_store->rail(), RailSection::contacts);
    }

    void sectionHeadsFold()
    {
        show(false);
        const QString account = m_store->sidebarAccounts().first().id;
        QVERIFY(rowCentre(u"account:"_qs + account).y() > 0);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, rowCentre(u"head:accounts"_qs));
        QVERIFY(m_store->windowState().collapsedSections().contains(u"accounts"_qs));
        QTRY_COMPARE(rowCentre(u"account:"_qs + account), QPoint(-1, -1));
    }

    void draggedMessagesMove()
    {
        m_store->changeSettings([](AppSettings &s) { s.groupConversations = false; });
        show(false);
        const auto inRole = [this](FolderRole role) {
            return std::count_if(m_store->messages().cbegin(), m_store->messages().cend(),
                                 [&](const MessageSummary &m) { return m_store->role(m) == role; });
        };
        QList<QString> ids;
        for (const MessageSummary &message : m_store->messages()) {
            if (m_store->role(message) == FolderRole::inbox && ids.size() < 2)
                ids.append(message.id);
        }
        QCOMPARE(ids.size(), 2);
        const auto archived = inRole(FolderRole::archive);
        const auto inboxes = inRole(FolderRole::inbox);
        dropText(rowCentre(u"allArchive"_qs), ids.join(u'\n'));
        QTRY_COMPARE(inRole(FolderRole::archive), archived + 2);
        QCOMPARE(inRole(FolderRole::inbox), inboxes - 2);
        // A dropped link is no message: nothing moves and nothing opens.
        const auto trashed = inRole(FolderRole::trash);
        dropText(rowCentre(u"allTrash"_qs), u"https://example.org/invoice.pdf"_qs);
        QCOMPARE(inRole(FolderRole::trash), trashed);
        QCOMPARE(inRole(FolderRole::archive), archived + 2);
    }

    // Over the footer the status line gives way to the quick controls, and comes back on leaving.
    void footerHover()
    {
        show(false);
        QQuickItem *line = ViewDriver::item(*m_window, u"syncLine");
        QVERIFY(line && line->isVisible());
        const QPoint footer(m_window->width() / 2, m_window->height() - 24);
        QTest::mouseMove(m_window.get(), footer);
        QTRY_VERIFY(!line->isVisible());
        const QImage picture = ViewGrab::settled(*m_window);
        QVERIFY(picture.copy(0, picture.height() - 48, picture.width(), 48)
                    .save(QStringLiteral(WRENFIELD_BUILD_DIR) + u"/sidebar-footer-hover.png"_qs));
        QTest::mouseMove(m_window.get(), QPoint(m_window->width() / 2, m_window->height() / 2));
        QTRY_VERIFY(line->isVisible());
    }

    // A right click on an account row opens its picture menu: a chosen file becomes the account's
    // picture, after which the menu offers to change or remove it.
    void accountPhotoMenu()
    {
        QTemporaryDir folder;
        const QString picture = pictureFile(folder);
        QVERIFY(!picture.isEmpty());
        show(false);
        const QString account = m_store->sidebarAccounts().first().id;
        QVERIFY(!m_store->account(account)->profilePhoto);
        const MailboxSelection selection = m_store->selection();
        const auto openMenu = [&] {
            QTest::mouseClick(m_window.get(), Qt::RightButton, {}, rowCentre(u"account:"_qs + account));
            return QTest::qWaitFor(ViewDriver::menuShown);
        };

        QVERIFY(openMenu());
        QCOMPARE(ViewDriver::menuTitles(), QStringList{u"Choose Profile Picture…"_qs});
        const QImage shot = ViewDriver::menuPicture();
        QVERIFY(!shot.isNull());
        // The card is drawn once its middle row has a light pixel: the title now runs across the
        // middle, so the centre itself may be a glyph's.
        const auto cardDrawn = [](const QImage &grab) {
            for (int x = 0; x < grab.width(); ++x)
                if (grab.pixelColor(x, grab.height() / 2).lightness() > 128)
                    return true;
            return false;
        };
        QVERIFY(cardDrawn(shot));
        QVERIFY(shot.save(QStringLiteral(WRENFIELD_BUILD_DIR) + u"/sidebar-photo-menu.png"_qs));
        QVERIFY(ViewDriver::choose(u"Choose Profile Picture…"));
        QObject *dialog = m_window->findChild<QObject *>(u"accountPhotoDialog"_qs);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // Offscreen there is no platform dialog: the file is picked in Qt Quick's own one, which
        // stands in the window, and Open accepts it.
        QObject *picker = nullptr;
        for (QObject *child : m_window->findChildren<QObject *>()) {
            // Found by its interface, not by reading it: the dialog's own view cannot be read until it
            // is shown.
            if (child != dialog && child->metaObject()->indexOfProperty("selectedFile") >= 0
                && child->metaObject()->indexOfMethod("accept()") >= 0)
                picker = child;
        }
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("visible").toBool());
        QVERIFY(picker->setProperty("selectedFile", QUrl::fromLocalFile(picture)));
        QVERIFY(QMetaObject::invokeMethod(picker, "accept"));
        QTRY_VERIFY(m_store->account(account)->profilePhoto);
        QVERIFY(m_store->savePending());

        QTRY_VERIFY(!ViewDriver::menuShown());
        QVERIFY(openMenu());
        QCOMPARE(ViewDriver::menuTitles(), (QStringList{u"Change Profile Picture…"_qs, u"Remove Profile Picture"_qs}));
        QVERIFY(ViewDriver::choose(u"Remove Profile Picture"));
        QTRY_VERIFY(!m_store->account(account)->profilePhoto);
        // Only that account's picture menu acted: the row is not chosen by its right click.
        QCOMPARE(m_store->selection(), selection);
    }

    void pictures_data()
    {
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        const QString account = m_store->sidebarAccounts().first().id;
        m_store->windowState().setExpandedAccounts({account});
        m_store->setSelection(MailboxSelection::accountInbox(account));
        show(dark);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        // The selected account row's highlight, left of its disc, once it has glided there.
        const QPoint row = rowCentre(u"account:"_qs + account);
        QTRY_VERIFY(ViewGrab::near(ViewGrab::settled(*m_window).pixelColor(13, row.y()), palette.frameSelection, 6));
        const QImage picture = ViewGrab::settled(*m_window);
        // The column's ground left of the rows is the frame colour.
        QVERIFY(ViewGrab::near(picture.pixelColor(4, row.y()), palette.frame));
        const QString path = QStringLiteral(WRENFIELD_BUILD_DIR) + u"/sidebar-"_qs + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs;
        QVERIFY(picture.save(path));
    }
};

QTEST_MAIN(tst_SidebarView)
#include "tst_SidebarView.moc"
