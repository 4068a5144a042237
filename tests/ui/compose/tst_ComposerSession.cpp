#include "ComposerModel.h"
#include "ComposerSession.h"
#include "HeldDraftStore.h"

#include <QTemporaryDir>
#include <QtTest>

// The window's side of closing while a draft uploads to a real account: the user's close is refused
// and asks nothing, a quit does not wait on it, and Save Draft keeps the composer until the upload
// ends, for good only when it was saved.
class tst_ComposerSession : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<HeldDraftStore> m_held;
    std::unique_ptr<ComposerSession> m_session;

    std::shared_ptr<ComposerModel> model() const { return m_held->registry->model(m_held->id); }

private slots:
    void init()
    {
        m_held = std::make_unique<HeldDraftStore>(m_root.path() + u"/root"_qs);
        QVERIFY(!m_held->id.isEmpty());
        m_session = std::make_unique<ComposerSession>(*m_held->registry, m_held->id);
        model()->setSubject(u"Lunch on Friday"_qs);
    }
    void cleanup()
    {
        QVERIFY(m_held->finishUpload());
        m_session.reset();
        m_held.reset();
    }

    void closeWhileUploading()
    {
        model()->saveDraft({});
        QVERIFY(model()->savingDraft());
        m_session->requestClose();
        QVERIFY(!m_session->askingKeepDraft());
        QVERIFY(model());
        std::optional<bool> go;
        m_session->askBeforeQuit([&go](bool answer) { go = answer; });
        QCOMPARE(go, std::optional<bool>(false));
        QVERIFY(!m_session->askingKeepDraft());
        QVERIFY(m_held->finishUpload());
        QVERIFY(model());
    }

    void saveDraftAnswer_data()
    {
        QTest::addColumn<QString>("upload");
        QTest::addColumn<bool>("stays");
        QTest::newRow("never answers") << u"held"_qs << true;
        QTest::newRow("fails") << u"fails"_qs << true;
        QTest::newRow("saved") << u"saved"_qs << false;
    }
    void saveDraftAnswer()
    {
        QFETCH(QString, upload);
        QFETCH(bool, stays);
        auto go = std::make_shared<std::optional<bool>>();
        m_session->askBeforeQuit([go](bool answer) { *go = answer; });
        QVERIFY(m_session->askingKeepDraft());
        m_session->answer(ComposerSession::SaveDraft);
        QVERIFY(model());
        QVERIFY(model()->savingDraft());
        QCOMPARE(*go, std::nullopt);
        if (upload == u"held"_qs) {
            // The upload has reached the server and waits there: the quit still waits for it.
            QTRY_VERIFY(m_held->engine->appends > 0);
            QVERIFY(model());
            QCOMPARE(*go, std::nullopt);
            return;
        }
        m_held->engine->fails = upload == u"fails"_qs;
        QVERIFY(m_held->finishUpload());
        QTRY_VERIFY(go->has_value());
        QCOMPARE(go->value(), !stays);
        QCOMPARE(bool(model()), stays);
    }
};

QTEST_MAIN(tst_ComposerSession)
#include "tst_ComposerSession.moc"
