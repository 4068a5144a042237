/*
 * Tests BodyImporter driven directly, without a window. Each test builds a held-upload store, a
 * session on its one composer, a TextEdit-bound editor and an importer whose clipboard hook
 * returns two local MIME objects. init() empties the document and puts the cursor at 0, so body()
 * and selectionStart() measure only what was taken. cleanup() releases any held upload before
 * tearing everything down.
 */
#include "BodyImporter.h"
#include "BoundBody.h"
#include "ComposerEditor.h"
#include "ComposerModel.h"
#include "ComposerSession.h"
#include "HeldDraftStore.h"

#include <QMimeData>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>


// The importer headless over a real TextEdit: which clipboard each way of pasting reads, and that
// nothing is taken, neither pasted nor dropped, while a draft uploads or the composer closes.
class tst_BodyImporter : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    // Declared before m_body, so it outlives every TextEdit it creates.
    QQmlEngine m_engine;
    std::unique_ptr<HeldDraftStore> m_held;
    std::unique_ptr<ComposerSession> m_session;
    std::unique_ptr<BoundBody> m_body;
    std::unique_ptr<BodyImporter> m_importer;
    QMimeData m_clipboard;
    QMimeData m_selection;
    // False makes the hook report no X11 selection at all.
    bool m_hasSelection = true;

    std::shared_ptr<ComposerModel> model() const { return m_session->model(); }
    QString body() const { return model()->editor()->toPlainText(); }

private slots:
    void init()
    {
        m_held = std::make_unique<HeldDraftStore>(m_root.path() + u"/root"_qs);
        QVERIFY(!m_held->id.isEmpty());
        m_session = std::make_unique<ComposerSession>(*m_held->registry, m_held->id);
        m_body = std::make_unique<BoundBody>(m_engine, *m_session);
        QVERIFY(m_body->editor->view());
        m_importer = std::make_unique<BodyImporter>();
        m_importer->setSession(m_session.get());
        m_importer->setEditor(m_body->editor.get());
        m_clipboard.setText(u"from the clipboard"_qs);
        m_selection.setText(u"from the selection"_qs);
        m_hasSelection = true;
        // Selection mode answers the selection object or null, Clipboard mode answers m_clipboard,
        // and any other mode gets null.
        m_importer->clipboard = [this](QClipboard::Mode mode) -> const QMimeData * {
            if (mode == QClipboard::Selection)
                return m_hasSelection ? &m_selection : nullptr;
            return mode == QClipboard::Clipboard ? &m_clipboard : nullptr;
        };
        QTextCursor whole(model()->editor());
        whole.select(QTextCursor::Document);
        whole.removeSelectedText();
        m_body->editor->select(0, 0);
    }
    void cleanup()
    {
        // An upload still held finishes before its composer goes.
        QVERIFY(m_held->finishUpload());
        // The importer goes first, then body, session and store, so nothing is torn down while
        // something built on it remains.
        m_importer.reset();
        m_body.reset();
        m_session.reset();
        m_held.reset();
    }

    // The paste keys read the clipboard, the middle click the X11 selection, and a middle click
    // where there is no selection takes nothing.
    void pasteSources_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << true << u"from the clipboard"_qs;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << true << u"from the clipboard"_qs;
        // Key 0 marks a middle click, routed to pasteSelection() instead of pasteKey().
        QTest::newRow("middle click") << 0 << 0 << true << u"from the selection"_qs;
        // Without a selection nothing is pasted, so pasteSelection() must report false and the
        // body stays empty.
        QTest::newRow("middle click, no selection") << 0 << 0 << false << QString();
    }
    void pasteSources()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, hasSelection);
        QFETCH(QString, pasted);
        m_hasSelection = hasSelection;
        if (key != 0)
            QVERIFY(m_importer->pasteKey(key, modifiers));
        else
            QCOMPARE(m_importer->pasteSelection(), !pasted.isEmpty());
        QCOMPARE(body(), pasted);
        // The cursor ends after the inserted text: 18 for either sample string, 0 when nothing
        // went in.
        QCOMPARE(m_body->editor->selectionStart(), int(pasted.size()));
    }

    // While a draft uploads or the composer closes nothing dropped or pasted goes in or is attached;
    // once the upload is over a drop is taken again.
    void refusedWhileBusy_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("way");
        // Two busy states times three ways give six rows.
        for (const QString &busy : {u"draft uploading"_qs, u"closing"_qs}) {
            for (const QString &way : {u"drop"_qs, u"paste key"_qs, u"middle click"_qs})
                QTest::addRow("%s, %s", qPrintable(busy), qPrintable(way)) << busy << way;
        }
    }
    void refusedWhileBusy()
    {
        QFETCH(QString, busy);
        QFETCH(QString, way);
        const QString file = m_root.filePath(u"notes.txt"_qs);
        StoreFixtures::writeFile(file, "x");
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(file)});
        // Both clipboards carry the file URL too, so a paste that got through would attach it.
        m_clipboard.setUrls({QUrl::fromLocalFile(file)});
        m_selection.setUrls({QUrl::fromLocalFile(file)});
        if (busy == u"closing"_qs) {
            model()->setClosing();
        } else {
            model()->setSubject(u"Lunch"_qs);
            // HeldEngine keeps the upload waiting on its timer, so savingDraft() stays true until
            // finishUpload().
            model()->saveDraft({});
            QVERIFY(model()->savingDraft());
        }
        // Sends enter and then drop to the importer itself; if either is accepted, the drop counts
        // as taken.
        const auto dropOnce = [&] {
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(m_importer.get(), &enter);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(m_importer.get(), &drop);
            return enter.isAccepted() || drop.isAccepted();
        };
        if (way == u"drop"_qs)
            QVERIFY(!dropOnce());
        else if (way == u"paste key"_qs)
            m_importer->pasteKey(Qt::Key_V, Qt::ControlModifier);
        else
            QVERIFY(!m_importer->pasteSelection());
        // Lets queued work run, so a late attach or staging would show up before the checks.
        QCoreApplication::processEvents();
        QVERIFY(!model()->staging());
        QVERIFY(model()->attachments().isEmpty());
        QCOMPARE(body(), QString());

        // Only the uploading-drop row then checks recovery: after the upload ends, the same drop
        // is accepted and attaches asynchronously, hence the QTRY checks.
        if (busy == u"draft uploading"_qs && way == u"drop"_qs) {
            QVERIFY(m_held->finishUpload());
            QVERIFY(dropOnce());
            QTRY_COMPARE(model()->attachments().size(), 1);
            QTRY_VERIFY(!model()->staging());
        }
    }
};

QTEST_MAIN(tst_BodyImporter)
#include "tst_BodyImporter.moc"
